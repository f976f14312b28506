// The host routines a plug-in calls, with what a plug-in may hand them:
// bots added and refused, steered, patched, made to speak; the map and
// object readers; and every refusal printed once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "bot_fixture.h"
#include "game/botapi/bot_records.h"
#include "game/console/console_exec.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_start.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrltest {
namespace {

using vrl::Player;

// Calls the host routines as a plug-in would, with good and broken arguments, and checks the
// player, the map data or the printed lines afterwards. Most tests add a bot through the fixture,
// keep its slot or dxid, and steer it by that dxid. NewLines returns what was printed since its
// last call, so a bare call to it throws away the join line before a step whose output is
// compared. A kind of fault is printed once per test, because the fixture forgets the faults in
// SetUp.
class BotRoutines : public BotHostTest {};

TEST_F(BotRoutines, AddBotFillsASlotAndIsRefusedAtTheLimitOrOnAClient) {
  // With room for two, the third bot below is the first to be refused.
  vrl::Vars().sv_maxplayers = 2;
  const int slot = AddTestBot("alpha");
  ASSERT_GE(slot, 0);
  const vrl::Tplayer& p = *Player(slot);
  EXPECT_EQ(p.control, 2);
  EXPECT_EQ(p.keyset, 255);
  EXPECT_EQ(p.name.Str(), "alpha");
  EXPECT_EQ(p.model.Str(), "dovav+default");
  EXPECT_NE(p.dxid, 0);
  EXPECT_EQ(p.remote, 0);
  EXPECT_GE(p.railcolor, 1);
  EXPECT_LE(p.railcolor, 7);
  EXPECT_EQ(p.team, 0) << "outside team games the team stays 0";
  const auto lines = NewLines();
  // Searched for rather than compared as a whole, so other lines printed while the bot joins do no
  // harm.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "alpha ^7^njoin the game"), lines.end());

  ASSERT_GE(AddTestBot("beta"), 0);
  NewLines();
  EXPECT_EQ(AddTestBot("gamma"), -1);
  EXPECT_EQ(NewLines(), std::vector<std::string>{"^3Cannot addbot, ^5sv_maxplayers ^3reached."});

  // The limit is raised first, so that the client role is the only reason left for the refusal.
  vrl::Vars().sv_maxplayers = 8;
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  EXPECT_EQ(AddTestBot("delta"), -1);
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
}

TEST_F(BotRoutines, TheTestPlayerHasALocalAddressAndCountsAsRemote) {
  // The name alone makes the difference; the bot is added like the others, yet it counts as
  // remote. Of its address only the first eight characters are compared, which leaves the last
  // number open.
  const int slot = AddTestBot("debug_");
  ASSERT_GE(slot, 0);
  EXPECT_EQ(Player(slot)->remote, 1);
  EXPECT_EQ(Player(slot)->port, 29991);
  EXPECT_EQ(Player(slot)->ip.View().substr(0, 8), "127.0.0.");
}

TEST_F(BotRoutines, TeamTwoJoinsTheSmallerTeam) {
  // A team game is needed, since otherwise the team stays 0 whatever is asked for.
  vrl::Vars().gametype = vrl::GT_CTF;
  struct Case {
    int red, blue;
    uint8_t asked, expected;
  } cases[] = {{2, 1, 2, 0}, {1, 2, 2, 1}, {0, 0, 1, 1}, {3, 0, 0, 0}};
  for (const Case& c : cases) {
    // Clears the bot and the players of the previous row, which would otherwise count in the team
    // sizes.
    vrl::ResetPlayers();
    for (int i = 0; i < c.red + c.blue; ++i) {
      vrl::Tplayer t;
      t.objname = "player";
      t.dxid = static_cast<uint16_t>(100 + i);
      t.team = i < c.red ? 1 : 0;
      vrl::RegisterPlayer(t);
    }
    const int slot = AddTestBot("balanced", c.asked);
    ASSERT_GE(slot, 0);
    EXPECT_EQ(Player(slot)->team, c.expected) << c.red << " red, " << c.blue << " blue, asked " << int(c.asked);
  }
}

TEST_F(BotRoutines, LongNamesAndModelsAreCutToTheirFields) {
  const struct {
    std::string name, model;
    // Both fields keep 30 characters: "Long " is 5, leaving 25, and "dovav+" is 6, leaving 24. The
    // row with 30 shows that the limit itself is still allowed.
    std::string kept_name, kept_model;
  } cases[] = {
      {std::string(30, 'n'), "dovav+default", std::string(30, 'n'), "dovav+default"},
      {std::string(31, 'n'), "dovav+default", std::string(30, 'n'), "dovav+default"},
      {"Long " + std::string(100, 'x'), "dovav+" + std::string(40, 's'), "Long " + std::string(25, 'x'),
       "dovav+" + std::string(24, 's')},
  };
  for (const auto& c : cases) {
    vrl::ResetPlayers();
    // Called directly because the fixture's helper passes a fixed model.
    const uint16_t id = vrl::AddBot(Text(c.name).View(), Text(c.model).View(), 0);
    ASSERT_NE(id, 0) << c.name;
    const int slot = vrl::FindBot(id);
    ASSERT_GE(slot, 0) << c.name;
    EXPECT_EQ(Player(slot)->name.Str(), c.kept_name);
    EXPECT_EQ(Player(slot)->model.Str(), c.kept_model);
  }
}

TEST_F(BotRoutines, NamesAndModelsMustFitTheirBuffers) {
  // A length byte promising more than the buffer holds.
  const Text short_buffer("abcdefgh", 4);
  EXPECT_EQ(vrl::AddBot(short_buffer.View(), Text("dovav+default").View(), 0), 0);
  EXPECT_EQ(vrl::AddBot(Text("buffered").View(), short_buffer.View(), 0), 0);
  // A view without any bytes has not even a length to read, and must be refused as a name fault,
  // not followed.
  EXPECT_EQ(vrl::AddBot({nullptr, 0}, Text("dovav+default").View(), 0), 0);
  for (int slot = 0; slot < vrl::kMaxPlayers; ++slot) EXPECT_EQ(Player(slot), nullptr);
  // One line per kind of fault: a name's and a model's.
  EXPECT_EQ(NewLines().size(), 2u);
}

TEST_F(BotRoutines, SetAngleKeepsTheAimOnTheSideTheBotFaces) {
  const int slot = AddTestBot("aimer");
  ASSERT_GE(slot, 0);
  vrl::Tplayer& p = *Player(slot);
  struct Case {
    uint8_t dir;
    uint16_t degrees;
    double angle, aim;
  } cases[] = {{3, 450, 90, 0},    {2, 90, 270, 0},   {1, 0, 0, -100},
               {1, 180, 180, 100}, {0, 200, 200, 78}, {3, 300, 60, -33}};
  for (const Case& c : cases) {
    p.dir = c.dir;
    vrl::BD_SetAngle(p.dxid, c.degrees);
    EXPECT_DOUBLE_EQ(p.botangle, c.angle) << c.degrees << " facing " << int(c.dir);
    // The same angle on a scale of 255 to the circle, not rounded: 90 gives 63.75.
    EXPECT_DOUBLE_EQ(p.fangle, c.angle * 255 / 360);
    EXPECT_DOUBLE_EQ(p.aim, c.aim) << c.degrees << " facing " << int(c.dir);
  }
}

TEST_F(BotRoutines, NormalizingChangesOnlyBots) {
  const int bot = AddTestBot("turner");
  vrl::Tplayer human;
  human.objname = "player";
  human.dxid = 999;
  // Facing right at 300 would become 60 for a bot, so an unchanged value shows that the routine
  // really left the human alone.
  human.botangle = 300;
  human.dir = 1;
  const int other = vrl::RegisterPlayer(human);
  struct Case {
    uint8_t dir;
    double before, after;
  } cases[] = {{1, -30, 30}, {1, 200, 160}, {0, 100, 260}, {2, 180, 180}, {3, 400, 40}, {0, 270, 270}};
  for (const Case& c : cases) {
    Player(bot)->dir = c.dir;
    Player(bot)->botangle = c.before;
    vrl::NormalizeBotAngle(bot);
    EXPECT_DOUBLE_EQ(Player(bot)->botangle, c.after) << c.before << " facing " << int(c.dir);
  }
  vrl::NormalizeBotAngle(other);
  EXPECT_DOUBLE_EQ(Player(other)->botangle, 300);
}

TEST_F(BotRoutines, KeysWeaponsAndTheBalloon) {
  const int slot = AddTestBot("runner");
  vrl::Tplayer& p = *Player(slot);
  vrl::BD_SetKeys(p.dxid, 0x29);
  EXPECT_EQ(p.keys, 0x29);
  // Any value but 0 sets the balloon to 1; the 7 is not stored.
  vrl::BD_SetBotFlag(p.dxid, 7);
  EXPECT_EQ(p.balloon, 1);
  vrl::BD_SetBotFlag(p.dxid, 0);
  EXPECT_EQ(p.balloon, 0);

  p.has_rg = 0;
  p.nextweapon = 1;
  struct Case {
    uint8_t weapon;
    uint8_t has_rg;
    uint8_t expected;
  } cases[] = {{6, 0, 1}, {6, 1, 6}, {0, 0, 0}, {9, 1, 0}, {255, 1, 0}};
  for (const Case& c : cases) {
    p.has_rg = c.has_rg;
    vrl::BD_SelectWeapon(p.dxid, c.weapon);
    EXPECT_EQ(p.nextweapon, c.expected) << int(c.weapon);
  }
  // Other ids change nothing.
  vrl::BD_SetKeys(static_cast<uint16_t>(p.dxid + 1), 0x01);
  EXPECT_EQ(p.keys, 0x29);
}

TEST_F(BotRoutines, PatchRoundsClampsAndRefusesWhatIsNoNumber) {
  // The map's width sets the limit for positions: 20 bricks of 32 make 640, so the 641 refused
  // further down is just outside.
  vrl::Grid().bricks_x = 20;
  vrl::Grid().bricks_y = 30;
  const int slot = AddTestBot("patched");
  vrl::Tplayer& p = *Player(slot);
  NewLines();
  // The opcode loses its fraction, so 2.7 acts as 2, the health, and the value 250.4 is held at
  // the highest health, 200.
  vrl::BD_Patch(p.dxid, 2.7f, 250.4f);
  EXPECT_EQ(p.health, 200);
  EXPECT_EQ(NewLines(), std::vector<std::string>{"^3bot.dll switched to EXLUSIVE mode."});
  EXPECT_EQ(vrl::BotHost().BotPatchUsed, 1);
  struct Case {
    float opcode, value;
    int32_t vrl::Tplayer::*field;
    int32_t expected;
  } ints[] = {
      {3, -5, &vrl::Tplayer::armor, 0}, {3, 150.5f, &vrl::Tplayer::armor, 150}, {2, 2.5f, &vrl::Tplayer::health, 2}};
  for (const Case& c : ints) {
    vrl::BD_Patch(p.dxid, c.opcode, c.value);
    EXPECT_EQ(p.*(c.field), c.expected) << c.opcode << " " << c.value;
  }
  // Each kind of ammo has its own ceiling: opcode 13 holds 150 at 100, while opcode 19 holds 80 at
  // 50.
  vrl::BD_Patch(p.dxid, 13, 150);
  EXPECT_EQ(p.ammo[2], 100);
  vrl::BD_Patch(p.dxid, 19, 80);
  EXPECT_EQ(p.ammo[8], 50);
  vrl::BD_Patch(p.dxid, 9, 1);
  EXPECT_EQ(p.has_rg, 1);
  // The value becomes a whole number before it is used as a flag, so 0.2 takes the weapon away and
  // does not count as set.
  vrl::BD_Patch(p.dxid, 9, 0.2f);
  EXPECT_EQ(p.has_rg, 0);
  vrl::BD_Patch(p.dxid, 23, 99);
  EXPECT_EQ(p.quad, 30);
  // The value given is 1, yet dead ends up as 2.
  vrl::BD_Patch(p.dxid, 26, 1);
  EXPECT_EQ(p.dead, 2);
  vrl::BD_Patch(p.dxid, 4, 0);
  EXPECT_EQ(vrl::ControlFrame().BotNoRespawnTimer, 1);
  vrl::BD_Patch(p.dxid, 27, 100);
  EXPECT_DOUBLE_EQ(p.x, 100);
  // The drawn position moves together with the real one, so the two agree right after the patch.
  EXPECT_DOUBLE_EQ(p.drawx, 100);
  EXPECT_TRUE(NewLines().empty()) << "the exclusive line comes once";

  // Refused: not a number, a position outside the map, a speed no map has.
  const vrl::Tplayer before = p;
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Both opcode and value are tested for being finite numbers. The eight calls fall into two kinds
  // of fault, not finite and out of range, which is why two lines are printed.
  const float refused[][2] = {{nan, 2}, {2, nan}, {inf, 1}, {2, -inf}, {27, 641}, {27, -1}, {29, 1e9f}, {30, -1e7f}};
  for (const auto& r : refused) vrl::BD_Patch(p.dxid, r[0], r[1]);
  EXPECT_EQ(p.health, before.health);
  EXPECT_DOUBLE_EQ(p.x, before.x);
  EXPECT_DOUBLE_EQ(p.dx, before.dx);
  EXPECT_DOUBLE_EQ(p.dy, before.dy);
  EXPECT_EQ(NewLines().size(), 2u) << "one line per kind of fault";
  // Opcodes that set nothing.
  for (float opcode : {0.0f, -3.0f, 28.0f, 31.0f, 1e30f}) vrl::BD_Patch(p.dxid, opcode, 5);
  EXPECT_EQ(p.health, before.health);
  EXPECT_EQ(p.air, before.air);
}

TEST_F(BotRoutines, SayShowsTheLineAndCutsItToAMessage) {
  const int slot = AddTestBot("talker");
  const uint16_t dxid = Player(slot)->dxid;
  NewLines();
  vrl::BD_BotSay(dxid, Text("hello").View(), 0);
  EXPECT_EQ(NewLines(), std::vector<std::string>{"talker^7^n: ^5hello"});
  // 255 is the longest text a short string can carry, so the message's own limit is what cuts it.
  const std::string long_text(255, 'x');
  vrl::BD_BotSay(dxid, Text(long_text).View(), 0);
  const auto lines = NewLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "talker^7^n: ^5" + long_text.substr(0, vrl::SayMsg::kMaxText));
}

