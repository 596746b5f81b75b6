#include "ui/main/application.h"
#include "ui/main/form_help.h"
#include "ui/main/form_main.h"
#include "ui/main/response_window_host.h"

int main(int argc, char* argv[]) {
  TApplication app(argc, argv);
  // The window's font must be mapped before the first widget exists.
  SubstituteWindowFonts();
  // Created first, the main window is the application's main window: closing it ends the run.
  FormMain = new TFormMain();
  FormHelp = new TFormHelp(FormMain);
  FormMain->show();
  ShowStartWindows(TApplication::arguments());
  const int result = TApplication::exec();
  delete FormMain;
  return result;
}
