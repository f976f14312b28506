// The map and game commands run through the real console: map (with its
// refusals before anything is sent or loaded), give, kill, restart, ready,
// join, disconnect, nextmap, gametype and brickreplace.
#include "game/console/game_commands.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/file_paths.h"
#include "game/console/console_exec.h"
#include "game/console/console_reset.h"
#include "game/console/console_services.h"
#include "game/console/console_state.h"
#include "game/console/end_game.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/match_state.h"
#include "tests/common/test_dir.h"
#include "tests/world/fixtures/motion_fixture.h"

namespace vrltest {
namespace {

using vrl::Tplayer;

// Runs console command lines through the real executor and checks what they leave in the players,
// the match, the network role, the printed text and the recorded messages. The fixture resets the
// frame and console state, registers the commands and points the map search at a temporary
// directory. A test then writes or loads a map, starts a game, picks a network role, calls Run and
// reads the shared state back. That state is global, so tests that loop over cases put it back by
// hand before each pass. The later fixture for generated maps builds on this one and swaps the
// base directory.
class CommandTest : public MotionTest {
 protected:
  void SetUp() override {
    MotionTest::SetUp();
    vrl::ResetFrame();
    vrl::ResetConsole();
    vrl::RegisterConsoleCommands();
    // These hooks lead from the world code into the real console functions, so a line or a game
    // end that the world asks for takes the same path as in the program.
    vrl::WorldToConsole().Execute = vrl::ConsoleExecuteLine;
    vrl::WorldToConsole().ExecuteQuiet = vrl::ConsoleExecuteLineQuiet;
    vrl::WorldToConsole().EndGame = vrl::EndGameQuietly;
    vrl::WorldToConsole().RestartMatch = vrl::RestartMatchQuietly;
    vrl::ResetFrameState();
    // Set after ResetFrameState so that the reset cannot undo it. Tests start as if inside a game,
    // and those that need the menu set it to 1 themselves.
    vrl::Frame().InMenu = 0;
    vrl::MapSearch().BaseDir = dir_.Path();
    std::filesystem::create_directories(dir_ / "maps");
  }
  // Takes the layers down in the reverse order of SetUp, with the base fixture last.
  void TearDown() override {
    vrl::ResetConsole();
    vrl::ResetFrame();
    MotionTest::TearDown();
  }
  // Takes the name without its extension: "dm1" is written to maps/dm1.mapa, in the directory that
  // SetUp created.
  void WriteMap(const std::string& name, const TestMap& map) { map.WriteTo(dir_ / ("maps/" + name + ".mapa")); }
  static void Run(const std::string& line) { vrl::ConsoleExecuteLine(line); }

  TempDir dir_;
};

const std::vector<std::string> kDm = {"##########", "#.P....P.#", "#........#", "#...P....#", "##########"};
const std::vector<std::string> kDom = {"##########", "#.P.O..O.#", "#........#", "#...P.O..#", "##########"};
// One O fewer than kDom, so two points instead of three. It has no flags either, so the refusal
// test can use it for both the domination and the capture the flag cases.
const std::vector<std::string> kTwoPoints = {"##########", "#.P.O..O.#", "#........#", "#...P....#", "##########"};
const std::vector<std::string> kCtf = {"##########", "#.P.b..r.#", "#.R....B.#", "#...P....#", "##########"};

TEST_F(CommandTest, MapFromTheMenuStartsAHostedGame) {
  WriteMap("dm1", TestMap(kDm).Title("Deck One"));
  // Starting from the menu is what makes the command host a game. The same command inside a local
  // game keeps the local role, as the next test shows.
  vrl::Frame().InMenu = 1;
  Run("map dm1");
  EXPECT_EQ(vrl::MapInfo().MapTitle, "Deck One");
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kServer);
  ASSERT_NE(vrl::Player(0), nullptr);
  // A hosted game begins with one player, while StartGame in the local role also fills slot 1.
  EXPECT_EQ(vrl::Player(1), nullptr);
  // warmupleft counts frames at 50 to each unit of the warmup setting, so a setting of 10 would
  // give 500.
  EXPECT_EQ(vrl::Match().warmupleft, vrl::Vars().warmup * 50);
}

TEST_F(CommandTest, MapInAGameKeepsPlayersAndChangesTheType) {
  WriteMap("dm1", TestMap(kDm));
  WriteMap("dom1", TestMap(kDom).Title("Three Points"));
  LoadRows(kDm);
  vrl::StartGame();
  ASSERT_NE(vrl::Player(1), nullptr);
  // A score other than zero, so that the 0 checked below can only come from the map change.
  vrl::Player(0)->frags = 4;
  Run("map dom1 dom");
  EXPECT_EQ(vrl::Vars().gametype, 7);
  EXPECT_EQ(vrl::MapInfo().MapTitle, "Three Points");
  EXPECT_EQ(vrl::Player(0)->frags, 0);
  EXPECT_NE(vrl::Player(1), nullptr);
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);
  // In the local role there is nobody to tell, so the map change must not produce a message.
  EXPECT_TRUE(MRec().sent_all.empty());
}

