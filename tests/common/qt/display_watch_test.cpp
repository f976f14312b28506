#include "common/qt/display_watch.h"

#include <gtest/gtest.h>

#include <QLoggingCategory>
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
Q_LOGGING_CATEGORY(kXcb, "qt.qpa.xcb")

void QtGivesUpOnTheDisplay() {
  qCWarning(kXcb, "could not connect to display :4242");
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

// Where another warning comes first (no runtime directory, as for a
// program started from a service), the line still gives the platform
// layer's reason.
TEST(QtDisplayWatch, TheReasonIsThePlatformLayers) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Environment env({{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":4242"}});
  EXPECT_EXIT(
      {
        vrl::QtDisplayWatch watch("setup", 1, kArgv);
        qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'");
        QtGivesUpOnTheDisplay();
      },
      testing::ExitedWithCode(1),
      "^setup: the display named in DISPLAY or WAYLAND_DISPLAY cannot be opened \\(could not connect to display "
      ":4242\\)");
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

// Qt's words at start, in order, then its word that no platform could be
// opened; a plug-in found that then failed is noted as information.
void QtSays(const std::vector<std::string>& words) {
  for (const auto& w : words) {
    if (w.rfind("Could not load", 0) == 0) qInfo("%s", w.c_str());
    else qWarning("%s", w.c_str());
  }
  qFatal(
      "This application failed to start because no Qt platform plugin could be initialized. Reinstalling the "
      "application may fix this problem.");
}

// Qt gives up because no platform asked for has its plug-in: the line names
// the plug-in, whether or not the platform needs a display; where one that
// was found failed too, the display's line stays.
TEST(QtDisplayWatch, APlatformWithoutItsPlugInIsNamed) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string wayland_missing = R"(Could not find the Qt platform plugin "wayland" in "")";
  const std::string wayland_line =
      "^setup: the Qt platform plug-in \"wayland\" is not installed: install the Debian package qt6-wayland, or "
      "choose another platform in QT_QPA_PLATFORM\\.\n$";
  const struct {
    const char* what;
    std::string platform;
    std::vector<std::string> words;
    std::string line;
  } cases[] = {
      {"on a display that answers", "wayland", {wayland_missing}, wayland_line},
      {"after a word of another kind",
       "wayland",
       {"QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-root'", wayland_missing},
       wayland_line},
      {"a platform that needs no display",
       "vnc",
       {R"(Could not find the Qt platform plugin "vnc" in "")"},
       "^setup: the Qt platform plug-in \"vnc\" is not installed: install the Debian package qt6-qpa-plugins, or "
       "choose another platform in QT_QPA_PLATFORM\\.\n$"},
      {"the next platform found but without its display",
       "wayland;xcb",
       {wayland_missing, "could not connect to display :4242",
        R"(Could not load the Qt platform plugin "xcb" in "" even though it was found.)"},
       "^setup: the display named in DISPLAY or WAYLAND_DISPLAY cannot be opened \\(Could not find the Qt platform "
       "plugin \"wayland\" in \"\"\\): start it in a desktop session, or over ssh with X forwarding \\(ssh "
       "-X\\)\\.\n$"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Environment env({{"QT_QPA_PLATFORM", c.platform}, {"DISPLAY", ":4242"}});
    EXPECT_EXIT(
        {
          vrl::QtDisplayWatch watch("setup", 1, kArgv);
          QtSays(c.words);
        },
        testing::ExitedWithCode(1), c.line);
  }
}

}  // namespace
