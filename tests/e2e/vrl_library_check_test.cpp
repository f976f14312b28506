// The library check in the real program: the test plug-in linked by every
// linker Debian ships, with each set of link options, loads as bot.so and
// its bot joins, while a small library from the same linker as PowerZIP.so
// is refused only for its missing export; libraries with one table of
// their dynamic section (or a relocation's target) pointing outside their
// loaded segments, a chain that loops, an array without its size or a
// table of a gigabyte are refused with a line each and the game goes on;
// and a library the system's loader fails on, as it loads the library or
// as it unloads it at the game's end, ends the game with a line naming
// it, after the lines printed before.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/common/link_variants.h"
#include "vrl_bot_game.h"

namespace {

using vrltest::BotGame;

constexpr int kLibraryWaitMs = 60000;

std::string ArcModule(const std::string& variant) {
  return vrltest::BinaryDir() + "/tests/common/vrlarc_" + variant + ".so";
}

int CountStarting(const std::vector<std::string>& lines, const std::string& head) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(head, 0) == 0;
  return n;
}

// The sanitizers' options with their own fault handler off: it would end
// the program before the game's handler has a say.
std::map<std::string, std::string> WithoutSanitizerFaultHandler() {
  std::map<std::string, std::string> env;
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
    const char* now = std::getenv(name);
    env[name] = std::string(now != nullptr ? now : "") + ":handle_segv=0";
  }
  return env;
}

TEST(VrlLibraryCheck, EveryLinkersPluginLoadsAndItsBotJoins) {
  EXPECT_EQ(vrltest::LinkersMissing(), "") << "install the test packages: scripts/install-deps.sh";
  for (const std::string& v : vrltest::LinkVariants()) {
    SCOPED_TRACE(v);
    BotGame g;
    g.Place(vrltest::LinkedPlugin(v), "bot.so");
    g.Place(vrltest::LinkedSmallModule(v), "PowerZIP.so");
    ASSERT_TRUE(g.Start("127.0.46.1"));
    ASSERT_TRUE(g.Host()) << g.Report();
    const std::vector<std::string> lines = g.Lines();
    EXPECT_GE(BotGame::Find(lines, "console: vrltestbot full 1"), 0) << g.Report();
    EXPECT_EQ(CountStarting(lines,
                            "console: Compression module PowerZIP.so refused: it lacks the export "
                            "GetPowerArcModuleInfo"),
              1)
        << g.Report();
    EXPECT_EQ(CountStarting(lines, "console: Compression module "), 1) << g.Report();
    ASSERT_TRUE(g.WaitForLog("mainloop", kLibraryWaitMs)) << g.Report();
    g.Line("tb_add robo dovav+default 2");
    EXPECT_TRUE(g.WaitFor("console: robo join the game", kLibraryWaitMs)) << g.Report();
    EXPECT_EQ(g.Quit(), 0) << g.Report();
  }
}

TEST(VrlLibraryCheck, ADamagedTableIsRefusedWithALineAndTheGameGoesOn) {
  for (const auto& damage : vrltest::TableDamages()) {
    SCOPED_TRACE(damage.name);
    BotGame g;
    g.Place(vrltest::TestPlugin("full"), "bot.so");
    ASSERT_TRUE(damage.spoil(g.ProgramDir() + "/bot.so"));
    g.Place(ArcModule("good"), "PowerZIP.so");
    ASSERT_TRUE(damage.spoil(g.ProgramDir() + "/PowerZIP.so"));
    ASSERT_TRUE(g.Start("127.0.46.2"));
    ASSERT_TRUE(g.WaitFor("console: bot.so refused: " + damage.refusal, kLibraryWaitMs)) << g.Report();
    // The game goes on: a line typed now is answered.
    g.Line("echo still here");
    EXPECT_TRUE(g.WaitFor("console: still here", kLibraryWaitMs)) << g.Report();
    EXPECT_EQ(g.Quit(), 0) << g.Report();
    const std::vector<std::string> lines = g.Lines();
    EXPECT_EQ(CountStarting(lines, "console: Compression module PowerZIP.so refused: " + damage.refusal), 1)
        << g.Report();
    EXPECT_GE(BotGame::Find(lines, "console: bot.so not loaded."), 0) << g.Report();
    EXPECT_TRUE(g.Log().empty()) << g.Report();
  }
}

// A library that passes the check but faults while the loader runs its
// constructors: the lines before are out, and the last names the library.
TEST(VrlLibraryCheck, ALoaderFailureEndsTheGameNamingTheLibrary) {
  const std::string crashing = vrltest::BinaryDir() + "/tests/common/vrlsmall_crash.so";
  const struct {
    const char* placed_as;
    std::string line_before;
    bool logged;  // the log's place is known by then (it is once the configuration is read)
  } cases[] = {
      {"PowerZIP.so", "console: Compression module PowerRANK.so refused: it is not a library", false},
      {"bot.so", "console: bot dll: bot.so", true},
  };
  const std::map<std::string, std::string> env = WithoutSanitizerFaultHandler();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placed_as);
    BotGame g;
    std::ofstream(g.ProgramDir() + "/PowerRANK.so") << "not a library\n";
    g.Place(crashing, c.placed_as);
    ASSERT_TRUE(g.Start("127.0.46.3", {}, env));
    EXPECT_EQ(g.Wait(kLibraryWaitMs), -1) << "ended by its signal\n" << g.Output();
    const std::string last =
        std::string("Fatal signal 11 (SIGSEGV) while loading the library ") + c.placed_as + ": the program ends.";
    const std::vector<std::string> lines = g.Lines();
    const int before = BotGame::Find(lines, c.line_before);
    EXPECT_GE(before, 0) << g.Output();
    EXPECT_EQ(BotGame::Find(lines, last), static_cast<int>(lines.size()) - 1) << g.Output();
    EXPECT_GT(static_cast<int>(lines.size()) - 1, before) << g.Output();
    if (c.logged) {
      const std::string log = vrltest::ReadFile(g.Home() + "/LOG.txt");
      EXPECT_NE(log.find(c.line_before + "\n"), std::string::npos) << log;
      EXPECT_NE(log.find("\n" + last + "\n"), std::string::npos) << log;
    }
  }
}

// A library that passes the check and loads, but faults while the loader
// runs its destructors as the game ends: the game's own closing lines are
// out, and the last one names the library.
TEST(VrlLibraryCheck, AFaultAtUnloadEndsTheGameNamingTheLibrary) {
  const struct {
    const char* placed_as;
    std::string library;
  } cases[] = {
      {"bot.so", vrltest::TestPlugin("faultexit")},
      {"PowerZIP.so", ArcModule("faultexit")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.placed_as);
    BotGame g;
    g.Place(c.library, c.placed_as);
    ASSERT_TRUE(g.Start("127.0.46.4", {}, WithoutSanitizerFaultHandler()));
    g.Line("echo still here");
    ASSERT_TRUE(g.WaitFor("console: still here", kLibraryWaitMs)) << g.Report();
    EXPECT_EQ(g.Quit(), -1) << "ended by its signal\n" << g.Output();
    const std::string last =
        std::string("Fatal signal 11 (SIGSEGV) while unloading the library ") + c.placed_as + ": the program ends.";
    const std::vector<std::string> lines = g.Lines();
    EXPECT_EQ(BotGame::Find(lines, last), static_cast<int>(lines.size()) - 1) << g.Output();
    EXPECT_NE(g.Output().find("-- Direct3D8 closed --"), std::string::npos) << g.Output();
  }
}

}  // namespace
