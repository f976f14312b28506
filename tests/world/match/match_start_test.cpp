// Match start in each network role, map validation, restart and the map
// rotation list.
#include <algorithm>
#include <fstream>

#include "game/protocol/sounds.h"
#include "game/world/ports/net_port.h"
#include "tests/common/test_dir.h"
#include "tests/world/fixtures/motion_fixture.h"

namespace vrltest {
namespace {

using vrl::Tplayer;

// A walled field of 20 by 8 cells with four neutral spawn points, the P marks at columns 3 and 14
// of row 2 and at columns 6 and 14 of row 5.
const std::vector<std::string> kArena = {"####################", "#..................#", "#..P..........P....#",
                                         "#..................#", "#..................#", "#.....P.......P....#",
                                         "#..................#", "####################"};

int Occupied() {
  int n = 0;
  for (int s = 0; s < vrl::kMaxPlayers; ++s)
    if (vrl::Player(s)) ++n;
  return n;
}

// Cells are 32 wide and 16 high, and MapCells is indexed column first. The 8 added to y lets a row
// reach from 8 above its top edge to just under 8 below it, so y from 24 up to 40 gives row 2. A
// countdown of -1 marks the cell as a spawn point.
bool OnSpawnPoint(const Tplayer& p) {
  const int col = static_cast<int>(p.x) / 32, row = (static_cast<int>(p.y) + 8) / 16;
  return vrl::Grid().MapCells[col][row].countdown == -1;
}

TEST_F(MotionTest, LocalGameCreatesTwoPlayersOnSpawnPoints) {
  LoadRows(kArena);
  vrl::Vars().warmup = 10;
  vrl::StartGame();
  ASSERT_EQ(Occupied(), 2);
  const Tplayer* p1 = vrl::Player(0);
  const Tplayer* p2 = vrl::Player(1);
  EXPECT_EQ(p1->keyset, 1);
  EXPECT_EQ(p1->control, 0);
  EXPECT_EQ(p2->keyset, 2);
  EXPECT_EQ(p2->control, 1);
  EXPECT_EQ(p1->name, "player");
  EXPECT_EQ(p2->name, "player2");
  EXPECT_NE(p1->dxid, p2->dxid);
  EXPECT_TRUE(OnSpawnPoint(*p1));
  EXPECT_TRUE(OnSpawnPoint(*p2));
  EXPECT_EQ(p1->health, 125);
  EXPECT_EQ(p1->weapon, 1);
  EXPECT_EQ(vrl::MatchFlow().SecondStatusBar, 1);
  // The setting of 10 becomes a counter of 500, which is 50 counts for each unit set.
  EXPECT_EQ(vrl::Match().warmupleft, 500);
  EXPECT_EQ(vrl::MatchFlow().MapInfoTimer, 8);
  EXPECT_TRUE(MRec().sent_all.empty());
  ASSERT_FALSE(MRec().sounds.empty());
  EXPECT_EQ(MRec().sounds.back().id, vrl::SND_PREPARE);
}

TEST_F(MotionTest, NoplayerOneLeavesOnlyTheSecondPlayer) {
  LoadRows(kArena);
  vrl::Vars().noplayer = 1;
  vrl::StartGame();
  ASSERT_EQ(Occupied(), 1);
  // The second player moves up into slot 0 instead of leaving it empty, so he has to be recognised
  // by his keyset of 2, not by his slot.
  EXPECT_EQ(vrl::Player(0)->keyset, 2);
  EXPECT_EQ(vrl::MatchFlow().SecondStatusBar, 0);
}

TEST_F(MotionTest, ServerCreatesItsHostAndATestPlayerNoPeerCanBe) {
  LoadRows(kArena);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().gametype = 2;
  vrl::Vars().sv_testplayer2 = 1;
  // The hook has to be in place before StartGame, because the host player gets his ip during that
  // call.
  vrl::NetPort().HostAddressText = [] { return "10.0.0.5"; };
  vrl::StartGame();
  ASSERT_EQ(Occupied(), 2);
  EXPECT_EQ(vrl::Player(0)->ip, "10.0.0.5");
  // Team 2 means no team: the host starts unassigned with the team menu up, while the test player
  // is put on team 0 or 1 at once.
  EXPECT_EQ(vrl::Player(0)->team, 2);
  // The test player's address is one no datagram can come from.
  EXPECT_EQ(vrl::Player(1)->ip, "0.0.0.0");
  EXPECT_LE(vrl::Player(1)->team, 1);
  EXPECT_EQ(vrl::MatchFlow().SecondStatusBar, 1);
  EXPECT_EQ(vrl::ControlFrame().TeamMenuShown, 30);
  EXPECT_EQ(vrl::Vars().sv_teamdamage, 1);
}

// A new game tells a server's addresses and port (the network prints them),
// and only a server's.
TEST_F(MotionTest, OnlyAServersNewGameTellsItsAddressAndPort) {
  // Static, because a lambda without captures cannot reach an ordinary local variable.
  static int notices = 0;
  vrl::NetPort().ServerPortNotice = [] { ++notices; };
  for (const vrl::NetRole role : {vrl::NetRole::kLocal, vrl::NetRole::kServer, vrl::NetRole::kClient}) {
    // The plus promotes the byte to int, so a failure shows the role as a number and not as a
    // character.
    SCOPED_TRACE(+vrl::RoleByte(role));
    LoadRows(kArena);
    vrl::SetNetworkRole(role);
    // SetUp runs once for the whole test, so each round has to clear the count left by the round
    // before.
    notices = 0;
    vrl::StartGame();
    EXPECT_EQ(notices, role == vrl::NetRole::kServer ? 1 : 0);
  }
}

TEST_F(MotionTest, DedicatedServerHasNoPlayer) {
  LoadRows(kArena);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().sv_dedicated = 1;
  vrl::StartGame();
  EXPECT_EQ(Occupied(), 0);
}

// A client creates no player of its own; it sends one join request and leaves every slot empty.
TEST_F(MotionTest, ClientAsksToJoinAndHidesItems) {
  LoadRows({"##########", "#.P..H...#", "#........#", "##########"});
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::StartGame();
  EXPECT_EQ(Occupied(), 0);
  EXPECT_EQ(MRec().join_requests, 1);
  // The H item stands at column 5, row 1. A countdown of 2 with animphase 255 is its hidden state.
  EXPECT_EQ(vrl::Grid().MapCells[5][1].countdown, 2);
  EXPECT_EQ(vrl::Grid().MapCells[5][1].animphase, 255);
}

TEST_F(MotionTest, ValidateMapRefusals) {
  struct Case {
    std::vector<std::string> rows;
    uint8_t gametype;
    const char* line;
  };
  const Case cases[] = {
      {{"######", "#....#", "#....#", "######"}, 0, "Invalid map. Selected map doesn't have respawn points!"},
      // Team respawn points alone do not make a map: a neutral one is needed.
      {{"########", "#R.b.rB#", "#......#", "########"}, 3, "Invalid map. Selected map doesn't have respawn points!"},
      {{"######", "#.P..#", "#....#", "######"}, 3, "Invalid map. This is not correct Capture The Flag map"},
      {{"######", "#PO.O#", "#....#", "######"}, 7, "Invalid map. This is not correct Domination map"},
  };
  for (const auto& c : cases) {
    // The first two cases expect the same text, so a line left over from the first would let the
    // second pass without printing anything.
    vrl::ResetConsolePrint();
    MRec().quiet_lines.clear();
    MRec().games_ended = 0;
    LoadRows(c.rows);
    vrl::Vars().gametype = c.gametype;
    EXPECT_FALSE(vrl::ValidateMap()) << c.line;
    EXPECT_TRUE(WasPrinted(c.line)) << c.line;
    EXPECT_EQ(vrl::PrintState().message_box_title, "Invalid map");
    // A refusal does more than return false: it also ends the running game through the console,
    // exactly once.
    EXPECT_EQ(MRec().games_ended, 1) << c.line;
  }
  // Three domination points are accepted where the last refused case had two.
  LoadRows({"######", "#PO.O#", "#..O.#", "######"});
  vrl::Vars().gametype = 7;
  EXPECT_TRUE(vrl::ValidateMap());
}

TEST_F(MotionTest, TrixArenaMapsTurnLocalGamesIntoTrixArenaAndAreRefusedOnServers) {
  // The trick arena end object alone makes ValidateMap switch the game to type 5 with noplayer 2.
  // It therefore changes settings as well as checking them.
  LoadTestMap(TestMap({"######", "#.P..#", "#....#", "######"}).Object(vrl::SOBJ_AREA_TRICKARENA_END, 3, 2));
  EXPECT_TRUE(vrl::ValidateMap());
  EXPECT_EQ(vrl::Vars().gametype, 5);
  EXPECT_EQ(vrl::Vars().noplayer, 2);
  // The call above left type 5 behind, so the server check starts again from an ordinary game
  // type.
  vrl::Vars().gametype = 0;
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  EXPECT_FALSE(vrl::ValidateMap());
  EXPECT_EQ(vrl::PrintState().message_box_title, "Can't change map");
}

TEST_F(MotionTest, RestartRespawnsKeepsPlayersAndTellsClients) {
  LoadRows(kArena);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::StartGame();
  // The pointer is used again after the restart, which relies on RestartMap keeping the same
  // player object in its slot and only resetting its values.
  Tplayer* host = vrl::Player(0);
  host->frags = 7;
  host->kills = 3;
  host->health = 20;
  vrl::MatchFlow().MatchOver = 1;
  vrl::MatchFlow().GameSeconds = 90;
  // Drops what StartGame sent, so that the count below covers the restart alone.
  MRec().sent_all.clear();
  vrl::RestartMap();
  EXPECT_EQ(Occupied(), 1);
  EXPECT_EQ(host->frags, 0);
  EXPECT_EQ(host->kills, 0);
  EXPECT_EQ(host->health, 125);
  EXPECT_TRUE(OnSpawnPoint(*host));
  EXPECT_EQ(vrl::MatchFlow().MatchOver, 0);
  EXPECT_EQ(vrl::MatchFlow().GameSeconds, 0);
  EXPECT_EQ(vrl::MatchFlow().LeadState, 3);
  EXPECT_TRUE(WasPrinted("Map reborned (test map)"));
  ASSERT_EQ(MRec().sent_all.size(), 1u);
  const auto& m = MRec().sent_all[0];
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0], 0x1D);
  // The message names the spawn cell chosen last. With one player that is the host's own cell.
  EXPECT_EQ(m[1], vrl::Spawns().SpawnCellX);
  EXPECT_EQ(m[2], vrl::Spawns().SpawnCellY);
  // The id travels low byte first: 0x0105 would arrive as 05, 01. The shift binds tighter than the
  // or, so no brackets are needed.
  EXPECT_EQ(m[3] | m[4] << 8, host->dxid);
}

