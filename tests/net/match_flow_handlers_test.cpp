// A client following its server through a match: the countdown and the
// match clock, the start and the end (each once), restarts and map
// changes, the automatic team choice, statistics, time warnings and a
// trick arena finish; and none of it from anyone but the server.
#include "game/net/match_flow_handlers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/frame/match_flow.h"
#include "game/net/final_statistics.h"
#include "game/net/match_settings.h"
#include "game/net/net_services.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/bot_port.h"
#include "game/world/state/game_vars.h"
#include "tests/common/test_dir.h"
#include "tests/net/game_event_fixture.h"
#include "tests/world/map/map_builder.h"

namespace vrltest {
namespace {

using vrl::ClientWarmup;
using vrl::Match;
using vrl::MatchFlow;

class MatchFlowHandlers : public GameEventTest {
 protected:
  void SetUp() override {
    GameEventTest::SetUp();
    vrl::RegisterMatchFlowHandlers();
    vrl::NetPort().ServerCountdown = &vrl::WarmupCountdownValue;
    vrl::NetPort().EndNetwork = &vrl::EndNetwork;
    vrl::WorldToFrame().ShowOvertimeBanner = &vrl::ShowOvertimeBanner;
    Client();
  }
};

TEST_F(MatchFlowHandlers, CountdownStepsSetTheWarmupOrTheMatchEndTime) {
  const struct {
    uint8_t on;
    uint16_t value;
    int32_t countdown;    // WarmupCountdown after it
    uint16_t end_second;  // MatchEndSeconds after it (starts at 5)
    std::vector<int> sounds;
  } cases[] = {
      {1, 0, 1, 5, {vrl::SND_ONE}},  // 0 counts as the last second
      {1, 1, 1, 5, {vrl::SND_ONE}}, {1, 2, 2, 5, {vrl::SND_TWO}}, {1, 3, 3, 5, {vrl::SND_THREE}}, {1, 4, 4, 5, {}},
      {1, 65535, 65535, 5, {}},     {0, 754, 0, 754, {}},  // shown as 12:34
      {2, 30, 0, 30, {}},                                  // any other byte is the match clock too
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.on) + "/" + std::to_string(c.value));
    ClientWarmup().WarmupCountdown = 9;
    vrl::MatchEnd().MatchEndSeconds = 5;
    MatchFlow().ServerClock = 5;
    MatchFlow().GameSeconds = 40;
    sounds().clear();
    records().clear();
    EXPECT_EQ(Receive(Encode(vrl::CountdownMsg{.on = c.on, .value = c.value})), Lines{});
    EXPECT_EQ(ClientWarmup().WarmupCountdown, c.countdown);
    EXPECT_EQ(vrl::ServerCountdown(), c.countdown);
    EXPECT_EQ(vrl::MatchEnd().MatchEndSeconds, c.end_second);
    // The match clock is the server's clock that the client shows; its
    // own clock is left alone.
    EXPECT_EQ(MatchFlow().ServerClock, c.end_second);
    EXPECT_EQ(MatchFlow().GameSeconds, 40);
    EXPECT_EQ(sounds(), c.sounds);
    ASSERT_EQ(records().size(), 1u);
    EXPECT_EQ(records()[0],
              (Bytes{vrl::DDEMO_COUNTDOWN, static_cast<uint8_t>(c.value), static_cast<uint8_t>(c.value >> 8), c.on}));
  }
}

// A joiner takes the server's clock with the game time; the clock seconds
// that follow move it on, and leaving the game forgets it, so the next
// game does not start from it.
TEST_F(MatchFlowHandlers, TheServersClockIsKeptFromTheJoinUntilTheGameEnds) {
  vrl::RegisterMatchSettingsHandlers();
  MatchFlow().ServerClock = 0;
  MatchFlow().GameSeconds = 1234;  // a clock that ran on since the last game
  Receive(Encode(vrl::GameTimeMsg{.frames = 7, .seconds = 300, .warmup_left = 0}));
  EXPECT_EQ(MatchFlow().ServerClock, 300);
  Receive(Encode(vrl::CountdownMsg{.on = 0, .value = 301}));
  EXPECT_EQ(MatchFlow().ServerClock, 301);
  Receive(Encode(vrl::CountdownMsg{.on = 1, .value = 3}));  // a warm-up second leaves it
  EXPECT_EQ(MatchFlow().ServerClock, 301);
  // Only from the server.
  Receive(Encode(vrl::CountdownMsg{.on = 0, .value = 999}), "10.0.0.66", 29991);
  EXPECT_EQ(MatchFlow().ServerClock, 301);
  vrl::EndNetwork();
  EXPECT_EQ(MatchFlow().ServerClock, 0);
}

