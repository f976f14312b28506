// The bot plug-in host in the real program, with the test plug-in: loading
// and refusing libraries, the hand-over of the routines, the events of a
// match, bots added, steered, patched and removed through the routines,
// records and queries as the plug-in reads them, its drawing in a captured
// frame, the 25 fps mode, disconnect, and the gate on a network client.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "tests/world/map/map_builder.h"
#include "vrl_bot_game.h"
#include "vrl_net_host.h"

namespace {

using vrltest::BotGame;
using vrltest::TestPlugin;

constexpr int kBotPluginWaitMs = 60000;

// The lines from `first` on, as many as `expected` holds, equal to it.
bool LinesInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected) {
  const int first = BotGame::Find(lines, expected[0]);
  if (first < 0 || first + expected.size() > lines.size()) return false;
  for (size_t i = 0; i < expected.size(); ++i)
    if (lines[static_cast<size_t>(first) + i] != expected[i]) return false;
  return true;
}

// The log lines that start with `prefix`, in order.
std::vector<std::string> BotStarting(const std::vector<std::string>& lines, const std::string& prefix,
                                     size_t mark = 0) {
  std::vector<std::string> out;
  for (size_t i = mark; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) out.push_back(lines[i]);
  return out;
}

// The value of "key=" in a log line ("" when absent).
std::string Field(const std::string& line, const std::string& key) {
  const size_t at = line.find(" " + key + "=");
  if (at == std::string::npos) return "";
  const size_t from = at + key.size() + 2;
  return line.substr(from, line.find(' ', from) - from);
}

// The ammunition of the n-th weapon (0 machinegun .. 7 BFG) in a record line.
std::string AmmoOf(const std::string& line, int n) {
  std::string list = Field(line, "ammo") + ",";
  for (int i = 0; i < n && list.find(',') != std::string::npos; ++i) list = list.substr(list.find(',') + 1);
  return list.substr(0, list.find(','));
}

// The last update record of the player with this dxid from `mark` on.
std::string LastUpdate(const BotGame& g, const std::string& dxid, size_t mark = 0) {
  std::string last;
  for (const std::string& l : BotStarting(g.Log(), "update ", mark))
    if (Field(l, "dxid") == dxid) last = l;
  return last;
}

TEST(VrlBotPlugin, WithoutALibraryTheGameRunsWithTheTwoLines) {
  BotGame g;
  ASSERT_TRUE(g.Start("127.0.41.1"));
  ASSERT_TRUE(g.Host()) << g.Output();
  EXPECT_TRUE(LinesInOrder(g.Lines(), {"console: bot dll: bot.so", "console: bot.so not loaded."})) << g.Output();
  EXPECT_EQ(g.Quit(), 0);
  EXPECT_TRUE(g.Log().empty()) << "nothing was called";
}

