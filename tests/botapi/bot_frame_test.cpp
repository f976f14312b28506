// The plug-in's part of a game frame: when it runs at all (the gate, or an
// authorized plug-in), when the player records go out, and the 25 fps
// mode's every second main loop while the records go every frame.
#include "game/botapi/bot_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "bot_fixture.h"

namespace vrltest {
namespace {

// Counts how often one game frame enters the plug-in's main loop and its player update, using two
// counting functions in the export cells. The tests set up players, network role, demo flag and
// authorization, zero the counts, run BotFrame and compare. The counts live in a static because
// the cells hold plain function pointers.
struct Counts {
  int loops = 0, updates = 0;
};
Counts& Seen() {
  static Counts c;
  return c;
}

class BotFrameTest : public BotHostTest {
 protected:
  void SetUp() override {
    BotHostTest::SetUp();
    Seen() = Counts{};
    static int fake_library;
    vrl::BotHost().BotDllHandle = &fake_library;
    auto& cells = vrl::BotDll().BotDllExports;
    cells[vrl::kMainLoop] = reinterpret_cast<void*>(+[] { ++Seen().loops; });
    cells[vrl::kUpdatePlayer] = reinterpret_cast<void*>(+[](const TBotPlayerRecord*) { ++Seen().updates; });
  }
  // A control of 2 makes the player a bot and 0 does not; the tests use the two to decide whether
  // a frame has a bot in it.
  static void AddPlayer(uint8_t control, uint16_t dxid) {
    vrl::Tplayer t;
    t.objname = "player";
    t.control = control;
    t.dxid = dxid;
    vrl::RegisterPlayer(t);
  }
};

TEST_F(BotFrameTest, WhenTheStepRunsAndWhenRecordsGoOut) {
  struct Case {
    const char* what;
    uint8_t netstatus, demo, authorized;
    bool with_bot;
    // Updates count one call per player, so a frame with the human and the bot gives 2 and the
    // human alone gives 1 or, with neither a bot nor authorization, 0.
    int loops, updates;  // per frame
  } cases[] = {
      {"local, no bot", 0, 0, 0, false, 1, 0},
      {"local, a bot", 0, 0, 0, true, 1, 2},
      {"local, authorized, no bot", 0, 0, 1, false, 1, 1},
      {"server, a bot", 1, 0, 0, true, 1, 2},
      {"client, not authorized", 2, 0, 0, true, 0, 0},
      {"client, authorized", 2, 0, 1, false, 1, 1},
      {"demo, not authorized", 0, 1, 0, true, 0, 0},
      {"demo, authorized", 0, 1, 1, true, 1, 2},
  };
  for (const Case& c : cases) {
    // Players of the previous row would otherwise stay registered and raise its update count.
    vrl::ResetPlayers();
    AddPlayer(0, 10);
    if (c.with_bot) AddPlayer(2, 11);
    vrl::SetNetworkRole(static_cast<vrl::NetRole>(c.netstatus));
    vrl::Match().DemoPlaying = c.demo;
    vrl::BotHost().BotDllAuthorized = c.authorized;
    Seen() = Counts{};
    vrl::BotFrame();
    EXPECT_EQ(Seen().loops, c.loops) << c.what;
    EXPECT_EQ(Seen().updates, c.updates) << c.what;
  }
  // The last row leaves the demo flag and the authorization set, so both go back to their
  // defaults.
  vrl::Match() = vrl::MatchState{};
  vrl::BotHost().BotDllAuthorized = 0;
}

TEST_F(BotFrameTest, HalfRateModeSkipsEverySecondMainLoopOnly) {
  AddPlayer(2, 11);
  for (const uint8_t mode : {uint8_t{0}, uint8_t{1}}) {
    vrl::BotDll().Bot25Mode = mode;
    Seen() = Counts{};
    // Ten is even, so half rate gives 5 main loops whether the first frame is run or skipped.
    for (int frame = 0; frame < 10; ++frame) vrl::BotFrame();
    EXPECT_EQ(Seen().updates, 10) << int(mode);
    EXPECT_EQ(Seen().loops, mode ? 5 : 10) << int(mode);
  }
}

TEST_F(BotFrameTest, NothingRunsWithoutALibrary) {
  AddPlayer(2, 11);
  // The cells stay filled; the missing handle alone must stop both calls.
  vrl::BotHost().BotDllHandle = nullptr;
  vrl::BotFrame();
  EXPECT_EQ(Seen().loops + Seen().updates, 0);
}

}  // namespace
}  // namespace vrltest
