// The four programs started where no display can be opened: none named
// (over ssh, say), or one named whose server is gone (a stale DISPLAY inside
// a terminal multiplexer after ssh, a WAYLAND_DISPLAY naming no socket).
// The game says so in one line and runs without a window, as VRL_VIDEO=null
// does; the Qt programs end with one line saying what to do, exit status 1.
// A display that answers still gets the windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run_program.h"
#include "tests/common/virtual_display.h"

namespace {

using vrltest::ProgramRun;

// Ahead of a program: the environment of a service (no display, no Wayland
// runtime directory or socket) and no choice of a back end that needs
// none, then the display words of a case.
std::vector<std::string> NoDisplayLauncher(const std::vector<std::string>& display) {
  std::vector<std::string> words = {"env"};
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "XDG_RUNTIME_DIR", "VRL_VIDEO",
                           "SDL_VIDEODRIVER", "QT_QPA_PLATFORM"})
    words.insert(words.end(), {"-u", name});
  words.insert(words.end(), display.begin(), display.end());
  return words;
}

struct NoDisplayPlace {
  const char* what;
  std::vector<std::string> display;
};

// Where no display can be opened.
std::vector<NoDisplayPlace> NoDisplayPlaces() {
  return {{"none named", {}},
          {"a stale DISPLAY", {"DISPLAY=" + vrltest::UnusedDisplayName()}},
          {"a WAYLAND_DISPLAY naming no socket", {"XDG_RUNTIME_DIR=/tmp", "WAYLAND_DISPLAY=vrl-no-such-socket"}}};
}

const char kNoDisplayGameLine[] =
    "console: No display could be opened (none is named in DISPLAY or WAYLAND_DISPLAY, or the one named does not "
    "answer): running without a window, as VRL_VIDEO=null does.";

constexpr const char* kNoDisplayQtPrograms[] = {"editor/tessarc", "chat/vrlchat", "setup/setup"};

// A Qt program run from the build tree with `launcher` ahead of it.
ProgramRun RunQtProgramOn(const std::string& path, const std::vector<std::string>& launcher,
                          const std::string& extra = "") {
  vrltest::TempDir dir;
  const std::string out = dir / "out.txt";
  std::string cmd = "cd '" + dir.Path() + "' && VRL_HOME='" + dir.Path() + "' " + extra + " timeout 60";
  for (const auto& word : launcher) cmd += " '" + word + "'";
  cmd += " '" + path + "' < /dev/null > '" + out + "' 2>&1";
  return vrltest::RunToFile(cmd, out);
}

TEST(NoDisplay, TheGameRunsWithoutAWindowAndSaysSo) {
  for (const NoDisplayPlace& place : NoDisplayPlaces()) {
    SCOPED_TRACE(place.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, {{"VRL_FIXED_CLOCK", "1"}},
                                         "echo still here\nquit\n", NoDisplayLauncher(place.display));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.Count(kNoDisplayGameLine), 1) << r.out;
    // A Wayland that cannot be reached is not tried: its client library
    // says nothing of a missing runtime directory.
    EXPECT_EQ(r.out.find("XDG_RUNTIME_DIR"), std::string::npos) << r.out;
    EXPECT_TRUE(r.Has("console: still here")) << r.out;
  }
}

TEST(NoDisplay, TheQtProgramsEndWithOneLine) {
  for (const char* program : kNoDisplayQtPrograms) {
    const std::string path = vrltest::BinaryDir() + "/" + program;
    if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not built";
    const std::string name = std::filesystem::path(program).filename();
    for (const NoDisplayPlace& place : NoDisplayPlaces()) {
      SCOPED_TRACE(std::string(program) + ", " + place.what);
      const ProgramRun r = RunQtProgramOn(path, NoDisplayLauncher(place.display));
      EXPECT_EQ(r.exit_code, 1) << r.out;
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
      const std::string advice = ": start it in a desktop session, or over ssh with X forwarding (ssh -X).\n";
      if (place.display.empty()) {
        EXPECT_EQ(r.out, name + ": no display found (DISPLAY and WAYLAND_DISPLAY are not set)" + advice);
        continue;
      }
      // Qt's own word on what failed stands in brackets.
      const std::string head = name + ": the display named in DISPLAY or WAYLAND_DISPLAY cannot be opened (";
      EXPECT_EQ(r.out.rfind(head, 0), 0u) << r.out;
      EXPECT_TRUE(r.out.size() > head.size() + advice.size() &&
                  r.out.compare(r.out.size() - advice.size() - 1, advice.size() + 1, ")" + advice) == 0)
          << r.out;
    }
  }
}

