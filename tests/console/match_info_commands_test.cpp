// The words that tell about the running match: mp?, ismultip, sv_lock and
// getplayersid, in each role, and the server lock they set.
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace vrltest {
namespace {

class MatchInfoWords : public ConsoleTest {
 protected:
  static void AddPlayer(const char* name) {
    vrl::Tplayer p;
    p.objname = "player";
    p.name = name;
    ASSERT_GE(vrl::RegisterPlayer(p), 0);
  }
};

TEST_F(MatchInfoWords, EachWordInEachRole) {
  vrl::MapInfo().MapPath = "/games/vrl/maps/dm2.mapa";
  AddPlayer("first");
  AddPlayer("second^1red");
  const struct {
    uint8_t role;
    bool in_menu;
    const char* line;
    Lines printed;
  } cases[] = {
      {0, false, "mp?", {"^5/games/vrl/maps/dm2.mapa"}},
      {2, false, "mp?", {"^5/games/vrl/maps/dm2.mapa"}},
      {0, false, "ismultip", {"0"}},
      {1, false, "ismultip", {"1"}},
      {2, false, "ismultip", {"2"}},
      {0, false, "sv_lock", {"server side multiplayer command."}},
      {2, false, "sv_lock", {"server side multiplayer command."}},
      {0, true, "getplayersid", {"Use this command in the match"}},
      {1, false, "getplayersid", {"= ID = Name ============ ", "     0     first", "     1     second^1red"}},
      {2, false, "getplayersid", {"= ID = Name ============ ", "     0     first", "     1     second^1red"}},
      {1, false, "getplayersid 3", {"= ID = Name ============ "}},
  };
  for (const auto& c : cases) {
    vrl::Match().netstatus = c.role;
    vrl::Frame().InMenu = c.in_menu ? 1 : 0;
    EXPECT_EQ(Say(c.line), c.printed) << c.line << " role " << int(c.role);
  }
  EXPECT_EQ(vrl::Console().ServerLocked, 0);
}

TEST_F(MatchInfoWords, AnEmptySlotIsNotListed) {
  AddPlayer("first");
  AddPlayer("gone");
  AddPlayer("third");
  vrl::RemovePlayer(1);
  vrl::Match().netstatus = 1;
  EXPECT_EQ(Say("getplayersid"), (Lines{"= ID = Name ============ ", "     0     first", "     2     third"}));
}

TEST_F(MatchInfoWords, ServerLockRefusesServerVariablesUntilDisconnect) {
  vrl::Match().netstatus = 1;
  EXPECT_EQ(Say("sv_lock"), Lines{"Server's commands now locked."});
  EXPECT_EQ(vrl::Console().ServerLocked, 1);
  const int32_t before = vrl::Vars().fraglimit;
  EXPECT_EQ(Say("fraglimit 7"), Lines{"server commands locked!"});
  EXPECT_EQ(vrl::Vars().fraglimit, before);
  Say("disconnect");
  EXPECT_EQ(vrl::Console().ServerLocked, 0);
}

}  // namespace
}  // namespace vrltest