// The client restarts without respawning anyone, so the player stays where he was put.
TEST_F(MotionTest, RestartOnAClientDoesNotMovePlayers) {
  LoadRows(kArena);
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  Tplayer& p = AddPlayer(200, 50);
  vrl::RestartMap();
  EXPECT_EQ(p.x, 200);
  EXPECT_TRUE(MRec().sent_all.empty());
}

TEST_F(MotionTest, ResetMapStateBringsItemsBackAndFreesObjects) {
  LoadRows({"##########", "#.P..H.Q.#", "#..O.....#", "##########"});
  // Puts the H item into a taken state, waiting to return, and marks the point at column 3, row 2
  // as changed.
  vrl::Grid().MapCells[5][1].countdown = 300;
  vrl::Grid().MapCells[3][2].state = 1;
  vrl::TMonoSprite* o = vrl::FindFreeObject();
  o->dead = 0;
  vrl::ResetMapState();
  EXPECT_EQ(vrl::Grid().MapCells[5][1].countdown, 0);
  EXPECT_EQ(vrl::Grid().MapCells[3][2].state, 0);
  // The Q item does not come back at once like the H item. It gets a random wait in steps of 10,
  // from 1500 to 2990.
  const int quad = vrl::Grid().MapCells[7][1].countdown;
  EXPECT_GE(quad, 1500);
  EXPECT_LT(quad, 3000);
  EXPECT_EQ(quad % 10, 0);
  EXPECT_EQ(o->dead, vrl::kObjFree);
  // Rail arena: no items at all.
  vrl::Vars().gametype = 4;
  vrl::ResetMapState();
  EXPECT_EQ(vrl::Grid().MapCells[5][1].itemcell, 0);
}