TEST(NoDisplay, ADisplayThatAnswersGetsTheWindows) {
  vrltest::VirtualDisplay xvfb = vrltest::StartVirtualDisplay("800x600x24");
  if (xvfb.name.empty()) GTEST_SKIP() << "no Xvfb to show a display that answers";
  const std::vector<std::string> launcher = NoDisplayLauncher({"DISPLAY=" + xvfb.name});
  {
    SCOPED_TRACE("the game");
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    // The X and GL client libraries keep allocations for the life of the
    // process.
    const ProgramRun r =
        vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"},
                        {{"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", "10"}, {"ASAN_OPTIONS", "detect_leaks=0"}},
                        "echo still here\n", launcher);
    EXPECT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.Count(kNoDisplayGameLine), 0) << r.out;
    EXPECT_TRUE(r.Has("console: still here")) << r.out;
  }
  const std::string tessarc = vrltest::BinaryDir() + "/editor/tessarc";
  if (std::filesystem::exists(tessarc)) {
    SCOPED_TRACE("the map editor");
    const ProgramRun r = RunQtProgramOn(tessarc, launcher, "VRL_QUIT_AFTER=2 ASAN_OPTIONS=detect_leaks=0");
    EXPECT_EQ(r.exit_code, 0) << r.out;
  }
  vrltest::StopVirtualDisplay(xvfb);
}

// Whether a Wayland platform plug-in of Qt's is installed here.
bool QtWaylandPlugInInstalled() {
  std::error_code error;
  for (const auto& lib : std::filesystem::directory_iterator("/usr/lib", error)) {
    const std::filesystem::path platforms = lib.path() / "qt6" / "plugins" / "platforms";
    for (const auto& plugin : std::filesystem::directory_iterator(platforms, error))
      if (plugin.path().filename().string().rfind("libqwayland", 0) == 0) return true;
  }
  return false;
}

// A platform whose plug-in is not installed, on a display that answers: the
// Qt programs name the plug-in and its package, not the display.
TEST(NoDisplay, AMissingPlatformPlugInIsNamed) {
  if (QtWaylandPlugInInstalled()) GTEST_SKIP() << "Qt's Wayland platform plug-in is installed";
  for (const char* program : kNoDisplayQtPrograms)
    if (!std::filesystem::exists(vrltest::BinaryDir() + "/" + program)) GTEST_SKIP() << program << " is not built";
  vrltest::VirtualDisplay xvfb = vrltest::StartVirtualDisplay("800x600x24");
  if (xvfb.name.empty()) GTEST_SKIP() << "no Xvfb to show a display that answers";
  const std::vector<std::string> launcher = NoDisplayLauncher({"DISPLAY=" + xvfb.name, "QT_QPA_PLATFORM=wayland"});
  for (const char* program : kNoDisplayQtPrograms) {
    SCOPED_TRACE(program);
    const ProgramRun r = RunQtProgramOn(vrltest::BinaryDir() + "/" + program, launcher);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(r.out, std::filesystem::path(program).filename().string() +
                         ": the Qt platform plug-in \"wayland\" is not installed: install the Debian package "
                         "qt6-wayland, or choose another platform in QT_QPA_PLATFORM.\n");
  }
  vrltest::StopVirtualDisplay(xvfb);
}

}  // namespace
