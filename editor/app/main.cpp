// tessarc, the map editor: the main window over the editor's state, opened
// maximized; the first argument names a map to open at once.
#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <string>

#include "common/display_check.h"
#include "common/qt/display_watch.h"
#include "editor/compression_modules.h"
#include "editor/window/editor_images.h"
#include "editor/window/main_window.h"
#include "editor/window/script_player.h"

// Under a real display the session bus library keeps one buffer for the
// life of the process; a sanitizer build is not to report it.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1\n"; }

int main(int argc, char** argv) {
  // Qt would abort without a display, or on one named that cannot be
  // opened: the program ends with one line instead.
  if (!vrl::QtDisplayReady("tessarc", argc, argv)) return 1;
  // The compression registry before the main window, torn down at the end.
  vrl::editor::CompressionModules().RegisterBuiltinModule();
  vrl::QtDisplayWatch watch("tessarc", argc, argv);
  QApplication app(argc, argv);
  watch.Release();
  QApplication::setApplicationName("Tessarc");
  const std::string program_dir = QCoreApplication::applicationDirPath().toStdString();
  const std::string base = vrl::editor::EditorBaseDir(program_dir);

  vrl::editor::TForm1 form(base);
  vrl::editor::ScriptPlayer player(form, base);
  std::string error;
  if (!player.Configure(error)) {
    std::fprintf(stderr, "tessarc: %s\n", error.c_str());
    return 2;
  }
  form.showMaximized();
  player.Start();
  // The map named on the command line is opened from the event loop: a
  // refusal shows its message in a modal box, which a script answers and
  // which the program's end closes with the rest.
  if (argc > 1) QTimer::singleShot(0, &form, [&form, path = std::string(argv[1])] { form.OpenAtStart(path); });
  const int code = QApplication::exec();
  vrl::editor::CompressionModules().UnloadCompressionModules();
  return code;
}