TEST_F(BotRoutines, ATeamLineIsShownOnlyToItsTeam) {
  vrl::Vars().gametype = vrl::GT_CTF;
  vrl::Tplayer human;
  human.objname = "player";
  human.dxid = 4000;
  human.team = 0;
  vrl::RegisterPlayer(human);
  struct Case {
    uint8_t bot_team, said_to;
    bool shown;
  } cases[] = {{1, 1, false}, {0, 1, true}, {1, 0, true}};
  for (const Case& c : cases) {
    const int slot = AddTestBot("teamer", c.bot_team);
    ASSERT_GE(slot, 0);
    NewLines();
    vrl::BD_BotSay(Player(slot)->dxid, Text("plan").View(), c.said_to);
    EXPECT_EQ(NewLines().size(), c.shown ? 1u : 0u) << int(c.bot_team) << " to " << int(c.said_to);
    // Frees the slot for the next row; the leave line this prints is thrown away by the next bare
    // NewLines.
    vrl::BD_RemoveBot(Player(slot)->dxid);
  }
}

TEST_F(BotRoutines, RemoveBotEmptiesTheSlotOnce) {
  const int slot = AddTestBot("leaver");
  // Read before the removal, since the slot is empty afterwards and there is no player left to
  // ask.
  const uint16_t dxid = Player(slot)->dxid;
  NewLines();
  vrl::BD_RemoveBot(dxid);
  EXPECT_EQ(Player(slot), nullptr);
  EXPECT_EQ(NewLines(), std::vector<std::string>{"leaver ^7^nhas left the game."});
  // An id that no longer belongs to a bot is ignored without a line, so removing twice is
  // harmless.
  vrl::BD_RemoveBot(dxid);
  EXPECT_TRUE(NewLines().empty());
}