TEST_F(CommandTest, ServerMapSendsChangeAndRestart) {
  WriteMap("dm1", TestMap(kDm));
  LoadRows(kDm);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::StartGame();
  // Starting a game as server may already have sent messages. Clearing them makes index 0 the
  // first message of the map command.
  MRec().sent_all.clear();
  Run("map dm1 tdm");
  ASSERT_GE(MRec().sent_all.size(), 2u);
  const auto& change = MRec().sent_all[0];
  ASSERT_EQ(change.size(), 37u);
  EXPECT_EQ(change[0], 0x27);
  // Byte 1 carries the new game type: the word tdm stands for 2.
  EXPECT_EQ(change[1], 2);
  // The file name is stored with its length in front: byte 6 holds 8, and the eight characters
  // fill bytes 7 to 14, so the range below ends at 15.
  EXPECT_EQ(change[6], 8);  // "dm1.mapa"
  EXPECT_EQ(std::string(change.begin() + 7, change.begin() + 15), "dm1.mapa");
  // The restart has to follow the change message, so that a client hears of the new map before it
  // is told to begin again.
  EXPECT_EQ(MRec().sent_all[1], (std::vector<uint8_t>{0x19, 1}));
}

TEST_F(CommandTest, RefusalsComeBeforeAnythingIsSentOrLoaded) {
  struct Case {
    const char* line;
    std::vector<std::string> rows;
    const char* box_title;
    const char* box_line2;
  };
  const Case cases[] = {
      {"map two dom", kTwoPoints, "Can't change map (two)", "Domination map"},
      {"map two ctf", kTwoPoints, "Invalid map", "Capture The Flag map"},
      {"map empty", {"######", "#....#", "#....#", "######"}, "Invalid map", "respawn points!"},
  };
  for (const auto& c : cases) {
    // The running map gets a name of its own, so the check for "current" below shows whether the
    // refused map replaced it.
    LoadRows(kDm, "current.mapa");
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::Vars().gametype = 0;
    // The previous pass ended its game and left its type and messages behind. Each case needs a
    // fresh running game, or the checks would read old results.
    vrl::ResetPlayers();
    vrl::StartGame();
    WriteMap("two", TestMap(c.rows));
    // Both names get the rows of the case, so whichever one the command line asks for has the
    // right content.
    WriteMap("empty", TestMap(c.rows));
    MRec().sent_all.clear();
    vrl::PrintState().message_box_title.clear();
    Run(c.line);
    EXPECT_EQ(vrl::PrintState().message_box_title, c.box_title) << c.line;
    EXPECT_EQ(vrl::PrintState().message_box_line2, c.box_line2) << c.line;
    // No message may leave before the map has passed its checks, or clients would switch to a map
    // that the server then refuses.
    EXPECT_TRUE(MRec().sent_all.empty()) << c.line;
    EXPECT_EQ(vrl::MapInfo().MapFileName, "current") << c.line;
    EXPECT_EQ(vrl::Vars().gametype, 0) << c.line;
    // The refused map cannot start a game: the one that ran is ended.
    EXPECT_EQ(vrl::Player(0), nullptr) << c.line;
  }
}

