// The editor tests run inside one Qt application (offscreen when no display
// is named) when the window is built, so its timers and widgets work as in
// the program.
#include <gtest/gtest.h>

#ifdef VRL_EDITOR_WINDOW
#include <QApplication>
#endif

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
#ifdef VRL_EDITOR_WINDOW
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
#endif
  return RUN_ALL_TESTS();
}