TEST_F(BotRoutines, TestBlockedClampsToTheMap) {
  auto& g = vrl::Grid();
  g.bricks_x = 20;
  g.bricks_y = 30;
  // One past the map's size in both directions, this is the cell that clamping ends on, and making
  // it solid lets the test see it.
  g.MapCells[21][31].solid = 1;
  g.MapCells[3][4].solid = 1;
  struct Case {
    uint16_t x, y;
    uint8_t expected;
  } cases[] = {{3 * 32 + 5, 4 * 16 + 1, 1}, {3 * 32 + 5, 5 * 16, 0}, {65535, 65535, 1}, {21 * 32, 31 * 16, 1}};
  for (const Case& c : cases) EXPECT_EQ(vrl::BD_TestBlocked(c.x, c.y), c.expected) << c.x << "," << c.y;
}

TEST_F(BotRoutines, ReadersCopyRecordsAndRefuseWhatIsOutside) {
  auto& cell = vrl::Grid().MapCells[250][7];
  cell.code = 17;
  cell.solid = 1;
  cell.countdown = -4;
  // Sized for an object record because the same buffer serves both readers.
  uint8_t record[vrl::kObjectRecordSize];
  std::memset(record, 0xEE, sizeof(record));
  vrl::BD_GetBrickStructure(250, 7, record);
  TBotMapCell c;
  std::memcpy(&c, record, sizeof(c));
  EXPECT_EQ(c.code, 17);
  EXPECT_EQ(c.solid, 1);
  EXPECT_EQ(c.countdown, -4);
  // Filled again, so that an untouched first byte proves the refused calls copied nothing; column
  // 250 was accepted above, 251 is refused.
  std::memset(record, 0xEE, sizeof(record));
  vrl::BD_GetBrickStructure(251, 7, record);
  vrl::BD_GetBrickStructure(7, 300, record);
  vrl::BD_GetBrickStructure(7, 7, nullptr);
  EXPECT_EQ(record[0], 0xEE) << "nothing copied";

  vrl::TMonoSprite* last = vrl::GameObject(1000);
  last->dead = 0;
  last->objname = "rocket";
  last->dxid = 77;
  NewLines();
  // Unlike a brick outside the grid, an index that is too high still fills the record, with object
  // 1000, and prints its error once for both calls.
  for (uint16_t index : {1500, 65535}) {
    vrl::BD_GetObjectStructure(index, record);
    TBotObjectRecord o;
    std::memcpy(&o, record, sizeof(o));
    EXPECT_EQ(o.dxid, 77);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(o.objname + 1), o.objname[0]), "rocket");
  }
  EXPECT_EQ(NewLines(), std::vector<std::string>{"^1BOT.DLL ERROR: Wrong ID requested in BD_GetObjectStructure"});
}