TEST(VrlBotPlugin, VariantsLoadOrAreRefusedWithAClearLine) {
  struct Case {
    const char* what;
    std::string source;  // empty: a file that is no library
    std::vector<std::string> args;
    std::string placed_as;
    std::vector<std::string> lines;                    // consecutive
    std::string refusal;                               // part of the line after "not loaded.", or empty when it loads
    void (*spoil)(const std::string& path) = nullptr;  // done to the library placed
  } cases[] = {
      {"full", TestPlugin("full"), {}, "bot.so", {"console: bot dll: bot.so", "console: vrltestbot full 1"}, ""},
      {"minimal",
       TestPlugin("minimal"),
       {},
       "bot.so",
       {"console: bot dll: bot.so", "console: vrltestbot minimal 1"},
       ""},
      {"game directory and +dll",
       TestPlugin("full"),
       {"+game", "mybots", "+dll", "Mine.DLL"},
       "mybots/Mine.so",
       {"console: bot dll: mybots/Mine.so", "console: vrltestbot full 1"},
       ""},
      {"broken",
       TestPlugin("broken"),
       {},
       "bot.so",
       {"console: bot dll: bot.so", "console: bot.so not loaded."},
       "DLL_MainLoop"},
      {"not a library", "", {}, "bot.so", {"console: bot dll: bot.so", "console: bot.so not loaded."}, "bot.so"},
      // Refused before it is mapped: mapping it would end the game.
      {"cut short",
       TestPlugin("minimal"),
       {},
       "bot.so",
       {"console: bot dll: bot.so", "console: bot.so not loaded."},
       "bot.so refused: the file is cut short (3000 bytes)",
       vrltest::CutShort},
      {"built for another machine",
       TestPlugin("minimal"),
       {},
       "bot.so",
       {"console: bot dll: bot.so", "console: bot.so not loaded."},
       "bot.so refused: it is built for another machine",
       vrltest::ForAnotherMachine},
      {"dynamic section outside its loaded segments",
       TestPlugin("minimal"),
       {},
       "bot.so",
       {"console: bot dll: bot.so", "console: bot.so not loaded."},
       "bot.so refused: its dynamic section lies outside its loaded segments",
       [](const std::string& path) { ASSERT_TRUE(vrltest::MoveDynamicOutsideLoads(path)); }},
      {"a name with a folder",
       TestPlugin("full"),
       {"+dll", "../program/bot.dll"},
       "bot.so",
       {"console: bot dll: ../program/bot.dll", "console: ../program/bot.dll not loaded."},
       "plain file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BotGame g;
    if (c.source.empty()) {
      std::ofstream(g.ProgramDir() + "/" + c.placed_as) << "this is a text file, not a library\n";
    } else {
      g.Place(c.source, c.placed_as);
      if (c.spoil != nullptr) c.spoil(g.ProgramDir() + "/" + c.placed_as);
    }
    ASSERT_TRUE(g.Start("127.0.41.2", c.args));
    ASSERT_TRUE(g.Host()) << g.Report();
    const auto lines = g.Lines();
    EXPECT_TRUE(LinesInOrder(lines, c.lines)) << g.Report();
    const int not_loaded = BotGame::Find(lines, c.lines.back());
    if (!c.refusal.empty()) {
      ASSERT_GE(not_loaded, 0);
      ASSERT_LT(static_cast<size_t>(not_loaded) + 1, lines.size());
      EXPECT_NE(lines[static_cast<size_t>(not_loaded) + 1].find(c.refusal), std::string::npos) << g.Report();
      EXPECT_TRUE(g.Log().empty()) << g.Report();
    } else {
      // The game started with its events, and the frame calls run.
      EXPECT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs)) << g.Report();
      const auto log = g.Log();
      const bool full = c.source == TestPlugin("full");
      EXPECT_EQ(BotGame::Find(log, "register FillRect") >= 0, full);
      EXPECT_EQ(BotGame::Find(log, "register Patch") >= 0, full);
      if (!full) {
        EXPECT_TRUE(BotStarting(log, "event ConsoleMessage").empty());
      }
    }
    EXPECT_EQ(g.Quit(), 0) << g.Report();
  }
}

class VrlBotSession : public ::testing::Test {
 protected:
  void SetUp() override {
    g.Place(TestPlugin("full"), "bot.so");
    ASSERT_TRUE(g.Start(ip_));
    ASSERT_TRUE(g.Host()) << g.Report();
    ASSERT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs)) << g.Report();
  }

  // Runs a request of the plug-in and waits for its main loop to take it.
  void Request(const std::string& line) {
    const size_t mark = g.Log().size();
    g.Line(line);
    ASSERT_TRUE(g.WaitForLog("do " + line, kBotPluginWaitMs, mark)) << g.Report();
  }

  // The dxid the last "tb_add" was answered with.
  std::string Added(size_t mark) {
    EXPECT_TRUE(g.WaitForLog("added ", kBotPluginWaitMs, mark));
    const auto added = BotStarting(g.Log(), "added ", mark);
    return added.empty() ? "" : added.back().substr(6);
  }

  BotGame g;
  std::string ip_ = "127.0.41.3";
};

