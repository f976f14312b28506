// vrlchat: the Vorlane community chat program.
#include <QApplication>

#include "chat/app/stop_signals.h"
#include "chat/window/chat_form.h"
#include "common/display_check.h"

int main(int argc, char** argv) {
  // Before Qt, which would abort without a display.
  if (!vrl::QtDisplayReady("vrlchat", argc, argv)) return 1;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("VRL Chat"));
  vrl::chat::TForm1 form1;
  vrl::chat::CloseOnStopSignals(form1, [&form1] { form1.CloseUnattended(); });
  form1.show();
  return app.exec();
}