class RotationTest : public MotionTest {
 protected:
  void SetUp() override {
    // The base SetUp resets the world, so the list directory is set after it.
    MotionTest::SetUp();
    vrl::MapSearch().BaseDir = dir_.Path();
  }
  void WriteList(const std::string& text, const std::string& name = "maplist.txt") {
    // The temporary stream closes at the end of the statement, so the file is complete before it
    // is read. Opening it also empties the file, so a second call replaces the list.
    std::ofstream(dir_ / name) << text;
  }
  // Picks show up as console commands: "map dm1" gives "dm1". The search is pinned to position 0,
  // so a line with "map " further in does not count.
  std::vector<std::string> MapLines() const {
    std::vector<std::string> out;
    for (const auto& l : MRec().quiet_lines)
      if (l.rfind("map ", 0) == 0) out.push_back(l.substr(4));
    return out;
  }
  TempDir dir_;
};

TEST_F(RotationTest, PicksLinesUntilTheListIsUsedUpThenRereadsIt) {
  WriteList("dm1\ndm2\r\n\ndm3\n");
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // A picked line leaves the list, so three picks give three different maps. Their order is
  // random, hence the sort before comparing.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(vrl::PickRandomMap());
  auto picked = MapLines();
  std::sort(picked.begin(), picked.end());
  EXPECT_EQ(picked, (std::vector<std::string>{"dm1", "dm2", "dm3"}));
  EXPECT_TRUE(WasPrinted("Reading maplist... \\basevrl\\maplist.txt"));
  // Only the empty line is left: nothing to pick, and no endless drawing.
  EXPECT_FALSE(vrl::PickRandomMap());
  // An empty list is what makes the next pick read the file again.
  vrl::MatchFlow().MapList.clear();
  EXPECT_TRUE(vrl::PickRandomMap());  // read again
}