TEST_F(VrlBotSession, RegistrationAndTheEventsOfAMapStart) {
  const auto log = g.Log();
  // The optional routines as they are found, then the required ones in
  // their order, the version, then the models.
  const std::vector<std::string> registered = BotStarting(log, "register ");
  const std::vector<std::string> expected = {
      "register 13",        "register FillRect", "register FillRectMap", "register FillRectMapEx",
      "register Rectangle", "register Line",     "register KeyPressed",  "register MouseDelta",
      "register Patch",     "register 1",        "register 2 1",         "register 2 2",
      "register 2 3",       "register 2 4",      "register 2 255",       "register 3 1",
      "register 4 1",       "register 5 1",      "register 5 3",         "register 5 4",
      "register 6 1",       "register 7 1",      "register 7 2",         "register 8",
      "register 9",         "register 10",       "register 11",          "register 12"};
  EXPECT_EQ(registered, expected);
  const int version = BotGame::Find(log, "version");
  ASSERT_GE(version, 0);
  EXPECT_EQ(log[static_cast<size_t>(version) - 1], "register 12");
  EXPECT_FALSE(BotStarting(log, "model dovav+").empty()) << g.Report();
  // Hosting a map: the line, then the start of the game.
  const auto events = BotStarting(log, "event ");
  const int cmd = BotGame::Find(events, "event CMD map dm2");
  ASSERT_GE(cmd, 0) << g.Report();
  std::vector<std::string> after;
  for (size_t i = static_cast<size_t>(cmd) + 1; i < events.size(); ++i)
    if (events[i].rfind("event ConsoleMessage", 0) != 0 && events[i].rfind("event CMD", 0) != 0)
      after.push_back(events[i]);
  ASSERT_GE(after.size(), 2u) << g.Report();
  EXPECT_EQ(after[0], "event BeginGame");
  EXPECT_EQ(after[1], "event ResetGame");
  // Every printed line reached the plug-in, colour codes kept.
  EXPECT_FALSE(BotStarting(log, "event ConsoleMessage Map reborned (Crucible)").empty()) << g.Report();

  // "map" again: the change, then the restart.
  const size_t mark = g.Log().size();
  g.Line("map dm2");
  ASSERT_TRUE(g.WaitForLog("event ResetGame", kBotPluginWaitMs, mark)) << g.Report();
  const auto changed = BotStarting(g.Log(), "event ", mark);
  std::vector<std::string> game_events;
  for (const std::string& e : changed)
    if (e == "event MapChanged" || e == "event ResetGame" || e == "event BeginGame") game_events.push_back(e);
  ASSERT_FALSE(game_events.empty());
  EXPECT_EQ(game_events.front(), "event MapChanged") << g.Report();
  EXPECT_EQ(game_events.back(), "event ResetGame") << g.Report();
}

