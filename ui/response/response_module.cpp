// The response window's module: the program loads it on first use, so that Qt Charts and the
// window's code are not loaded at start.
#include <QObject>

#include "ui/response/cascade/form_cascade.h"
#include "ui/response/form_response.h"
#include "ui/response_api/response_window_api.h"

class TResponseModuleEntry : public QObject, public TResponseModule {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID CORVANE_RESPONSE_MODULE_IID)
  Q_INTERFACES(TResponseModule)
 public:
  TResponseWindow* MakeWindow(QWidget* owner, const TResponseServices& services) override {
    return new TFormResponse(owner, services);
  }
  QWidget* MakeCascadeWindow(QWidget* owner, const TResponseServices& services) override {
    return new TFormCascade(owner, services);
  }
};

#include "response_module.moc"