TEST_F(MatchFlowHandlers, OnlyAClientTakesTheFlowAndOnlyFromItsServer) {
  const struct {
    const char* what;
    vrl::NetRole role;
    const char* address;
    uint16_t port;
  } cases[] = {
      {"a third address", vrl::NetRole::kClient, "10.0.0.66", kServerPort},
      {"the server's address on another port", vrl::NetRole::kClient, "10.0.0.9", 4000},
      {"a server", vrl::NetRole::kServer, "10.0.0.9", kServerPort},
      {"a local game", vrl::NetRole::kLocal, "10.0.0.9", kServerPort},
  };
  const Bytes messages[] = {
      Encode(vrl::CountdownMsg{.on = 1, .value = 2}),
      Encode(vrl::MatchStateMsg{.reason = 0, .mode = 0}),
      Encode(vrl::MatchStateMsg{.reason = vrl::END_FRAGLIMIT, .mode = 1}),
      Encode(vrl::MapRestartMsg{.warmup = 1}),
      Encode(vrl::TimeWarningMsg{.warning = 2}),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::SetNetworkRole(c.role);
    AddPlayer("anyone", 7, 2, c.address, c.port);  // a known sender
    Match().warmupleft = 500;
    ClientWarmup().WarmupCountdown = 9;
    for (const Bytes& m : messages) EXPECT_EQ(Receive(m, c.address, c.port), Lines{});
    EXPECT_EQ(ClientWarmup().WarmupCountdown, 9);
    EXPECT_EQ(Match().warmupleft, 500);
    EXPECT_EQ(MatchFlow().MatchOver, 0);
    EXPECT_EQ(MatchFlow().SuddenDeath, 0);
    EXPECT_EQ(sounds(), std::vector<int>{});
    vrl::ResetPlayers();
  }
}

TEST_F(MatchFlowHandlers, TheMatchStartsOnceWithEveryPlayerFresh) {
  vrl::Tplayer* own = AddPlayer("me", 3);
  vrl::Tplayer* other = AddPlayer("you", 4, 2, kServerIp, kServerPort);
  for (vrl::Tplayer* p : {own, other}) {
    p->frags = 7;
    p->health = 30;
    p->armor = 80;
    p->weapon = 4;
    p->dead = 1;
    p->aim = 40;
    p->kills = 3;
    p->mg_shots = 9;
  }
  Match().warmupleft = 500;
  ClientWarmup().WarmupCountdown = 1;
  MatchFlow().ServerClock = 40;  // the clock of the warm-up, or of the match before
  const Bytes start = Encode(vrl::MatchStateMsg{.reason = 0, .mode = 0});
  Receive(start);
  EXPECT_EQ(Match().warmupleft, 0);
  EXPECT_EQ(ClientWarmup().WarmupCountdown, 0);
  EXPECT_EQ(MatchFlow().ServerClock, 0) << "the server's clock starts over with the match";
  EXPECT_EQ(sounds(), std::vector<int>{vrl::SND_FIGHT});
  EXPECT_EQ(RecordKinds(), std::vector<int>{vrl::DDEMO_MATCHSTART});
  for (const vrl::Tplayer* p : {own, other}) {
    EXPECT_EQ(p->frags, 0);
    EXPECT_EQ(p->health, 125);
    EXPECT_EQ(p->armor, 0);
    EXPECT_EQ(p->weapon, 1);
    EXPECT_EQ(p->dead, 0);
    EXPECT_EQ(p->aim, 0);
    EXPECT_EQ(p->kills, 0);
    EXPECT_EQ(p->mg_shots, 0);
  }
  // The copy sent 1200 ms later finds no warm-up and changes nothing.
  own->frags = 2;
  sounds().clear();
  records().clear();
  Receive(start);
  EXPECT_EQ(own->frags, 2);
  EXPECT_EQ(sounds(), std::vector<int>{});
  EXPECT_EQ(records(), std::vector<Bytes>{});
}