TEST_F(CommandTest, MapCommandMessages) {
  WriteMap("dm1", TestMap(kDm));
  vrl::ResetConsolePrint();
  Run("map");
  EXPECT_TRUE(WasPrinted("usage: map mapname <gametype>"));
  Run("map nosuch");
  EXPECT_TRUE(WasPrinted("Could not find map nosuch.mapa"));
  Run("map ../dm1");
  EXPECT_TRUE(WasPrinted("Could not find map ../dm1.mapa"));
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  Run("map dm1");
  EXPECT_TRUE(WasPrinted("server side command."));
  // The role goes back to local first, so that the next refusal comes from the demo check and not
  // from the client check.
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  vrl::Match().DemoPlaying = 1;
  Run("map dm1");
  EXPECT_TRUE(WasPrinted("Not able in demo."));
  vrl::Match().DemoPlaying = 0;
  // An unknown type word: help lines, the type is kept.
  LoadRows(kDm);
  vrl::StartGame();
  Run("map dm1 foo");
  EXPECT_TRUE(WasPrinted("^5Changing gametype usage:"));
  EXPECT_TRUE(WasPrinted("^5TeamPlay, Capture The Flag, Domination gametypes available only in multiplayer"));
  // The unknown word must not reach the setting as -1. The type stays at the 0 it had before.
  EXPECT_EQ(vrl::Vars().gametype, 0);
}

TEST_F(CommandTest, GameTypeWords) {
  EXPECT_EQ(vrl::GameTypeFromWord("ffa"), 0);
  EXPECT_EQ(vrl::GameTypeFromWord("1v1"), 0);
  EXPECT_EQ(vrl::GameTypeFromWord("tdm"), 2);
  EXPECT_EQ(vrl::GameTypeFromWord("flag"), 3);
  // A digit is a word of its own and not the value of the type: "4" gives 7, while the value 4
  // belongs to "instagib".
  EXPECT_EQ(vrl::GameTypeFromWord("4"), 7);
  EXPECT_EQ(vrl::GameTypeFromWord("instagib"), 4);
  EXPECT_EQ(vrl::GameTypeFromWord("train"), 6);
  // -1 is the answer for a word that names no type, and the empty word counts as one of those.
  EXPECT_EQ(vrl::GameTypeFromWord(""), -1);
  EXPECT_EQ(vrl::GameTypeFromWord("zevev"), -1);
  // Type 5 has a name for printing although "zevev" is not accepted as a word above, so the two
  // directions do not mirror each other.
  vrl::Vars().gametype = 5;
  vrl::ResetConsolePrint();
  Run("gametype");
  EXPECT_TRUE(WasPrinted("Gametype is ^3Rare Zevev"));
}

TEST_F(CommandTest, GiveAndKillInALocalGame) {
  LoadRows(kDm);
  vrl::StartGame();
  // StartGame has already filled slots 0 and 1. This extra player shows that give reaches further
  // than the player who typed the command.
  Tplayer& bot = AddPlayer(100, 40);
  Run("give quad");
  EXPECT_EQ(vrl::Player(0)->quad, 30);
  EXPECT_EQ(bot.quad, 30);
  Run("give all");
  EXPECT_EQ(vrl::Player(1)->has_bfg, 1);
  EXPECT_EQ(vrl::Player(1)->ammo[5], 200);
  EXPECT_EQ(vrl::Player(1)->health, 200);
  // Warm-up: no frag lost.
  vrl::Player(0)->frags = 3;
  Run("kill");
  EXPECT_EQ(vrl::Player(0)->health, 0);
  EXPECT_EQ(vrl::Player(0)->frags, 3);
  // With the warm-up over, killing oneself costs a frag: player 1 goes from 0 to -1.
  vrl::Match().warmupleft = 0;
  Run("p2kill");
  EXPECT_EQ(vrl::Player(1)->health, 0);
  EXPECT_EQ(vrl::Player(1)->frags, -1);
  // In a network game the words do nothing.
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // The earlier kill left the health at 0, so it is raised again. Otherwise a kill that wrongly
  // worked here would go unnoticed.
  vrl::Player(0)->health = 100;
  Run("kill");
  Run("give haste");
  EXPECT_EQ(vrl::Player(0)->health, 100);
  EXPECT_EQ(vrl::Player(0)->haste, 0);
}

