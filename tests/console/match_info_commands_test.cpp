// The words that tell about the running match: mp?, ismultip, sv_lock and
// getplayersid, in each role, and the server lock they set.
#include <string>
#include <vector>

#include "tests/console/console_fixture.h"

namespace vrltest {
namespace {

class MatchInfoWords : public ConsoleTest {
 protected:
  // gtest's ASSERT macros need a void function, and a failure here returns from this helper only:
  // the calling test runs on.
  static void AddPlayer(const char* name) {
    vrl::Tplayer p;
    p.objname = "player";
    p.name = name;
    ASSERT_GE(vrl::RegisterPlayer(p), 0);
  }
};

// The two players take ids 0 and 1, so "getplayersid 3" matches neither and prints the heading
// alone.
TEST_F(MatchInfoWords, EachWordInEachRole) {
  vrl::MapInfo().MapPath = "/games/vrl/maps/dm2.mapa";
  AddPlayer("first");
  AddPlayer("second^1red");
  const struct {
    vrl::NetRole role;
    bool in_menu;
    const char* line;
    Lines printed;
  } cases[] = {
      {vrl::NetRole::kLocal, false, "mp?", {"^5/games/vrl/maps/dm2.mapa"}},
      {vrl::NetRole::kClient, false, "mp?", {"^5/games/vrl/maps/dm2.mapa"}},
      {vrl::NetRole::kLocal, false, "ismultip", {"0"}},
      {vrl::NetRole::kServer, false, "ismultip", {"1"}},
      {vrl::NetRole::kClient, false, "ismultip", {"2"}},
      {vrl::NetRole::kLocal, false, "sv_lock", {"server side multiplayer command."}},
      {vrl::NetRole::kClient, false, "sv_lock", {"server side multiplayer command."}},
      {vrl::NetRole::kLocal, true, "getplayersid", {"Use this command in the match"}},
      {vrl::NetRole::kServer,
       false,
       "getplayersid",
       {"= ID = Name ============ ", "     0     first", "     1     second^1red"}},
      {vrl::NetRole::kClient,
       false,
       "getplayersid",
       {"= ID = Name ============ ", "     0     first", "     1     second^1red"}},
      {vrl::NetRole::kServer, false, "getplayersid 3", {"= ID = Name ============ "}},
  };
  // Role and menu flag outlast a row, so both are set again before each line is run.
  for (const auto& c : cases) {
    vrl::SetNetworkRole(c.role);
    vrl::Frame().InMenu = c.in_menu ? 1 : 0;
    EXPECT_EQ(Say(c.line), c.printed) << c.line << " role " << int(c.role);
  }
  // The table runs sv_lock only as local game and as client; a refused word must leave the lock
  // open.
  EXPECT_EQ(vrl::Console().ServerLocked, 0);
}

// The id printed is the slot, not the place in the list: with slot 1 freed, "third" still shows as
// 2.
TEST_F(MatchInfoWords, AnEmptySlotIsNotListed) {
  AddPlayer("first");
  AddPlayer("gone");
  AddPlayer("third");
  vrl::RemovePlayer(1);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // The outer parentheses keep the macro from splitting the braced list at its commas.
  EXPECT_EQ(Say("getplayersid"), (Lines{"= ID = Name ============ ", "     0     first", "     2     third"}));
}

// The server role comes first, since sv_lock is refused in the other roles.
TEST_F(MatchInfoWords, ServerLockRefusesServerVariablesUntilDisconnect) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  EXPECT_EQ(Say("sv_lock"), Lines{"Server's commands now locked."});
  EXPECT_EQ(vrl::Console().ServerLocked, 1);
  // Read after locking and compared with the value after the refused line, so the test doesn't
  // depend on the default fraglimit.
  const int32_t before = vrl::Vars().fraglimit;
  EXPECT_EQ(Say("fraglimit 7"), Lines{"server commands locked!"});
  EXPECT_EQ(vrl::Vars().fraglimit, before);
  Say("disconnect");
  EXPECT_EQ(vrl::Console().ServerLocked, 0);
}

}  // namespace
}  // namespace vrltest
