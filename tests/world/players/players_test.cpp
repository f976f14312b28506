/*
 * Exercises the table of eight player slots through registration, removal and reuse, and checks
 * what depends on it: the bot plugin gate, team head counts and scores, and the handles by which
 * objects name their owner. A test builds a loose Tplayer, RegisterPlayer copies it into the
 * lowest free slot and returns that slot or -1, and later checks read the copy through
 * Player(slot). Console lines and plugin calls land in the recorder behind Rec(), so tests compare
 * that log as well as the state. Slot numbers in the checks follow from the order of earlier calls
 * in the same test.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/world/fixtures/world_fixture.h"

namespace {

using vrl::Player;
using vrl::PlayerHandle;
using vrl::RegisterPlayer;
using vrl::RemovePlayer;
using vrl::Tplayer;
using vrltest::Rec;

// Team 2 is the default because it counts for neither side, so tests that are not about teams
// leave both totals alone. demoping stays at 0 here, which lets a test tell the 9999 of a
// registered copy from the caller's object.
Tplayer MakePlayer(const std::string& name, uint16_t dxid, uint8_t team = 2, int32_t frags = 0) {
  Tplayer p{};
  p.objname = "player";
  p.name = name;
  p.dxid = dxid;
  p.team = team;
  p.frags = frags;
  p.health = 125;
  return p;
}

class PlayersTest : public vrltest::WorldTest {};

TEST_F(PlayersTest, NineRegistrationsFillEightSlotsInOrder) {
  for (int i = 0; i < 8; ++i) {
    Tplayer p = MakePlayer("^" + std::to_string(i) + "Bot" + std::to_string(i), static_cast<uint16_t>(100 + i));
    EXPECT_EQ(RegisterPlayer(p), i);
  }
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) {
    const Tplayer* p = Player(i);
    ASSERT_NE(p, nullptr) << i;
    EXPECT_EQ(p->dxid, 100 + i);
    EXPECT_EQ(p->demoping, 9999);
    EXPECT_EQ(p->name.View(), "^" + std::to_string(i) + "Bot" + std::to_string(i));  // kept with its codes
    // The printed line drops the colour code that the stored name keeps: "^3Bot3" is announced as
    // "#3 Bot3".
    expected.push_back("Player created: #" + std::to_string(i) + " Bot" + std::to_string(i));
  }
  EXPECT_EQ(Rec().window_lines, expected);

  // The ninth finds no slot: nothing changes and nothing is printed.
  Tplayer ninth = MakePlayer("Ninth", 999);
  EXPECT_EQ(RegisterPlayer(ninth), -1);
  EXPECT_EQ(Rec().window_lines, expected);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Player(i)->dxid, 100 + i);
  EXPECT_EQ(ninth.demoping, 0);               // the caller's object is untouched
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 0u);  // the line does not pass through ConsolePrint
  EXPECT_EQ(Player(8), nullptr);
  EXPECT_EQ(Player(-1), nullptr);
}

TEST_F(PlayersTest, RemovedSlotIsTakenByTheNextRegistration) {
  for (int i = 0; i < 8; ++i) RegisterPlayer(MakePlayer("P" + std::to_string(i), static_cast<uint16_t>(10 + i)));
  RemovePlayer(3);
  EXPECT_EQ(Player(3), nullptr);
  RemovePlayer(3);  // already empty: nothing
  // Drops the eight lines of the setup, so the comparison below sees just the line for the reused
  // slot.
  Rec().window_lines.clear();
  EXPECT_EQ(RegisterPlayer(MakePlayer("^4New", 77)), 3);
  ASSERT_NE(Player(3), nullptr);
  EXPECT_EQ(Player(3)->dxid, 77);
  EXPECT_EQ(Rec().window_lines, std::vector<std::string>{"Player created: #3 New"});
  EXPECT_EQ(RegisterPlayer(MakePlayer("Full", 78)), -1);

  // With 0 and 5 gone the lowest, 0, is taken first.
  RemovePlayer(5);
  // Slot 0 is freed after slot 5, so reuse in order of removal would hand out 5 first. Getting 0
  // and then 5 shows that the slot number decides.
  RemovePlayer(0);
  EXPECT_EQ(RegisterPlayer(MakePlayer("A", 1)), 0);
  EXPECT_EQ(RegisterPlayer(MakePlayer("B", 2)), 5);
}

TEST_F(PlayersTest, BotPluginGate) {
  struct Case {
    const char* what;
    bool loaded;
    uint8_t enabled, authorized, demo;
    uint16_t role;
    bool active;
  };
  // The gate opens when a library is loaded, bots are enabled, no demo is playing, and the role is
  // 0 or 1, or 2 with authorization. Each closed row fails one condition alone: the demo row, for
  // example, has everything else in order, even the authorization it does not need in role 0.
  const Case cases[] = {
      {"no library", false, 1, 0, 0, 0, false},  {"local game", true, 1, 0, 0, 0, true},
      {"server", true, 1, 0, 0, 1, true},        {"bots disabled", true, 0, 0, 0, 0, false},
      {"client", true, 1, 0, 0, 2, false},       {"authorized client", true, 1, 1, 0, 2, true},
      {"demo playing", true, 1, 1, 1, 0, false},
  };
  // Just its address matters, as a non-null handle. Being static, it stays valid after the test,
  // whose last row leaves the handle set.
  static int library;
  for (const auto& c : cases) {
    vrl::ResetMatchState();
    vrl::BotHost().BotDllHandle = c.loaded ? &library : nullptr;
    vrl::BotHost().BotsEnabled = c.enabled;
    vrl::BotHost().BotDllAuthorized = c.authorized;
    vrl::Match().DemoPlaying = c.demo;
    vrl::SetNetworkRole(static_cast<vrl::NetRole>(c.role));
    EXPECT_EQ(vrl::RoleByte(vrl::NetworkRole()), c.role) << c.what;
    EXPECT_EQ(vrl::BotDllActive(), c.active) << c.what;
  }
}

TEST_F(PlayersTest, PluginHearsOfRegistrationsOnlyWhileActive) {
  RegisterPlayer(MakePlayer("Before", 1));
  EXPECT_TRUE(Rec().bot_added_slots.empty());
  LoadBotPlugin();
  Tplayer bot = MakePlayer("Bot", 2);
  bot.control = 2;
  RegisterPlayer(bot);
  // "Before" took slot 0 while no plugin was loaded and is not reported later, so the list holds
  // slot 1 alone.
  ASSERT_EQ(Rec().bot_added_slots, std::vector<int>{1});  // the host reads the registered copy
  vrl::Match().DemoPlaying = 1;
  RegisterPlayer(MakePlayer("During demo", 3));
  EXPECT_EQ(Rec().bot_added_slots.size(), 1u);
}

TEST_F(PlayersTest, TeamCountsAndScores) {
  RegisterPlayer(MakePlayer("blue", 1, 0, 5));
  RegisterPlayer(MakePlayer("red", 2, 1, 7));
  RegisterPlayer(MakePlayer("red2", 3, 1, -2));
  RegisterPlayer(MakePlayer("none", 4, 2, 100));  // team 2 counts for neither
  RegisterPlayer(MakePlayer("blue2", 5, 0, 0));
  RemovePlayer(4);  // a removed blue player no longer counts
  EXPECT_EQ(vrl::CountRedPlayers(), 2);
  EXPECT_EQ(vrl::CountBluePlayers(), 1);
  // Red is 7 - 2 = 5, so negative frags lower the total. Blue is 5 from "blue" alone; "blue2" had
  // 0 frags, so its removal shows in the head count and not in the score.
  EXPECT_EQ(vrl::GetRedTeamScore(), 5);
  EXPECT_EQ(vrl::GetBlueTeamScore(), 5);

  vrl::Match().warmupleft = 1;  // warm-up: totals are 0, head counts are not
  EXPECT_EQ(vrl::GetRedTeamScore(), 0);
  EXPECT_EQ(vrl::GetBlueTeamScore(), 0);
  EXPECT_EQ(vrl::CountRedPlayers(), 2);
  vrl::Match().warmupleft = 0;
  EXPECT_EQ(vrl::GetRedTeamScore(), 5);
}

TEST_F(PlayersTest, TeamScoreWrapsAsSixteenBitSigned) {
  RegisterPlayer(MakePlayer("a", 1, 1, 30000));
  RegisterPlayer(MakePlayer("b", 2, 1, 30000));
  RegisterPlayer(MakePlayer("c", 3, 0, -40000));
  // The sum is cut to 16 bits: 30000 + 30000 = 60000 becomes -5536, though each player's frags fit
  // on their own. For blue a single value is already out of range, and -40000 becomes 25536.
  EXPECT_EQ(vrl::GetRedTeamScore(), static_cast<int16_t>(60000 - 65536));
  EXPECT_EQ(vrl::GetBlueTeamScore(), static_cast<int16_t>(-40000 + 65536));
}

TEST_F(PlayersTest, OwnerHandleAfterThePlayerLeaves) {
  const int a = RegisterPlayer(MakePlayer("a", 500));
  const int b = RegisterPlayer(MakePlayer("b", 600));
  const PlayerHandle ha = PlayerHandle::Of(Player(a));
  const PlayerHandle hb = PlayerHandle::Of(Player(b));
  EXPECT_EQ(ha.Get(), Player(a));
  EXPECT_EQ(hb.Get(), Player(b));

  // Two live objects with different owners: removing player a must clear the first and leave the
  // second.
  vrl::TMonoSprite* rocket = vrl::GameObject(0);
  rocket->objname = "rocket";
  rocket->dead = 0;
  rocket->owner = ha;
  vrl::TMonoSprite* other = vrl::GameObject(1);
  other->objname = "rocket";
  other->dead = 0;
  other->owner = hb;

  RemovePlayer(a);
  EXPECT_EQ(ha.Get(), nullptr);  // a handle kept elsewhere resolves to nothing
  EXPECT_TRUE(rocket->owner.IsNone());
  EXPECT_EQ(rocket->owner.Get(), nullptr);
  EXPECT_EQ(other->owner, hb);  // another player's objects keep their owner

  // A new player in the same slot, even with the same id, is not the owner.
  EXPECT_EQ(RegisterPlayer(MakePlayer("c", 500)), a);
  EXPECT_EQ(rocket->owner.Get(), nullptr);
  EXPECT_EQ(ha.Get(), nullptr);  // nor for a handle kept elsewhere
  // Slot and dxid both match the old handle here, so a handle has to carry something more that
  // tells two registrations apart. Comparing those two alone would give the old rocket to the
  // newcomer.
  EXPECT_NE(PlayerHandle::Of(Player(a)), ha);
  PlayerHandle other_id = hb;
  other_id.dxid = 601;
  EXPECT_EQ(other_id.Get(), nullptr);  // another id in the slot

  // This object is not an element of the slot table, so it has no slot number and no handle can
  // refer to it.
  Tplayer outside{};
  EXPECT_TRUE(PlayerHandle::Of(&outside).IsNone());
  EXPECT_TRUE(PlayerHandle::Of(nullptr).IsNone());
  EXPECT_EQ(vrl::PlayerSlot(&outside), -1);
  EXPECT_EQ(PlayerHandle{}.Get(), nullptr);
}

// A slot without a player is nowhere.
TEST_F(PlayersTest, AnEmptySlotHasNoLocationName) {
  EXPECT_EQ(vrl::GetLocationName(0), "");
  EXPECT_EQ(vrl::GetLocationName(vrl::kMaxPlayers - 1), "");
}

}  // namespace