TEST_F(MatchFlowHandlers, TheMatchEndsOnceAndOnlyForAReason) {
  AddPlayer("me", 3);
  const struct {
    const char* what;
    uint8_t reason, mode;
    bool over;
  } cases[] = {
      {"a frag limit", vrl::END_FRAGLIMIT, 1, true},
      {"a domination limit", vrl::END_DOMLIMIT, 1, true},
      {"an end without a reason", 0, 1, false},
      {"a mode of no meaning", vrl::END_FRAGLIMIT, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MatchFlow().MatchOver = 0;
    vrl::ForgetFinalStatistics();
    vrl::PlayerStatsMsg stats{};  // the server's statistics come first
    stats.player = 3;
    Receive(Encode(stats));
    const Lines first = Receive(Encode(vrl::MatchStateMsg{.reason = c.reason, .mode = c.mode}));
    EXPECT_EQ(MatchFlow().MatchOver, c.over ? 1 : 0);
    EXPECT_EQ(first.empty(), !c.over);  // the end prints the scores
    if (!c.over) continue;
    // The end already happened: a second one prints nothing.
    EXPECT_EQ(Receive(Encode(vrl::MatchStateMsg{.reason = c.reason, .mode = 1})), Lines{});
  }
}

// The server's statistics travel in several bundles that may arrive after
// its end of the match: the client ends (and prints its score table) once
// every player's statistics are in, or when they can no longer come.
TEST_F(MatchFlowHandlers, TheEndWaitsForEveryPlayersFinalStatistics) {
  AddPlayer("me", 3);
  AddPlayer("you", 4, 2, kServerIp, kServerPort);
  AddPlayer("him", 5, 2, "10.0.0.20", 7000);
  const uint16_t ids[] = {3, 4, 5};
  const char* const names[] = {"me", "you", "him"};
  const struct {
    const char* what;
    std::vector<uint16_t> before, after;  // statistics before and after the end
    uint32_t later;                       // milliseconds until the next frame
    bool over_at_end, over_at_finish;
    uint8_t reason = vrl::END_TIMELIMIT;
  } cases[] = {
      {"every player's before the end", {3, 4, 5}, {}, 0, true, true},
      {"none at all: a newcomer to a match already over", {}, {}, 0, true, true, vrl::END_TRIXFINISH},
      {"none before the end: every one after it", {}, {3, 4, 5}, 0, false, true},
      {"the last ones after the end", {5}, {4, 3}, 0, false, true},
      {"one never comes: the end waits out the resends", {3, 4}, {}, vrl::kStatisticsWaitMs, false, false},
      {"one never comes: then it ends without them", {3, 4}, {}, vrl::kStatisticsWaitMs + 1, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::ForgetFinalStatistics();
    MatchFlow().MatchOver = 0;
    for (int slot = 0; slot < 3; ++slot) vrl::Player(slot)->frags = 1;  // the frags the vitals left
    const uint64_t mark = vrl::ConsoleLinesPrinted();
    const auto stats = [](uint16_t id) {
      vrl::PlayerStatsMsg s{};
      s.player = id;
      s.frags = 10 + id;
      return Encode(s);
    };
    for (uint16_t id : c.before) Receive(stats(id));
    Receive(Encode(vrl::MatchStateMsg{.reason = c.reason, .mode = 1}));
    EXPECT_EQ(MatchFlow().MatchOver, c.over_at_end ? 1 : 0);
    for (uint16_t id : c.after) Receive(stats(id));
    vrl::Frame().FrameTime += c.later;
    vrl::NetworkFrame();
    EXPECT_EQ(MatchFlow().MatchOver, c.over_at_finish ? 1 : 0);
    if (c.reason == vrl::END_TRIXFINISH) continue;  // that end has no score table
    // The table shows the statistics' frags of every player whose
    // statistics came, the vitals' of the others.
    const Lines printed = PrintedSince(mark);
    for (int i = 0; i < 3; ++i) {
      const bool came =
          std::count(c.before.begin(), c.before.end(), ids[i]) + std::count(c.after.begin(), c.after.end(), ids[i]) > 0;
      const std::string row =
          std::string(names[i]) + "    ^7^n: ^5" + std::to_string(came ? 10 + ids[i] : 1) + "^7 frags.";
      EXPECT_EQ(std::count(printed.begin(), printed.end(), row), c.over_at_finish ? 1 : 0) << row;
    }
  }
}

// A held end is forgotten by a restart: the new warm-up is not ended.
TEST_F(MatchFlowHandlers, ARestartForgetsAHeldEnd) {
  AddPlayer("me", 3);
  AddPlayer("you", 4, 2, kServerIp, kServerPort);
  vrl::PlayerStatsMsg s{};
  s.player = 3;
  Receive(Encode(s));
  Receive(Encode(vrl::MatchStateMsg{.reason = vrl::END_FRAGLIMIT, .mode = 1}));
  EXPECT_EQ(MatchFlow().MatchOver, 0);
  Receive(Encode(vrl::MapRestartMsg{.warmup = 1}));
  vrl::Frame().FrameTime += vrl::kStatisticsWaitMs + 1;
  vrl::NetworkFrame();
  EXPECT_EQ(MatchFlow().MatchOver, 0);
  // The statistics of the match before count no more: the next end waits
  // for its own, of both players.
  Receive(Encode(vrl::MatchStateMsg{.reason = vrl::END_FRAGLIMIT, .mode = 1}));
  EXPECT_EQ(MatchFlow().MatchOver, 0);
  Receive(Encode(s));
  EXPECT_EQ(MatchFlow().MatchOver, 0);
  s.player = 4;
  Receive(Encode(s));
  EXPECT_EQ(MatchFlow().MatchOver, 1);
}

TEST_F(MatchFlowHandlers, ARestartWithWarmupStartsTheCountdownOver) {
  vrl::Tplayer* own = AddPlayer("me", 3);
  vrl::Vars().warmup = 12;
  const struct {
    uint8_t warmup;
    int32_t warmupleft, countdown;
    bool prepare;
  } cases[] = {{1, 600, 600, true}, {0, 0, 0, false}, {2, 0, 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(+c.warmup);
    Match().warmupleft = 0;
    ClientWarmup().WarmupCountdown = 0;
    MatchFlow().MatchOver = 1;
    own->frags = 9;
    sounds().clear();
    const Lines lines = Receive(Encode(vrl::MapRestartMsg{.warmup = c.warmup}));
    EXPECT_EQ(lines, Lines{"Map reborned (" + vrl::MapInfo().MapTitle.Str() + ")"});
    EXPECT_EQ(MatchFlow().MatchOver, 0);
    EXPECT_EQ(own->frags, 0);
    EXPECT_EQ(Match().warmupleft, c.warmupleft);
    EXPECT_EQ(ClientWarmup().WarmupCountdown, c.countdown);
    EXPECT_EQ(sounds() == std::vector<int>{vrl::SND_PREPARE}, c.prepare);
  }
}

class MapChangeHandler : public MatchFlowHandlers {
 protected:
  void SetUp() override {
    MatchFlowHandlers::SetUp();
    vrl::MapSearch().BaseDir = dir_.Path();
    std::filesystem::create_directories(dir_ / "maps");
    TestMap::Boxed(20, 30).Code(3, 28, 34).Title("arena").WriteTo(dir_ / "maps/arena.mapa");
    crc_ = vrl::MapCrc32(dir_ / "maps/arena.mapa");
  }
  Bytes Change(const std::string& file, uint32_t crc, uint8_t gametype = 0) {
    vrl::MapChangeMsg m{.gametype = gametype, .map_crc = crc};
    m.map.Assign(file);
    return Encode(m);
  }
  TempDir dir_;
  uint32_t crc_ = 0;
};

TEST_F(MapChangeHandler, AClientWithoutTheServersMapLeavesWithTheReason) {
  const struct {
    const char* file;
    bool right_crc;
    const char* box;
  } cases[] = {
      {"nowhere.mapa", true, "box: Disconnected from server | Can not join. Map not found | (nowhere.mapa)"},
      {"arena.mapa", false,
       "box: Disconnected from server | Can not join. Your map differs | from server map (arena.mapa)"},
      // A path never leaves the maps folders: only its file part is looked for.
      {"../../nowhere.mapa", true,
       "box: Disconnected from server | Can not join. Map not found | (../../nowhere.mapa)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Client();
    vrl::Frame().InMenu = 0;  // the refusal before took the client to the menu
    window_lines().clear();
    Receive(Change(c.file, c.right_crc ? crc_ : crc_ + 1));
    EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);  // disconnected
    EXPECT_NE(std::find(window_lines().begin(), window_lines().end(), c.box), window_lines().end());
    EXPECT_NE(vrl::MapInfo().MapTitle.Str(), "arena");
  }
}

TEST_F(MapChangeHandler, TheServersMapIsLoadedAndTheGameTypeFollowsIt) {
  vrl::Vars().gametype = vrl::GT_DEATHMATCH;
  const Lines same = Receive(Change("Arena.mapa", crc_));
  EXPECT_EQ(vrl::MapInfo().MapTitle.Str(), "arena");
  EXPECT_NE(std::find(same.begin(), same.end(), "Server changes map to Arena.mapa"), same.end());
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kClient);

  // Another game type is announced, and a map that cannot hold it ends the game.
  const Lines ctf = Receive(Change("arena.mapa", crc_, vrl::GT_CTF));
  EXPECT_EQ(vrl::Vars().gametype, vrl::GT_CTF);
  EXPECT_NE(std::find(ctf.begin(), ctf.end(), "^3Gametype changed to: CTF"), ctf.end());
  EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kLocal);
}

// An authorized plug-in on a client hears of the server's restarts (the
// restart itself tells it, a warm-up once more) and map changes.
TEST_F(MapChangeHandler, ThePlugInHearsOfRestartsAndMapChanges) {
  static int resets = 0, changes = 0;
  vrl::BotPort().ResetGame = [] { ++resets; };
  vrl::BotPort().MapChanged = [] { ++changes; };
  static int fake_library = 0;
  auto& bot = vrl::BotHost();
  bot.BotDllHandle = &fake_library;
  bot.BotsEnabled = 1;
  const struct {
    const char* what;
    uint8_t authorized;
    Bytes message;
    int resets, changes;
  } cases[] = {
      {"a restart with warm-up", 1, Encode(vrl::MapRestartMsg{.warmup = 1}), 2, 0},
      {"a restart without", 1, Encode(vrl::MapRestartMsg{.warmup = 0}), 1, 0},
      {"a map change", 1, Change("arena.mapa", crc_), 0, 1},
      {"a restart, plug-in not authorized", 0, Encode(vrl::MapRestartMsg{.warmup = 1}), 0, 0},
      {"a map change, plug-in not authorized", 0, Change("arena.mapa", crc_), 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Client();
    bot.BotDllAuthorized = c.authorized;
    resets = changes = 0;
    Receive(c.message);
    EXPECT_EQ(vrl::NetworkRole(), vrl::NetRole::kClient);
    EXPECT_EQ(resets, c.resets);
    EXPECT_EQ(changes, c.changes);
  }
  bot.BotDllHandle = nullptr;
}

TEST_F(MatchFlowHandlers, TheAutomaticTeamChoiceJoinsAndPutsEveryItemInPlace) {
  const struct {
    uint8_t gametype;
    uint8_t own_team;
    bool joins;
    bool items_placed;
  } cases[] = {
      {vrl::GT_TEAMPLAY, 2, true, true},
      {vrl::GT_TEAMPLAY, 1, false, true},
      {vrl::GT_RAILARENA, 2, false, false},  // not a team game, and no items
      {vrl::GT_PRACTICE, 2, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(+c.gametype);
    vrl::ResetPlayers();
    vrl::OutgoingQueue().clear();
    vrl::Vars().gametype = c.gametype;
    vrl::Tplayer* own = AddPlayer("me", 3, c.own_team);
    AddPlayer("you", 4, 2, kServerIp, kServerPort);  // a remote player is not chosen for
    auto& cells = vrl::Grid().MapCells;
    cells[2][3].code = 8;
    cells[2][3].countdown = 40;
    cells[4][5].code = 0;
    cells[4][5].countdown = 40;
    Receive(Encode(vrl::AutoJoinMsg{}));
    EXPECT_EQ(own->team < 2, c.joins || c.own_team < 2);
    EXPECT_EQ(vrl::Player(1)->team, 2);
    EXPECT_EQ(cells[2][3].countdown, c.items_placed ? 0 : 40);
    EXPECT_EQ(cells[4][5].countdown, 40);  // no item there
  }
}

TEST_F(MatchFlowHandlers, StatisticsAreTakenWhole) {
  vrl::Tplayer* p = AddPlayer("me", 3);
  vrl::PlayerStatsMsg s{};
  s.player = 3;
  int16_t v = 1;
  auto next = [&v] { return v++; };
  s.kills = next(), s.suicides = next(), s.deaths = next(), s.impressive = next(), s.excellent = next();
  s.humiliation = next(), s.hits_gauntlet = next(), s.hits_machinegun = next(), s.hits_shotgun = next();
  s.hits_grenade = next(), s.hits_rocket = next(), s.hits_shaft = next(), s.hits_plasma = next();
  s.hits_railgun = next(), s.hits_bfg = next(), s.shots_machinegun = next(), s.shots_shotgun = next();
  s.shots_grenade = next(), s.shots_rocket = next(), s.shots_shaft = next(), s.shots_plasma = next();
  s.shots_railgun = next(), s.shots_bfg = next();
  s.damage_given = 70000, s.frags = -4, s.damage_received = 123456;
  Receive(Encode(s));
  const std::vector<int> got = {p->kills,         p->suicides, p->deaths,   p->impressive, p->excellent, p->humiliation,
                                p->gauntlet_hits, p->mg_hits,  p->sg_hits,  p->gl_hits,    p->rl_hits,   p->sh_hits,
                                p->pg_hits,       p->rg_hits,  p->bfg_hits, p->mg_shots,   p->sg_shots,  p->gl_shots,
                                p->rl_shots,      p->sh_shots, p->pg_shots, p->rg_shots,   p->bfg_shots};
  std::vector<int> want;
  for (int i = 1; i <= 23; ++i) want.push_back(i);
  EXPECT_EQ(got, want);
  EXPECT_EQ(p->damagegiven, 70000);
  EXPECT_EQ(p->frags, -4);
  EXPECT_EQ(p->damagetaken, 123456);
  // Statistics of no player change nobody.
  s.player = 99;
  s.frags = 50;
  Receive(Encode(s));
  EXPECT_EQ(p->frags, -4);
}

TEST_F(MatchFlowHandlers, TimeWarningsSoundAndMarkTheirRecord) {
  vrl::Vars().sv_overtime = 3;
  const struct {
    uint8_t warning;
    std::vector<int> sounds;
    Lines lines;
    uint8_t sudden;
    uint8_t overtime_banner;
    std::vector<int> records;
  } cases[] = {
      {0, {vrl::SND_5_MIN}, {}, 0, 0, {vrl::DDEMO_TIMEWARNING}},
      {1, {vrl::SND_1_MIN}, {}, 0, 0, {vrl::DDEMO_TIMEWARNING}},
      {2, {vrl::SND_SUDDEN_DEATH}, {}, 1, 0, {vrl::DDEMO_TIMEWARNING}},
      {3, {}, {"^1Overtime ^7+3 minutes"}, 0, 200, {vrl::DDEMO_TIMEWARNING, vrl::DDEMO_OVERTIME}},
      {9, {}, {}, 0, 0, {vrl::DDEMO_TIMEWARNING}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(+c.warning);
    MatchFlow().SuddenDeath = MatchFlow().gamesudden = 0;
    vrl::MatchFlowFrame().OvertimeBanner = 0;
    sounds().clear();
    records().clear();
    EXPECT_EQ(Receive(Encode(vrl::TimeWarningMsg{.warning = c.warning})), c.lines);
    EXPECT_EQ(sounds(), c.sounds);
    EXPECT_EQ(MatchFlow().SuddenDeath, c.sudden);
    EXPECT_EQ(MatchFlow().gamesudden, c.sudden ? 200 : 0);
    EXPECT_EQ(vrl::MatchFlowFrame().OvertimeBanner, c.overtime_banner);
    EXPECT_EQ(RecordKinds(), c.records);
  }
}

TEST_F(MatchFlowHandlers, ATrickArenaFinishShowsTheTime) {
  AddPlayer("runner", 3);
  const struct {
    uint16_t player, seconds;
    uint8_t frames;
    Lines lines;
  } cases[] = {
      {3, 65, 7, {"runner ^7^nfinished the level. Time: 01:05.7"}},
      {3, 0, 50, {"runner ^7^nfinished the level. Time: 00:00.50"}},
      {3, 6000, 0, {"runner ^7^nfinished the level. Time: 100:00.0"}},
      {8, 65, 7, {}},  // no such player
  };
  for (const auto& c : cases)
    EXPECT_EQ(Receive(Encode(vrl::TrixFinishMsg{.frames = c.frames, .player = c.player, .seconds = c.seconds})),
              c.lines)
        << c.seconds;
}

}  // namespace
}  // namespace vrltest
