// The game-state queries: each key answers from the state it names, in
// any letter case; an unknown key leaves the plug-in's buffer alone.
#include <gtest/gtest.h>

#include <string>

#include "bot_fixture.h"
#include "game/botapi/bot_loader.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_start.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrltest {
namespace {

// Asks the host for named values through the same length-prefixed buffers a plug-in uses, and
// compares the text that comes back. Ask loads the answer buffer with a marker first, which tells
// an untouched buffer from an empty answer. The tests write straight into the shared game state
// before asking. The library name test at the end needs no fixture, since it only turns one string
// into another.
class BotQueries : public BotHostTest {
 protected:
  // The answer to `key`, or "(unchanged)" when the buffer was left alone.
  std::string Ask(const std::string& key) {
    Text answer("(unchanged)");
    // The answer goes through a bare pointer without a size, so the buffer must have room for the
    // longest short string: the length byte and 255 characters, the 256 bytes Text allocates by
    // default.
    vrl::BD_GetSystemVariable(Text(key).View(), answer.bytes.data());
    return std::string(reinterpret_cast<const char*>(answer.bytes.data() + 1), answer.bytes[0]);
  }
};

TEST_F(BotQueries, KeysAnswerFromTheState) {
  auto& flow = vrl::MatchFlow();
  // 125 seconds are 2 minutes and 5 seconds, which the first two rows ask for separately.
  flow.GameSeconds = 125;
  vrl::Match().warmupleft = 149;
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().gametype = vrl::GT_CTF;
  vrl::Vars().fraglimit = 17;
  vrl::Grid().bricks_x = 40;
  vrl::Grid().bricks_y = 31;
  vrl::MapInfo().MapPath = "/base/maps/arena.mapa";
  vrl::MapInfo().MapTitle = "The Arena";
  // The top bit is set, so the answer 4275878552 comes out only if the value is printed as
  // unsigned.
  vrl::MapInfo().MapCrc = 0xFEDCBA98u;
  vrl::MapSearch().BaseDir = "/base";
  struct Case {
    const char* key;
    std::string answer;
  } cases[] = {
      {"time_min", "2"},
      {"TIME_SEC", "5"},
      {"warmupleft", "2"},
      {"netstatus", "1"},
      {"gametype", "CTF"},
      {"fraglimit", "17"},
      {"bricks_x", "40"},
      {"Bricks_Y", "31"},
      {"MapName", "arena"},
      {"mapfilename", "/base/maps/arena.mapa"},
      {"mapinternalname", "The Arena"},
      {"mapcrc32", "4275878552"},
      {"rootdir", "/base"},
      {"vrlversion", "075"},
      {"rev5", "yes"},
      {"playerscount", "0"},
      {"localdxid", "0"},
      {"map name", "(unchanged)"},
      {"nosuchkey", "(unchanged)"},
      {"", "(unchanged)"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.key), c.answer) << c.key;
  // Rounding down would give -3 here; the positive 149 above gives 2 either way.
  vrl::Match().warmupleft = -149;
  EXPECT_EQ(Ask("warmupleft"), "-2") << "truncated toward zero";
  // A known key with an empty value writes an empty answer, unlike an unknown key, which leaves
  // the marker in place.
  vrl::MapInfo().MapPath.clear();
  EXPECT_EQ(Ask("mapname"), "");
}

TEST_F(BotQueries, LocalPlayersAreTheFirstTwoThatAreNotRemote) {
  vrl::Tplayer remote;
  remote.objname = "player";
  remote.remote = 1;
  remote.dxid = 50;
  // The remote player is registered first, so a search that ignored the remote flag would report
  // 50 as the local player.
  vrl::RegisterPlayer(remote);
  const int human = [] {
    vrl::Tplayer t;
    t.objname = "player";
    t.dxid = 60;
    t.ping = 33;
    return vrl::RegisterPlayer(t);
  }();
  const int first_bot = AddTestBot("b1");
  ASSERT_GE(AddTestBot("b2"), 0);
  EXPECT_EQ(Ask("localdxid"), std::to_string(vrl::Player(human)->dxid));
  EXPECT_EQ(Ask("localping"), "33");
  // The first bot is the second local player. The other bot is in neither answer but is counted
  // below, as is the remote player.
  EXPECT_EQ(Ask("localdxid2"), std::to_string(vrl::Player(first_bot)->dxid));
  EXPECT_EQ(Ask("playerscount"), "4");
}

TEST_F(BotQueries, LongPathsAreCutToAShortString) {
  vrl::MapSearch().BaseDir = "/" + std::string(400, 'd');
  // The path has 401 characters with its slash, and one length byte can describe no more than 255.
  EXPECT_EQ(Ask("rootdir"), vrl::MapSearch().BaseDir.substr(0, 255));
}

TEST_F(BotQueries, BrokenRequestsAreRefusedWithOneLine) {
  Text answer("(unchanged)");
  // The length byte says 7 while the buffer has 3 bytes, so trusting it would read past the end.
  const Text short_name("mapname", 3);
  vrl::BD_GetSystemVariable(short_name.View(), answer.bytes.data());
  vrl::BD_GetSystemVariable(short_name.View(), answer.bytes.data());
  vrl::BD_GetSystemVariable(Text("mapname").View(), nullptr);
  EXPECT_EQ(answer.bytes[0], std::string("(unchanged)").size());
  // Three refusals give two lines: the short name is reported once for both calls, the null answer
  // once.
  EXPECT_EQ(NewLines().size(), 2u);
}

TEST(BotLibraryName, DllNamesLoadTheirSharedObject) {
  struct Case {
    const char* name;
    const char* file;
  } cases[] = {{"bot.dll", "bot.so"}, {"MyBot.DLL", "MyBot.so"}, {"bot.so", "bot.so"},
               {".dll", ".dll"},      {"../bot.dll", ""},        {"/tmp/bot.dll", ""},
               {"dir/bot.dll", ""},   {"dir\\bot.dll", ""},      {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(vrl::BotLibraryFileName(c.name), c.file) << c.name;
}

}  // namespace
}  // namespace vrltest