TEST_F(VrlBotSession, BotsAreAddedSteeredPatchedAndRemoved) {
  size_t mark = g.Log().size();
  Request("tb_add robo dovav+default 2");
  const std::string dxid = Added(mark);
  ASSERT_NE(dxid, "0") << g.Report();
  EXPECT_TRUE(g.WaitFor("console: robo join the game", kBotPluginWaitMs)) << g.Report();
  const auto log = g.Log();
  const auto added = BotStarting(log, "added-record ", mark);
  ASSERT_EQ(added.size(), 2u) << g.Report();
  EXPECT_EQ(Field(added[0], "dxid"), dxid);
  EXPECT_EQ(Field(added[0], "bot"), "1");
  EXPECT_EQ(Field(added[0], "name"), "robo");
  EXPECT_EQ(added[1], "added-record zero-but-identity=1");

  // Steering and patching show in the next records.
  for (const char* line : {"tb_flag 1", "tb_weapon 0", "tb_patch 2.7 150.4", "tb_patch 13 150", "tb_patch 23 99",
                           "tb_keys 0", "tb_angle 450"})
    Request(line);
  mark = g.Log().size();
  ASSERT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs, mark, 2));
  const std::string record = LastUpdate(g, dxid, mark);
  EXPECT_EQ(Field(record, "typing"), "1") << record;
  EXPECT_EQ(Field(record, "nextweapon"), "0") << record;
  EXPECT_EQ(Field(record, "quad"), "30") << record;
  EXPECT_EQ(AmmoOf(record, 1), "100") << "shotgun ammunition: " << record;
  EXPECT_TRUE(g.WaitFor("console: bot.dll switched to EXLUSIVE mode.", 1000)) << g.Report();

  // Speaking, and leaving.
  Request("tb_say 0 good game");
  EXPECT_TRUE(g.WaitFor("console: robo: good game", kBotPluginWaitMs)) << g.Report();
  mark = g.Log().size();
  Request("tb_remove last");
  EXPECT_TRUE(g.WaitForLog("event RemovePlayer " + dxid, kBotPluginWaitMs, mark)) << g.Report();
  EXPECT_TRUE(g.WaitFor("console: robo has left the game.", kBotPluginWaitMs)) << g.Report();
}

// A name longer than the 30 characters a player's name holds is cut to
// them, not refused.
TEST_F(VrlBotSession, ALongBotNameIsCutToThirtyCharacters) {
  const std::string name = "abcdefghijklmnopqrstuvwxyz0123456789";
  const size_t mark = g.Log().size();
  Request("tb_add " + name + " dovav+default 2");
  EXPECT_NE(Added(mark), "0") << g.Report();
  EXPECT_TRUE(g.WaitFor("console: " + name.substr(0, 30) + " join the game", kBotPluginWaitMs)) << g.Report();
}

TEST_F(VrlBotSession, QueriesAndRecordsAnswerFromTheGame) {
  for (const char* line : {"tb_query mapname", "tb_query MAPINTERNALNAME", "tb_query netstatus", "tb_query vrlversion",
                           "tb_query no_such_key", "tb_query bricks_x", "tb_blocked 0 0", "tb_brick 0 0",
                           "tb_object 1500", "tb_special 0", "tb_mouse", "tb_key 65"})
    Request(line);
  ASSERT_TRUE(g.WaitForLog("key 65", kBotPluginWaitMs)) << g.Report();
  const auto log = g.Log();
  for (const char* answer :
       {"query mapname = dm2", "query MAPINTERNALNAME = Crucible", "query netstatus = 1", "query vrlversion = 075",
        "query no_such_key = (unchanged)", "blocked 0 0 = 1", "mouse 0 0", "key 65 = 0"})
    EXPECT_GE(BotGame::Find(log, answer), 0) << answer << "\n" << g.Report();
  const auto bricks = BotStarting(log, "query bricks_x = ");
  ASSERT_EQ(bricks.size(), 1u);
  EXPECT_GT(std::stoi(bricks[0].substr(17)), 0);
  const auto cell = BotStarting(log, "brick 0 0 ");
  ASSERT_EQ(cell.size(), 1u);
  EXPECT_EQ(Field(cell[0], "solid"), "1") << "the border is solid";
  EXPECT_TRUE(g.WaitFor("console: BOT.DLL ERROR: Wrong ID requested in BD_GetObjectStructure", 1000)) << g.Report();
  EXPECT_EQ(BotStarting(log, "object 1500 ").size(), 1u);
  EXPECT_EQ(BotStarting(log, "special 0 ").size(), 1u);
}