TEST_F(CommandTest, RestartAndReady) {
  LoadRows(kDm);
  vrl::ResetConsolePrint();
  // No game has been started yet: a loaded map alone is not enough for restart.
  Run("restart");
  EXPECT_TRUE(WasPrinted("cannot execute command. no server."));
  vrl::StartGame();
  vrl::Player(0)->frags = 5;
  // The score and the countdown are moved away from their starting values, so that the restart has
  // something visible to put back.
  vrl::Match().warmupleft = 0;
  Run("restart");
  EXPECT_EQ(vrl::Player(0)->frags, 0);
  EXPECT_EQ(vrl::Match().warmupleft, vrl::Vars().warmup * 50);
  EXPECT_TRUE(WasPrinted("Map reborned (test map)"));
  MRec().recording = true;
  Run("ready");
  // ready cuts the countdown to 250 frames, which is 5 times 50.
  EXPECT_EQ(vrl::Match().warmupleft, 250);
  ASSERT_FALSE(MRec().demo.empty());
  EXPECT_EQ(MRec().demo.back().first, 25);
  // The demo record holds the new countdown in two bytes, low byte first: 250 + 0 * 256 = 250.
  EXPECT_EQ(MRec().demo.back().second, (std::vector<uint8_t>{250, 0}));
  // A countdown already below 250 is left alone, so ready never makes the wait longer: 100 stays
  // 100.
  vrl::Match().warmupleft = 100;
  Run("ready");
  EXPECT_EQ(vrl::Match().warmupleft, 100);
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  Run("restart");
  EXPECT_TRUE(WasPrinted("server side command."));
}

TEST_F(CommandTest, JoinChoosesATeam) {
  LoadRows(kCtf);
  vrl::Vars().gametype = 2;
  vrl::StartGame();
  vrl::ResetConsolePrint();
  Run("join red");
  EXPECT_EQ(vrl::Player(0)->team, 1);
  EXPECT_TRUE(WasPrinted("player ^7^njoined ^1RED ^7team"));
  // The short form "blu" is accepted as well. It gives team 0, where red gives team 1.
  Run("join blu");
  EXPECT_EQ(vrl::Player(0)->team, 0);
  // An unknown colour leaves the player in the team he already has.
  Run("join green");
  EXPECT_EQ(vrl::Player(0)->team, 0);
  // Server after the warm-up: only the automatic join.
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // 100 frames are two seconds, so the countdown is still running. The choice closes before it
  // reaches zero, not at zero.
  vrl::Match().warmupleft = 100;
  Run("join red");
  EXPECT_TRUE(WasPrinted("can join at the warmup only"));
  EXPECT_EQ(vrl::Player(0)->team, 0);
  // The #auto mark gets the join past the countdown check, with the same 100 frames left that
  // refused it a moment ago.
  vrl::ConsoleExecuteQuiet("join red #auto");
  EXPECT_EQ(vrl::Player(0)->team, 1);
  ASSERT_FALSE(MRec().sent_all.empty());
  // The server announces the accepted join, and the first byte tells the kind of message.
  EXPECT_EQ(MRec().sent_all.back()[0], 0x32);
  vrl::Vars().gametype = 0;
  Run("join red");
  EXPECT_TRUE(WasPrinted("This command for teamgame only."));
}

// A client's team choice closes with its server's countdown: from five
// seconds down, and in the match (countdown 0), only the automatic join.
TEST_F(CommandTest, AClientJoinsATeamWhileItsServersCountdownShowsFiveOrMore) {
  LoadRows(kCtf);
  vrl::Vars().gametype = 2;
  vrl::StartGame();
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  // Static, so that the lambda below can read it without a capture and the value outlives this
  // test if the hook is called later.
  static int32_t countdown = 0;
  vrl::NetPort().ServerCountdown = [] { return countdown; };
  const struct {
    int32_t countdown;
    const char* line;
    bool joins;
  } cases[] = {
      {500, "join red", true},  // after a restart: the warm-up's frames
      {5, "join red", true},   {4, "join red", false},      {1, "join red", false},
      {0, "join red", false},  {0, "join red #auto", true}, {3, "join red #auto", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.countdown) + " " + c.line);
    countdown = c.countdown;
    // Team 2 is neither blue (0) nor red (1), so both an accepted join and a refused one can be
    // told from the starting value.
    vrl::Player(0)->team = 2;
    MRec().sent_host.clear();
    vrl::ResetConsolePrint();
    Run(c.line);
    EXPECT_EQ(vrl::Player(0)->team, c.joins ? 1 : 2);
    EXPECT_EQ(WasPrinted("can join at the warmup only"), !c.joins);
    // An accepted join sends exactly one message to the host and a refused one sends none, so the
    // server never sees a choice that the client turned down.
    EXPECT_EQ(MRec().sent_host.size(), c.joins ? 1u : 0u);
  }
  // The client's own warm-up frames do not decide.
  countdown = 0;
  // 1500 frames would be 30 seconds of warm-up, enough for a join if the client went by its own
  // counter. The server's 0 has to win.
  vrl::Match().warmupleft = 1500;
  vrl::Player(0)->team = 2;
  Run("join red");
  EXPECT_EQ(vrl::Player(0)->team, 2);
}

