// setup: the settings program. Finds the game program and its settings file
// from its own folder (or VRL_HOME), shows the dialog, ends when it closes.
#include <QApplication>
#include <QScreen>
#include <cstdlib>

#include "common/display_check.h"
#include "common/qt/display_watch.h"
#include "setup/setup_dialog.h"
#include "setup/setup_paths.h"

int main(int argc, char** argv) {
  // Qt would abort without a display, or on one named that cannot be
  // opened: the program ends with one line instead.
  if (!vrl::QtDisplayReady("setup", argc, argv)) return 1;
  vrl::QtDisplayWatch watch("setup", argc, argv);
  QApplication app(argc, argv);
  watch.Release();
  const vrl::SetupPaths paths =
      vrl::FindSetupPaths(QCoreApplication::applicationDirPath().toStdString(), std::getenv("VRL_HOME"));
  vrl::TForm1 form(paths.ini_name, paths.game_program);
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = form.frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    form.move(frame.topLeft());
  }
  form.show();
  return app.exec();
}