TEST_F(VrlBotSession, TheTestPlayerAndTheHalfRateMode) {
  g.Line("d_add");
  ASSERT_TRUE(g.WaitFor("console: debug_ join the game", kBotPluginWaitMs)) << g.Report();
  ASSERT_TRUE(g.WaitForLog("update ", kBotPluginWaitMs)) << g.Report();
  std::string dxid;
  for (const std::string& l : BotStarting(g.Log(), "update "))
    if (Field(l, "name") == "debug_") dxid = Field(l, "dxid");
  ASSERT_FALSE(dxid.empty()) << g.Report();

  g.Line("bot25mode");
  ASSERT_TRUE(g.WaitFor("console: bot.dll 25fps mode", kBotPluginWaitMs)) << g.Report();
  // Count over a stretch of frames that begins and ends with a main loop.
  size_t mark = g.Log().size();
  ASSERT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs, mark, 41)) << g.Report();
  const auto log = g.Log();
  int loops = 0, updates = 0;
  bool counting = false;
  for (size_t i = mark; i < log.size() && loops < 41; ++i) {
    if (log[i].rfind("mainloop", 0) == 0) {
      counting = true;
      ++loops;
    } else if (counting && log[i].rfind("update ", 0) == 0 && Field(log[i], "dxid") == dxid) {
      ++updates;
    }
  }
  EXPECT_EQ(updates, 80) << "two records for each main loop call";

  g.Line("bot25mode");
  ASSERT_TRUE(g.WaitFor("console: bot.dll 50fps mode", kBotPluginWaitMs)) << g.Report();
}

TEST_F(VrlBotSession, DisconnectTellsThePluginAndLinesRunFromInsideItsCalls) {
  size_t mark = g.Log().size();
  g.Line("disconnect");
  ASSERT_TRUE(g.WaitForLog("event RemoveAllPlayers", kBotPluginWaitMs, mark)) << g.Report();

  // The plug-in starts a map, ends the game and quits from inside its own
  // calls: from its main loop and from the event of a player it added.
  g.Line("map dm2");
  ASSERT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs, mark)) << g.Report();
  mark = g.Log().size();
  Request("tb_exec map dm2");
  ASSERT_TRUE(g.WaitForLog("event MapChanged", kBotPluginWaitMs, mark)) << g.Report();
  ASSERT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs, mark, 3)) << g.Report();

  mark = g.Log().size();
  Request("tb_onadd disconnect");
  Request("tb_add gone");
  EXPECT_TRUE(g.WaitForLog("event RemoveAllPlayers", kBotPluginWaitMs, mark)) << g.Report();
  EXPECT_EQ(Added(mark), "0") << "the bot went with the game";

  g.Line("map dm2");
  mark = g.Log().size();
  ASSERT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs, mark)) << g.Report();
  g.Line("tb_exec quit");
  EXPECT_EQ(g.Wait(30000), 0) << g.Report();
}

// A bot walks right over an armour shard and a shotgun into lava and dies
// there; the player at the server's console chats.
TEST(VrlBotPluginPlay, ItemsDamageAndChatReachThePlugin) {
  BotGame g;
  g.Place(TestPlugin("full"), "bot.so");
  vrltest::TestMap map = vrltest::TestMap::Boxed(20, 15).Title("Walkway");
  map.Code(2, 13, 34).Code(5, 13, 16).Code(7, 13, 1).Code(10, 13, 31).Code(11, 13, 31);
  map.WriteTo(g.Home() + "/maps/walkway.mapa");
  // Real time: the plug-in logs every frame.
  ASSERT_TRUE(g.Start("127.0.41.5", {}, {{"VRL_SEED", "5"}}));
  g.Line("map walkway");
  ASSERT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs)) << g.Report();
  g.Line("tb_add walker dovav+default 2");
  // Weak enough to die at the first touch of the lava.
  g.Line("tb_patch 3 0");
  g.Line("tb_patch 2 5");
  g.Line("tb_keys 1");
  ASSERT_TRUE(g.WaitForLog("added ", kBotPluginWaitMs)) << g.Report();
  const std::string dxid = BotStarting(g.Log(), "added ").back().substr(6);
  EXPECT_TRUE(g.WaitForLog("event ItemTaken 5 13 16 " + dxid, kBotPluginWaitMs)) << g.Report();
  EXPECT_TRUE(g.WaitForLog("event ItemTaken 7 13 1 " + dxid, kBotPluginWaitMs)) << g.Report();
  // A world cause has no attacker.
  EXPECT_TRUE(g.WaitForLog("event Damage " + dxid + " 0 ", kBotPluginWaitMs)) << g.Report();
  EXPECT_TRUE(g.WaitForLog("event ConsoleMessage walker ^7^ndoes flip in lava.", kBotPluginWaitMs)) << g.Report();
  g.Line("say well played");
  ASSERT_TRUE(g.WaitForLog("event Chat ", kBotPluginWaitMs)) << g.Report();
  const std::string chat = BotStarting(g.Log(), "event Chat ").back();
  EXPECT_EQ(chat.substr(chat.find(' ', 11) + 1), "well played");
  EXPECT_EQ(g.Quit(), 0) << g.Report();
}