TEST_F(CommandTest, DisconnectEndsTheGame) {
  LoadRows(kDm);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::StartGame();
  vrl::Grid().MapCells[2][1].countdown = 40;
  static int menus;
  // A static keeps its value when the test is run again in the same process, so the count is set
  // back here.
  menus = 0;
  vrl::ConsoleToMenu().ReturnToMenu = [] { ++menus; };
  // Another word for leaving. It must empty the slots, return to the local role and open the menu
  // exactly once.
  Run("leavearena");
  EXPECT_EQ(menus, 1);
  EXPECT_EQ(vrl::Player(0), nullptr);
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);
  EXPECT_EQ(vrl::MatchFlow().MatchOver, 0);
}

// The plug-in hears that every player is gone while the slots still hold
// them, and only while it may run; its patches end with the game.
TEST_F(CommandTest, DisconnectTellsThePluginAndClearsItsPatches) {
  static int players_when_told;
  for (const bool active : {true, false}) {
    LoadRows(kDm);
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::StartGame();
    // -1 means the plug-in was not told. The hook starts its count from 0, so a 0 would mean it
    // was told too late, with the slots already empty.
    players_when_told = -1;
    vrl::BotPort().RemoveAllPlayers = [] {
      players_when_told = 0;
      for (int slot = 0; slot < vrl::kMaxPlayers; ++slot) players_when_told += vrl::Player(slot) != nullptr;
    };
    static int fake_library;
    // A handle that is not null makes the plug-in count as active. The address of a static
    // variable gives one without loading a library.
    vrl::BotHost().BotDllHandle = active ? &fake_library : nullptr;
    vrl::BotHost().BotPatchUsed = 1;
    vrl::ControlFrame().BotNoRespawnTimer = 1;
    Run("disconnect");
    if (active) EXPECT_GT(players_when_told, 0);
    else EXPECT_EQ(players_when_told, -1) << "not told while the plug-in may not run";
    // The patches must be gone in both passes, including the one where the plug-in is not told.
    EXPECT_EQ(vrl::BotHost().BotPatchUsed, 0);
    EXPECT_EQ(vrl::ControlFrame().BotNoRespawnTimer, 0);
    // Cleared at the end of the pass so that no later code takes the fake handle for a loaded
    // library.
    vrl::BotHost().BotDllHandle = nullptr;
  }
}

TEST_F(CommandTest, NextMapAndBrickReplace) {
  vrl::ResetConsolePrint();
  Run("nextmap");
  EXPECT_TRUE(WasPrinted("Serverside command"));
  Run("brickreplace");
  EXPECT_TRUE(WasPrinted("usage: brickreplace <bricknumber>"));
  // 53 lies just below the lowest allowed code, 54. Text that is no number gets a different
  // message, checked next.
  Run("brickreplace 53");
  EXPECT_TRUE(WasPrinted("Out of range. Possible value \"54-254\""));
  Run("brickreplace abc");
  EXPECT_TRUE(WasPrinted("Invalid value. Possible value \"54-254\""));
  Run("brickreplace 60");
  EXPECT_EQ(vrl::MatchFlow().BrickReplaceCode, 60);
  // 0 lies outside 54 to 254 but is accepted, because it switches the replacement off.
  Run("brickreplace 0");
  EXPECT_TRUE(WasPrinted("brickreplace disabled."));
  EXPECT_EQ(vrl::MatchFlow().BrickReplaceCode, 0);
}

}  // namespace
}  // namespace vrltest

namespace vrltest {
namespace {

// The maps of the generated base directory, each started from the menu in
// the game types it suits and refused in the others before anything starts.
class GeneratedMapsTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    base_ = std::string(VRL_BINARY_DIR) + "/basevrl";
    // A skip in SetUp also keeps the test body from running, so the tests below can rely on the
    // maps being there.
    if (!std::filesystem::exists(base_ + "/maps/dm1.mapa")) GTEST_SKIP() << "no generated base directory";
    // Has to come after CommandTest::SetUp, which points the search at its temporary directory.
    vrl::MapSearch().BaseDir = base_;
  }
  std::string base_;
};