// A list saved with a UTF-8 byte-order mark: its first map is picked by
// its name.
TEST_F(RotationTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  // The literal is split because a hex escape takes in every hex digit after it: joined, the d of
  // dm1 would become part of \xBF.
  WriteList(
      "\xEF\xBB\xBF"
      "dm1\r\n");
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  EXPECT_TRUE(vrl::PickRandomMap());
  EXPECT_EQ(MapLines(), std::vector<std::string>{"dm1"});
}

TEST_F(RotationTest, ListOfOnlyEmptyLinesEnds) {
  WriteList("\n\n\n\n");
  EXPECT_FALSE(vrl::PickRandomMap());
  EXPECT_TRUE(MapLines().empty());
}

TEST_F(RotationTest, OnlyTheFirst256LinesArePicked) {
  std::string text;
  for (int i = 1; i <= 300; ++i) text += "m" + std::to_string(i) + "\n";
  WriteList(text);
  for (int i = 0; i < 200; ++i) {
    // Clearing forces a fresh read, so each of the 200 picks draws from the whole list. If all 300
    // lines were in the draw with equal chance, staying within 256 every time would have a chance
    // of (256/300)^200, far below one in a billion.
    vrl::MatchFlow().MapList.clear();
    ASSERT_TRUE(vrl::PickRandomMap());
  }
  for (const auto& name : MapLines()) EXPECT_LE(std::stoi(name.substr(1)), 256) << name;
}

TEST_F(RotationTest, SlashAndRestartLinesEndThePick) {
  WriteList("/comment\n");
  EXPECT_FALSE(vrl::PickRandomMap());
  EXPECT_EQ(vrl::MatchFlow().MapList.size(), 1u);  // the line stays
  // The slash line is still held, and a list that is not empty would be used instead of the new
  // file.
  vrl::MatchFlow().MapList.clear();
  WriteList("restart\n");
  EXPECT_FALSE(vrl::PickRandomMap());
  // With sv_mapcycle at 0 even a good list gives no pick.
  vrl::Vars().sv_mapcycle = 0;
  vrl::MatchFlow().MapList.clear();
  WriteList("dm1\n");
  EXPECT_FALSE(vrl::PickRandomMap());
}

TEST_F(RotationTest, ListFileMustBeABareName) {
  std::ofstream(dir_ / "outside.txt") << "dm1\n";
  // A slash, a backslash or a double dot makes the name fail, and the console reports it as not
  // found with the name as given.
  for (const std::string name : {"../outside.txt", "/etc/passwd", "sub\\maplist.txt", ".."}) {
    vrl::Vars().sv_maplistfile = name;
    EXPECT_FALSE(vrl::LoadMapList()) << name;
    EXPECT_TRUE(WasPrinted("Reading maplist... \\basevrl\\" + name + " .. NOT FOUND")) << name;
  }
  vrl::Vars().sv_maplistfile = "missing.txt";
  EXPECT_FALSE(vrl::LoadMapList());
}

// Both directories hold a list with a different map, so the recorded command shows which one was
// read.
TEST_F(RotationTest, GameDirectoryListWins) {
  TempDir game;
  vrl::MapSearch().GameDir = game.Path();
  std::ofstream(game / "maplist.txt") << "g1\n";
  WriteList("b1\n");
  EXPECT_TRUE(vrl::PickRandomMap());
  EXPECT_EQ(MapLines(), std::vector<std::string>{"g1"});
}

TEST_F(MotionTest, MatchStartNoticeAndAutoJoinOnAServer) {
  LoadRows(kArena);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().gametype = 2;
  vrl::StartGame();
  Tplayer& remote = AddPlayer(100, 100);
  remote.remote = 1;
  MRec().sent_all.clear();
  vrl::BroadcastMatchStart();
  ASSERT_EQ(MRec().sent_all.size(), 1u);
  EXPECT_EQ(MRec().sent_all[0], (std::vector<uint8_t>{0x17, 0, 0}));
  // And the same once more later.
  EXPECT_EQ(MRec().rebroadcast, (std::vector<std::vector<uint8_t>>{{0x17, 0, 0}}));
  // The block of 25 is put on the remote player only; the host keeps 0.
  EXPECT_EQ(remote.pickupblock, 25);
  EXPECT_EQ(vrl::Player(0)->pickupblock, 0);
  vrl::AutoJoinTeam();
  // The host joins through his own console command, while clients are told by a message of one
  // byte.
  EXPECT_EQ(MRec().quiet_lines.back(), "join auto #auto");
  EXPECT_EQ(MRec().sent_all.back(), std::vector<uint8_t>{0x2A});
}

}  // namespace
}  // namespace vrltest