TEST(VrlBotPluginFrame, DrawingLandsInTheCapturedFrame) {
  BotGame g;
  g.Place(TestPlugin("full"), "bot.so");
  // The frames run back to back; the plug-in draws from its main loop on.
  ASSERT_TRUE(
      g.Start("127.0.41.4", {},
              {{"VRL_VIDEO", "soft"}, {"VRL_FIXED_CLOCK", "1"}, {"VRL_QUIT_AFTER", "160"}, {"VRL_SHOT_TICKS", "150"}}));
  g.Line("map dm2");
  g.Line("tb_draw 1");
  ASSERT_EQ(g.Wait(60000), 0) << g.Report();
  EXPECT_GT(g.CountLog("drew"), 0) << g.Report();
  const auto shots = vrltest::ReadShots(g.Home());
  ASSERT_EQ(shots.count(150), 1u) << g.Report();
  const vrltest::Frame24& f = shots.at(150);
  ASSERT_EQ(f.w, 640);
  // $AABBGGRR: $FF0000FF is pure red, $FFFF0000 pure blue, $FF00FF00 green.
  EXPECT_EQ(f.At(30, 25), 0xFF0000u);
  EXPECT_EQ(f.At(130, 25), 0x0000FFu);
  EXPECT_EQ(f.At(80, 25), 0x00FF00u);
  EXPECT_EQ(f.At(60, 60), 0xFFFFFFu) << "the line";
}

// A client joined to a server: the plug-in runs there only when authorized,
// by the console's word or by its own word from the plug-in.
TEST(VrlBotPluginNet, TheGateOnAClientOpensOnlyForTheRightWord) {
  vrltest::NetHost server;
  ASSERT_TRUE(server.Start("127.0.41.10")) << server.Output();
  struct Client {
    const char* name;
    const char* ip;
    const char* word;  // the plug-in's own, "" for none
    bool runs;
    BotGame game;
  } clients[] = {{"plain", "127.0.41.11", "", false, {}},
                 {"right", "127.0.41.12", "plintober", true, {}},
                 {"wrong", "127.0.41.13", "Plintober", false, {}}};
  for (Client& c : clients) {
    c.game.Place(TestPlugin("full"), "bot.so");
    std::map<std::string, std::string> env;
    if (*c.word) env["VRLBOT_AUTH"] = c.word;
    ASSERT_TRUE(c.game.Start(c.ip, {}, env));
    c.game.Line("sv_port " + std::to_string(c.game.Address().port));
    c.game.Line("name " + std::string(c.name));
    c.game.Line("connect " + server.Address().Text());
    ASSERT_TRUE(server.WaitFor("console: " + std::string(c.name) + " join the game", kBotPluginWaitMs))
        << server.Output();
  }
  // The authorized client's plug-in runs its frames ...
  ASSERT_TRUE(clients[1].game.WaitForLog("mainloop", kBotPluginWaitMs, 0, 25)) << clients[1].game.Report();
  // ... while the others, in the game as long, had none and no event.
  for (const Client* c : {&clients[0], &clients[2]}) {
    EXPECT_EQ(c->game.CountLog("mainloop"), 0) << c->name;
    EXPECT_EQ(c->game.CountLog("event BeginGame"), 0) << c->name;
  }
  // The console's word opens the gate.
  clients[0].game.Line("qzv");
  EXPECT_TRUE(clients[0].game.WaitForLog("mainloop", kBotPluginWaitMs)) << clients[0].game.Report();
  EXPECT_EQ(clients[2].game.CountLog("mainloop"), 0);
  for (Client& c : clients) EXPECT_EQ(c.game.Quit(), 0) << c.name;
}

}  // namespace