TEST_F(GeneratedMapsTest, EachMapStartsInTheTypesItSuits) {
  struct Case {
    const char* map;
    const char* type;
    bool starts;
  };
  const Case cases[] = {
      {"dm1", "dm", true},     {"dm1", "tdm", true},   {"dm1", "rail", true},  {"dm1", "prac", true},
      {"dm1", "ctf", false},   {"dm1", "dom", false},  {"dm2", "dm", true},    {"dm2", "dom", false},
      {"dom1", "dom", true},   {"dom1", "dm", true},   {"dom1", "ctf", false}, {"rail1", "rail", true},
      {"rail1", "dom", false}, {"trix1", "dm", false},  // a hosted game cannot use a trick arena map
  };
  for (const auto& c : cases) {
    const std::string line = std::string("map ") + c.map + " " + c.type;
    vrl::ResetPlayers();
    // Without this a refused case would still show the map of the case before it, and the check
    // for an empty file name would fail.
    vrl::ResetLoadedMap();
    vrl::SetNetworkRole(vrl::NetRole::kLocal);
    vrl::Vars().gametype = 0;
    vrl::PrintState().message_box_title.clear();
    vrl::Frame().InMenu = 1;
    Run(line);
    if (c.starts) {
      EXPECT_EQ(vrl::MapInfo().MapFileName, c.map) << line;
      EXPECT_EQ(vrl::Vars().gametype, vrl::GameTypeFromWord(c.type)) << line;
      ASSERT_NE(vrl::Player(0), nullptr) << line;
      EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kServer) << line;
      // Turns the player's position into a grid cell, with cells 32 wide and 16 high. For example
      // x = 300 and y = 200 give column 300 / 32 = 9 and row (200 + 8) / 16 = 13. A countdown of
      // -1 marks a respawn point.
      EXPECT_EQ(vrl::Grid()
                    .MapCells[static_cast<int>(vrl::Player(0)->x) / 32][(static_cast<int>(vrl::Player(0)->y) + 8) / 16]
                    .countdown,
                -1)
          << line << ": on a respawn point";
    } else {
      EXPECT_FALSE(vrl::PrintState().message_box_title.empty()) << line;
      // A refusal from the menu leaves no player and no loaded map behind, so no half-started game
      // remains.
      EXPECT_EQ(vrl::Player(0), nullptr) << line;
      EXPECT_EQ(vrl::MapInfo().MapFileName, "") << line;
    }
  }
}

TEST_F(GeneratedMapsTest, TrickArenaMapInALocalGameBecomesTrixArena) {
  vrl::Frame().InMenu = 0;
  // Loaded directly and not through the command, so that a local game with two players is already
  // running when the trick map is asked for.
  ASSERT_TRUE(vrl::LoadMap(base_ + "/maps/dm1.mapa"));
  vrl::StartGame();
  ASSERT_NE(vrl::Player(1), nullptr);
  // With the same game type the map rules are not run again: the type stays.
  Run("map trix1");
  EXPECT_EQ(vrl::MapInfo().MapFileName, "trix1");
  EXPECT_EQ(vrl::Vars().gametype, 0);
  // A new type word runs them, and the trick arena takes over.
  Run("map trix1 rail");
  // The word asked for rail, but the map's own rules have the last say and set type 5. The role
  // stays local, since only the menu path hosts a game.
  EXPECT_EQ(vrl::Vars().gametype, 5);
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);
}

}  // namespace
}  // namespace vrltest

