// vrlchat: the Vorlane community chat program.
#include <QApplication>

#include "chat/app/stop_signals.h"
#include "chat/window/chat_form.h"
#include "common/display_check.h"
#include "common/qt/display_watch.h"

int main(int argc, char** argv) {
  // Qt would abort without a display, or on one named that cannot be
  // opened: the program ends with one line instead.
  if (!vrl::QtDisplayReady("vrlchat", argc, argv)) return 1;
  vrl::QtDisplayWatch watch("vrlchat", argc, argv);
  QApplication app(argc, argv);
  watch.Release();
  QApplication::setApplicationName(QStringLiteral("VRL Chat"));
  vrl::chat::TForm1 form1;
  vrl::chat::CloseOnStopSignals(form1, [&form1] { form1.CloseUnattended(); });
  form1.show();
  return app.exec();
}