namespace {

// Whether a signal is waiting to be taken by the process or its main thread
// (the process's status names both sets in hexadecimal).
bool SignalPending(pid_t pid, int sig) {
  for (const std::string& line : netkit::SplitLines(vrltest::ReadFile("/proc/" + std::to_string(pid) + "/status"))) {
    if (line.rfind("SigPnd:", 0) != 0 && line.rfind("ShdPnd:", 0) != 0) continue;
    if (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1) & 1) return true;
  }
  return false;
}

// A plug-in that never returns from its frame call, crashes in it, or
// calls exit() from it: a stop signal still ends the game (at once on a
// second signal, else after the grace time), and a crash or an exit is
// named; either way a last line names the plug-in and its routine, and the
// log is written with it, for the owner only.
TEST(VrlBotPluginFaults, AHungOrCrashedPluginLeavesALineAndTheLog) {
  const std::string in_call = " (the plug-in bot.so is in DLL_MainLoop)";
  const std::string ends = ": the game ends now, without saving the configuration.";
  const struct Case {
    const char* what;
    const char* request;
    int stops;  // SIGTERMs sent once the plug-in is stuck
    std::string line;
    int exit_code;  // -1: ended by its signal
  } cases[] = {
      {"hung, one stop", "tb_hang", 1, "The game did not stop within 5 seconds of the stop signal" + in_call + ends,
       128 + SIGTERM},
      {"hung, two stops", "tb_hang", 2, "Stop signal received again" + in_call + ends, 128 + SIGTERM},
      {"crashed", "tb_crash", 0,
       "Fatal signal 11 (SIGSEGV) in the plug-in bot.so, routine DLL_MainLoop: the game ends.", -1},
      // The process ends as the plug-in asked, with the line and the log.
      {"exited", "tb_exit 7", 0, "Exit called in the plug-in bot.so, routine DLL_MainLoop: the game ends.", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BotGame g;
    g.Place(TestPlugin("full"), "bot.so");
    // The address sanitizer's own fault handler would end the program
    // before the game's handler has a say.
    std::map<std::string, std::string> env;
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      const char* now = std::getenv(name);
      env[name] = std::string(now != nullptr ? now : "") + ":handle_segv=0";
    }
    ASSERT_TRUE(g.Start("127.0.41.20", {}, env));
    ASSERT_TRUE(g.Host()) << g.Report();
    ASSERT_TRUE(g.WaitForLog("mainloop", kBotPluginWaitMs)) << g.Report();
    const size_t mark = g.Log().size();
    g.Line(c.request);
    ASSERT_TRUE(g.WaitForLog(std::string("do ") + c.request, kBotPluginWaitMs, mark)) << g.Report();
    for (int i = 0; i < c.stops; ++i) {
      // A signal sent while the one before still waits would merge with it.
      while (SignalPending(g.Pid(), SIGTERM)) usleep(1000);
      ::kill(g.Pid(), SIGTERM);
    }
    EXPECT_EQ(g.Wait(kBotPluginWaitMs), c.exit_code) << g.Report();
    EXPECT_EQ(BotGame::Find(g.Lines(), c.line), static_cast<int>(g.Lines().size()) - 1) << g.Report();
    const std::string log = vrltest::ReadFile(g.Home() + "/LOG.txt");
    EXPECT_NE(log.find("console: vrltestbot full 1\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n" + c.line + "\n"), std::string::npos) << log;
    struct stat st {};
    ASSERT_EQ(::stat((g.Home() + "/LOG.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
}

}  // namespace