namespace vrltest {
namespace {

TEST_F(CommandTest, Bar2AssignDuringDemoPlayback) {
  vrl::ResetConsolePrint();
  Run("bar2assign 1");
  EXPECT_TRUE(WasPrinted("Use this command in the demo."));
  vrl::Match().DemoPlaying = 1;
  // No game was started, so the two added players take slots 0 and 1, the ids that the commands
  // below use.
  AddPlayer(100, 100);
  Tplayer& other = AddPlayer(200, 100);
  other.name = "Zed";
  // The main status bar follows player 0, which is why assigning player 0 to the second bar is
  // refused further down.
  vrl::MatchFlow().FollowedPlayer = 0;
  Run("bar2assign");
  EXPECT_TRUE(WasPrinted("Usage: bar2assign <playerid>"));
  Run("bar2assign abc");
  EXPECT_TRUE(WasPrinted("Invalid value abc"));
  Run("bar2assign 5");
  EXPECT_TRUE(WasPrinted("no such player with playerid=5"));
  Run("bar2assign 0");
  EXPECT_TRUE(WasPrinted("cannot assign. another statusbar uses this player."));
  // Hidden first, so that the check at the end shows that a successful assignment also switches
  // the bar on.
  vrl::MatchFlow().StatusBar2Shown = 0;
  Run("bar2assign 1");
  EXPECT_TRUE(WasPrinted("statusbar2 assigned to Zed"));
  EXPECT_EQ(vrl::MatchFlow().StatusBar2Player, 1);
  EXPECT_EQ(vrl::MatchFlow().StatusBar2Shown, 1);
}

TEST_F(CommandTest, SaveLogStaysInTheBaseDirectory) {
  vrl::ResetConsolePrint();
  Run("savelog");
  EXPECT_TRUE(WasPrinted("usage: savelog filename.ext"));
  Run("savelog mylog.txt");
  EXPECT_TRUE(WasPrinted("log saved to mylog.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "mylog.txt"));
  // The file is created even when there is nothing to store. The usage line printed just before is
  // not in it.
  EXPECT_EQ(std::filesystem::file_size(dir_ / "mylog.txt"), 0u);
  Run("savelog ../escaped.txt");
  // Looks in the parent of the temporary directory, which is where the ".." in the name would
  // lead.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(dir_.Path()).parent_path() / "escaped.txt"));
  EXPECT_FALSE(WasPrinted("log saved to ../escaped.txt"));
}

// A savelog that cannot write its file says so and why, never that the
// log was saved, and what stood at the name stays as it was.
TEST_F(CommandTest, ASaveLogThatCannotWriteSaysWhyAndKeepsTheFile) {
  // File systems commonly allow 255 bytes for a name. 253 fits, but leaves just two for anything
  // added to it.
  const std::string long_name(253, 'n');  // an existing file with no room beside it for a temporary's name
  const struct Case {
    std::string name;
    int error;
  } cases[] = {
      {"folder", EISDIR},
      {"nosuchdir/x.txt", ENOENT},
      {long_name, ENAMETOOLONG},
  };
  std::filesystem::create_directories(dir_ / "folder");
  // A file inside the directory makes it visible if the failed save had replaced or emptied the
  // directory.
  ASSERT_TRUE(vrl::WriteWholeFile(dir_ / "folder/inside.txt", "kept"));
  std::ofstream(dir_ / long_name) << "precious";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::ResetConsolePrint();
    Run("savelog " + c.name);
    // The reason is built with strerror, so the expected text follows the wording of the platform
    // the test runs on.
    EXPECT_TRUE(WasPrinted("^1Could not write " + c.name + ": " + std::strerror(c.error) + "."));
    EXPECT_FALSE(WasPrinted("log saved to " + c.name));
  }
  std::string back;
  ASSERT_TRUE(vrl::ReadWholeFile(dir_ / "folder/inside.txt", back));
  EXPECT_EQ(back, "kept");
  ASSERT_TRUE(vrl::ReadWholeFile(dir_ / long_name, back));
  EXPECT_EQ(back, "precious");
}

TEST_F(CommandTest, LoadBrickPaletteMessages) {
  vrl::ResetConsolePrint();
  Run("loadbrickpallette");
  EXPECT_TRUE(WasPrinted("Usage: \"loadbrickpallette brkpal.bmp\" OR \"loadbrickpallette brkpal.bmp $FF00FF\"."));
  EXPECT_TRUE(WasPrinted("$FF00FF is hexadecimal color. File must located at \\custom\\brkpal.bmp"));
  vrl::Frame().InMenu = 1;
  Run("loadbrickpallette pal.bmp");
  EXPECT_TRUE(WasPrinted("No map loaded."));
  // Back in the game, so that the next line gets past the menu refusal and fails on the missing
  // file instead.
  vrl::Frame().InMenu = 0;
  Run("loadbrickpallette missing.bmp $FF00FF");
  EXPECT_TRUE(WasPrinted("failed."));
  // A failed load must not leave the palette switched on.
  EXPECT_EQ(vrl::MapInfo().CustomPalette, 0);
}

}  // namespace
}  // namespace vrltest
