#pragma once

#include <QString>

#include "ui/response_api/response_window_api.h"

class QWidget;
class TResponsePage;

// The save buttons of both windows of the response module, for the page in front: the names
// offered start with the page's stem, and a failure is shown over `window` (SaveAs).

// CSV保存: the page's CSV text; nothing happens when the page has none.
void SavePageCsv(QWidget* window, const TResponseServices& services, const TResponsePage& page,
                 const QString& caption);
// 画像保存: the page's picture as PNG.
void SavePagePng(QWidget* window, const TResponseServices& services, TResponsePage& page);
