#include "common/qt/display_watch.h"

#include <gtest/gtest.h>

#include <QString>
#include <QtGlobal>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "tests/common/scoped_environment.h"

namespace {

using vrltest::Environment;
using vrltest::kUnset;

// What reached the handler the test put in place before the watch.
std::vector<std::string>& Seen() {
  static std::vector<std::string> seen;
  return seen;
}

void Note(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  Seen().push_back(std::to_string(type) + " " + (context.category ? context.category : "") + " " + text.toStdString());
}

char kProgram[] = "setup";
char* kArgv[] = {kProgram, nullptr};

// The words Qt gives when it cannot open the display it needs.
void QtGivesUpOnTheDisplay() {
  qWarning("could not connect to display :4242");
  qFatal(
      "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
      "application may fix this problem.");
}

TEST(QtDisplayWatch, MessagesOfAStartGoOnAfterItInOrder) {
  Seen().clear();
  const QtMessageHandler before = qInstallMessageHandler(Note);
  {
    vrl::QtDisplayWatch watch("setup", 1, kArgv);
    qWarning("first");
    qInfo("second");
    EXPECT_TRUE(Seen().empty());
    watch.Release();
    qWarning("after");
  }
  qInstallMessageHandler(before);
  EXPECT_EQ(Seen(), (std::vector<std::string>{std::to_string(QtWarningMsg) + " default first",
                                              std::to_string(QtInfoMsg) + " default second",
                                              std::to_string(QtWarningMsg) + " default after"}));
}

TEST(QtDisplayWatch, APlatformThatNeedsADisplayEndsWithOneLine) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::optional<std::string> platforms[] = {kUnset, "xcb", "wayland;xcb"};
  for (const auto& platform : platforms) {
    SCOPED_TRACE(platform.value_or("Qt's default"));
    Environment env({{"QT_QPA_PLATFORM", platform}, {"DISPLAY", ":4242"}});
    EXPECT_EXIT(
        {
          vrl::QtDisplayWatch watch("setup", 1, kArgv);
          QtGivesUpOnTheDisplay();
        },
        testing::ExitedWithCode(1),
        "^setup: the display named in DISPLAY or WAYLAND_DISPLAY cannot be opened \\(could not connect to display "
        ":4242\\): start it in a desktop session, or over ssh with X forwarding \\(ssh -X\\)\\.\n$");
  }
}

// Where the platform needs no display, Qt's fatal message is not ours to
// reword: it and what came before it go out, and Qt ends the program.
TEST(QtDisplayWatch, OtherFatalMessagesAreLeftToQt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Environment env({{"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":4242"}});
  EXPECT_EXIT(
      {
        vrl::QtDisplayWatch watch("setup", 1, kArgv);
        QtGivesUpOnTheDisplay();
      },
      testing::KilledBySignal(SIGABRT), "could not connect to display :4242\n(.|\n)*Reinstalling the application");
}

}  // namespace
