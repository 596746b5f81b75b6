#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Saving the response window's files: written to a temporary file in the chosen folder and
// renamed to the chosen name only when complete, so that a failed save leaves nothing
// half-written under that name (and an older file of that name as it was).

// Empty on success, else the reason for the failure.
QString SaveFileContents(const QString& fileName, const QByteArray& contents);
QString SavePngImage(const QString& fileName, const QImage& image);