TEST_F(BotRoutines, AuthorizeTakesOnlyTheWholeWord) {
  struct Case {
    const char* word;
    uint8_t authorized;
  } cases[] = {{"plintobe", 0}, {"Plintober", 0}, {"plintober ", 0}, {"", 0}, {"plintober", 1}};
  for (const Case& c : cases) {
    // Cleared for each row, because an accepted word would otherwise still count for the next.
    vrl::BotHost().BotDllAuthorized = 0;
    vrl::BD_Authorize(Text(c.word).View());
    EXPECT_EQ(vrl::BotHost().BotDllAuthorized, c.authorized) << c.word;
  }
  vrl::BotHost().BotDllAuthorized = 0;
  // A changed setting replaces the accepted word, so the earlier one must now be refused.
  vrl::Vars().cl_botdllword = "Other";
  vrl::BD_Authorize(Text("plintober").View());
  EXPECT_EQ(vrl::BotHost().BotDllAuthorized, 0);
  vrl::BD_Authorize(Text("Other").View());
  EXPECT_EQ(vrl::BotHost().BotDllAuthorized, 1);
  vrl::BotHost().BotDllAuthorized = 0;
  // The word is a setting of its own, never a console word or listed.
  vrl::RegisterConsoleCommands();
  const std::string list = vrl::BuildCommandList();
  for (const char* hidden : {"cl_botdllword", "plintober", "Other"}) {
    EXPECT_EQ(list.find(hidden), std::string::npos) << hidden;
    EXPECT_EQ(vrl::FindConsoleCommand(hidden), nullptr) << hidden;
  }
}

TEST_F(BotRoutines, DrawingOutsideTheMainLoopIsRefusedOnce) {
  // No main loop is running here, so all three calls are refused, and only the first prints a
  // line.
  for (int i = 0; i < 3; ++i) vrl::BD_FillRect(0, 0, 10, 10, 0xFF0000FF, 0, 0);
  EXPECT_EQ(NewLines().size(), 1u);
}

}  // namespace
}  // namespace vrltest
