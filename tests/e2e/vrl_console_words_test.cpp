// Every command word of the console typed into the real game program in
// each of its roles: in the menu, in a local game, on a server that hosts a
// match and on a client of that server. One row per word: the line typed
// and, per role, the lines it prints. A word that prints nothing where the
// game allows it names the test that checks its effect, or a line run next
// shows the effect.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "input_script.h"
#include "vrl_net_host.h"

namespace {

using vrltest::NetHost;
using Lines = std::vector<std::string>;

enum Role { kMenu, kLocal, kServer, kClient, kRoles };
const char* const kRoleNames[kRoles] = {"menu", "local game", "server", "client"};

// What a line prints in one role (without the "console: " of the standard
// output and without colour codes). A line of "..." stands for any number
// of lines; "*" inside a line for any text; a line that starts with "?"
// may be printed or not. "{ip}" is the role's own
// address, "{port}" its port, "{server_ip}" the server's address.
struct Said {
  Lines lines;
  // Why a word prints nothing here: the test that checks its effect, or
  // the rule that it is refused without a word.
  std::string silent;
  // A line run right after, whose lines show the effect.
  std::string then;
  Lines then_lines;
  // The line typed in this role when it is not the row's.
  std::string typed;
};

Said Prints(Lines lines) { return Said{std::move(lines), "", "", {}, ""}; }
// A word that does its work without a line; its effect is checked by the
// test named.
Said Silent(const std::string& test) { return Said{{}, "effect checked by " + test, "", {}, ""}; }
// A word whose effect no test can see; why.
Said Unseen(const std::string& why) { return Said{{}, "not seen: " + why, "", {}, ""}; }
// A word refused without a line in this role.
Said Nothing() { return Said{{}, "refused silently", "", {}, ""}; }
// `s`, and the line `then` run next shows the effect.
Said Then(Said s, std::string then, Lines lines) {
  if (s.lines.empty() && s.silent.empty()) s.silent = "effect shown by " + then;
  s.then = std::move(then);
  s.then_lines = std::move(lines);
  return s;
}
// `s` for another line typed in this role.
Said Typed(std::string line, Said s) {
  s.typed = std::move(line);
  return s;
}

// A line that another program prints because of this row: awaited there
// (counted from the row's start) once the row ran in `after`, so that it
// lands in no later row's lines.
struct Await {
  Role after;
  Role on;
  std::string line;
};

struct Row {
  std::string line;
  std::array<Said, kRoles> said;
  std::vector<Await> awaits = {};
};

// The same in every role.
Row Every(std::string line, const Said& s) { return Row{std::move(line), {s, s, s, s}}; }
// Printed in the menu and the local game; nothing but the echo in a
// network game (the local-game words).
Row LocalOnly(std::string line, const Said& s) { return Row{std::move(line), {s, s, Nothing(), Nothing()}}; }

// ---- matching -----------------------------------------------------------

bool Glob(const std::string& pattern, const std::string& text) {
  size_t p = 0, t = 0, star = std::string::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool Match(const Lines& pattern, size_t p, const Lines& got, size_t g) {
  if (p == pattern.size()) return g == got.size();
  if (pattern[p] == "...") {
    for (size_t k = g; k <= got.size(); ++k)
      if (Match(pattern, p + 1, got, k)) return true;
    return false;
  }
  if (pattern[p].rfind('?', 0) == 0)
    return Match(pattern, p + 1, got, g) ||
           (g < got.size() && Glob(pattern[p].substr(1), got[g]) && Match(pattern, p + 1, got, g + 1));
  return g < got.size() && Glob(pattern[p], got[g]) && Match(pattern, p + 1, got, g + 1);
}

std::string Replace(std::string s, const std::string& what, const std::string& with) {
  for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + with.size()))
    s.replace(at, what.size(), with);
  return s;
}

std::string Show(const Lines& lines) {
  std::string s;
  for (const std::string& l : lines) s += "\n    " + l;
  return s.empty() ? " (nothing)" : s;
}

// ---- the four programs --------------------------------------------------

struct Program {
  NetHost host;
  std::string ip;
  // The lines a console line printed: its echo, the trace of received
  // messages and the program's notes of unwired entries left out.
  size_t Mark() const { return host.Lines().size(); }
  // Waits for a line matching `pattern` from position `mark` on.
  bool Await(const std::string& pattern, size_t mark) const {
    for (int i = 0; i < 3000; ++i) {
      for (const std::string& l : host.LinesSince(mark))
        if (Glob("console: " + pattern, l) || Glob(pattern, l)) return true;
      usleep(10000);
    }
    return false;
  }
  Lines Run(const std::string& line) {
    Lines out;
    for (const std::string& l : host.Run(line)) {
      if (l.rfind("console: RECV ", 0) == 0) continue;
      out.push_back(l.rfind("console: ", 0) == 0 ? l.substr(9) : l);
    }
    return out;
  }
};

// The local game page opened by its key on the main page, dm2 chosen in
// the map list, and the game started from the start button.
std::string LocalGameScript(const vrltest::TempDir& dir) {
  vrltest::InputScript s;
  s.Point(1, 639, 479);
  s.Key(5, "h");
  s.Key(30, "downarrow");
  s.Key(38, "downarrow");
  s.Key(46, "rightarrow");
  s.Key(54, "rightarrow");
  s.Key(62, "enter");
  const std::string path = dir / "local.txt";
  std::ofstream(path) << s.Text();
  return path;
}

std::vector<Row> Table() {
  const Said kNoServer = Prints({"cannot execute command. no server."});
  const Said kInMatch = Prints({"Use this command in the match."});
  const Said kTeamOnly = Prints({"This command for teamgame only."});
  const Said kLocalOnly = Prints({"server side multiplayer command."});
  const Said kServerOnly = Prints({"Serverside command"});
  const Lines kModels = {"Loading model \"dovav\\blue.vmdl\"", "...", "6 models processed."};
  const Lines kPlayers = {"= ID = Name ============ ", "     0     player", "     1     *"};
  const Lines kLeftToMenu = {"Use this command in the match"};
  const std::string kToggled = "ExecTest.LocalGameWords";
  const std::string kNoLine = "SilentWords.EachChangesWhatItNamesInALocalGameOnly";
  return {
      // ---- console, chat and program control
      Every("messagemode", Silent("Typing.ChatBarOpensByModeAndGame")),
      Every("messagemode2", Silent("Typing.ChatBarOpensByModeAndGame")),
      Every("toggleconsole", Silent("ExecTest.GeneralCommands")),
      Every("noconsolescroll", Silent("ExecTest.GeneralCommands")),
      Every("clear", Prints({"VRL Engine ver 075."})),
      Every("echo hi  there", Prints({"hi"})),
      Every("cmdlist", Prints({"------------------", "...", "------------------"})),
      Every("cmdline", Prints({"+nosound"})),
      Every("currenttime", Prints({"current time is: *"})),
      Every("showcons", Unseen("the console window is standard output, always shown")),
      Row{"help",
          {Prints({"Sorry, she isn't at workplace."}), Silent("ExecTest.HelpPicture"), Silent("ExecTest.HelpPicture"),
           Silent("ExecTest.HelpPicture")}},
      // ---- network and match
      Every("connect", Prints({"connect <ipaddress_or_hostname>"})),
      Every("ipaddress", Prints({"IPAddress:   Local: {ip}  External: {ip}"})),
      Row{"ipinvite 127.0.44.9",
          {Prints({"You can send invites only if you are server."}),
           Prints({"You can send invites only if you are server."}), Prints({"ipinvite: invite sent..."}),
           Prints({"You can send invites only if you are server."})}},
      Every("scan 127.0.44.9", Silent("LanTest.TheQueryGoesOncePerSubnet")),
      Every("pr", Prints({"PR DISABLED"})),
      Every("pr", Prints({"PR ENABLED"})),
      Every("ps", Prints({"PS ENABLED"})),
      Every("ps", Prints({"PS DISABLED"})),
      Every("traffic", Prints({"Out: *", "In:  *"})),
      Row{"svinfo",
          {Prints({"---svinfo------ m 0"}),
           Prints({"---svinfo------ m 0", "0|Player \"player\" DXID#* IP: (local)",
                   "1|Player \"player2\" DXID#* IP: (local)"}),
           Prints({"---svinfo------ m 1", "0|Player \"player\" DXID#* IP:{ip} (local)",
                   "1|Player \"lister\" DXID#* IP:127.0.44.4 (networked). dovav+default"}),
           Prints({"---svinfo------ m 2", "0|Player \"player\" DXID#* IP:{server_ip} (networked). dovav+default",
                   "1|Player \"lister\" DXID#* IP:{ip} (local)"})}},
      Row{"sv?",
          {Prints({"127.0.0.1:{port}"}), Prints({"127.0.0.1:{port}"}), Prints({"127.0.0.1:{port}"}),
           Prints({"{server_ip}:{port}"})}},
      Row{"mp?",
          {Prints({""}), Prints({"/*/maps/dm2.mapa"}), Prints({"/*/maps/dm2.mapa"}), Prints({"/*/maps/dm2.mapa"})}},
      Row{"ismultip", {Prints({"0"}), Prints({"0"}), Prints({"1"}), Prints({"2"})}},
      Every("vote", Prints({"invalid parameter."})),
      Every("qver", Silent("LobbyTest.RequestsAndTheirArguments")),
      Every("qnum", Silent("LobbyTest.RequestsAndTheirArguments")),
      Every("proxy 127.0.44.9", Silent("LobbyTest.RequestsAndTheirArguments")),
      Row{"join red", {kInMatch, kTeamOnly, kTeamOnly, kTeamOnly}},
      // The warm-up ends five seconds on, and the match starts again.
      Row{"ready",
          {kNoServer, Silent("CommandTest.RestartAndReady"), Silent("CommandTest.RestartAndReady"), Nothing()},
          {{kLocal, kLocal, "Map reborned (Crucible)"}, {kServer, kServer, "Map reborned (*)"}}},
      Every("teamscore", Prints({"RED TEAM SCORE: 0", "BLUE TEAM SCORE: 0"})),
      Every("score", Silent("VrlTeamModes.ScoreBringsThePointDisplayUpToDate")),
      Every("gametype", Prints({"Gametype is DeathMatch"})),
      Every("nextplayer", Prints({"You are not spectator"})),
      Row{"randommodels",
          {Prints({"This command is not available from mainmenu"}), Silent("MainWindow.RandomModelsNotFromTheMenu"),
           Silent("MainWindow.RandomModelsNotFromTheMenu"), Silent("MainWindow.RandomModelsNotFromTheMenu")}},
      Every("bot25mode", Prints({"bot.dll 25fps mode"})),
      Every("qzv", Silent("ExecTest.AuthorizationWordIsASetting")),
      // ---- video, sound and music (no window: the device is rebuilt)
      Every("vid_restart", Prints(kModels)),
      Every("gowindow", Prints({"already in windowed mode"})),
      Every("r_displayrefresh 70", Prints({"this command for fullscreen mode only"})),
      Every("gofullscreen", Prints(kModels)),
      Every("gofullscreen", Prints({"already in fullscreen mode"})),
      Every("r_displayrefresh 20", Prints({"value out of range"})),
      Every("zoomwindow", Prints({"command works only at the windowed mode"})),
      Every("gowindow", Prints(kModels)),
      Every("r_mode", Prints({"Current r_mode is \"1\" 640x480. [1-640x480; 2-800x600; 3-1024x768]"})),
      Every("zoomwindow", Silent("WindowBackend.ModeChangeKeepsTheWindowsBorderState")),
      Every("minimize", Unseen("a window is minimized by a window manager, which tests run without")),
      Every("wireframe", Silent("VideoCommands.WireframeToggles")),
      Every("r", Prints({"client wh:640x480", "pd wh:640x480"})),
      Every("rr", Silent("WindowBackend.WindowWordsSizeAndPlaceTheWindow")),
      Every("test90", Silent("WindowBackend.WindowWordsSizeAndPlaceTheWindow")),
      Every("sndrestart", Prints({"this command useless..."})),
      Every("volume", Prints({"\"volume\" is \"100\". Default \"100\". Range 0-100."})),
      Every("mp3volume", Prints({"\"mp3volume\" is \"100\". Default \"100\". Range 0-100."})),
      Every("mp3play", Silent("CommandsTest.MusicCommandsInTheTable")),
      Every("mp3next", Silent("CommandsTest.MusicCommandsInTheTable")),
      Every("mp3stop", Silent("CommandsTest.MusicCommandsInTheTable")),
      Every("mp3reset", Silent("CommandsTest.MusicCommandsInTheTable")),
      Every("midiplay", Silent("CommandsTest.MusicCommandsInTheTable")),
      Every("midinext", Silent("CommandsTest.MusicCommandsInTheTable")),
      Every("midistop", Silent("CommandsTest.MusicCommandsInTheTable")),
      Every("cl_avidemo", Silent("LowerLayerWords.AviDemoTogglesAndNumbersFromItsWord")),
      Every("cl_avidemo", Silent("LowerLayerWords.AviDemoTogglesAndNumbersFromItsWord")),
      // ---- debugging aids
      Every("objdump", Prints({"map objects:", "..."})),
      Row{"sobjdump",
          {Prints({"map special objects:"}), Prints({"map special objects:", "ddd[0].x:=*", "..."}),
           Prints({"map special objects:", "ddd[0].x:=*", "..."}),
           Prints({"map special objects:", "ddd[0].x:=*", "..."})}},
      Row{"dee", {Prints({"M:"}), Prints({"M:dm2"}), Prints({"M:dm2"}), Prints({"M:dm2"})}},
      Every("dsj", Silent(kNoLine)),
      Every("hidep2statusbar", Silent(kNoLine)),
      // A page that is no number ends the line by an error.
      Every("mo", Prints({"Internal Error: '' is not a valid page number"})),
      Every("brim", Silent("MenuWords.BrimShowsTheMapsFolder")),
      Every("warp", Silent("BrickEntrance.AllTogetherBricksGrowFromTheirCentre")),
      Every("sss", Prints({"Sorry, no more super sexy sounds..."})),
      Every("ddd", Prints({"94"})),
      // ---- the local-game words (the menu runs them as a local game)
      LocalOnly("gottago", Silent(kNoLine)),
      LocalOnly("gorehunger", Silent(kNoLine)),
      LocalOnly("alienblaster", Prints({"aliens rewards you"})),
      LocalOnly("starbloom", Silent(kToggled)),
      LocalOnly("comeonlady", Silent(kToggled)),
      LocalOnly("lolgrenade", Silent(kToggled)),
      LocalOnly("bloodrain", Silent(kToggled)),
      LocalOnly("bloodmonitor", Silent(kToggled)),
      LocalOnly("bloodpunk", Silent(kToggled)),
      LocalOnly("magiclevel", Silent(kToggled)),
      LocalOnly("drunkrocket", Silent(kToggled)),
      LocalOnly("psyhodelia", Silent(kToggled)),
      LocalOnly("moon", Silent(kToggled)),
      LocalOnly("starwars", Silent(kToggled)),
      LocalOnly("slowgame", Silent(kNoLine)),
      LocalOnly("god", Prints({"\"god\" is \"0\". Default is \"0\". Possible range is 0-1."})),
      Every("shit", Prints({"lol"})),
      // ---- server administration
      Row{"getplayersid",
          {Prints({"Use this command in the match"}), Prints(kPlayers), Prints(kPlayers), Prints(kPlayers)}},
      Row{"kickplayer",
          {kInMatch, Prints({"This command for multiplayer only."}),
           Prints(
               {"Usage: kickplayer <playerid>", "= ID = Name ============ ", "     0     player", "     1     lister"}),
           Prints({"Serverside command."})}},
      Row{"banplayer",
          {kInMatch, Prints({"This command for multiplayer only."}),
           Prints(
               {"Usage: banplayer <playerid>", "= ID = Name ============ ", "     0     player", "     1     lister"}),
           Prints({"Serverside command."})}},
      Every("rcon", Prints({"Usage: rcon <command>"})),
      Every("rconpassword", Prints({"\"rconpassword\" is undefined. rcon currently disabled."})),
      Every("sv_hostname", Prints({"\"sv_hostname\" is \"*\""})),
      Every("sv_maplistfile", Prints({"\"sv_maplistfile\" is \"maplist.txt\""})),
      Every("sv_port", Prints({"sv_port is \"{port}\""})),
      // ---- last, the words that change or end the game
      Row{"sv_lock",
          {kLocalOnly, kLocalOnly,
           Then(Prints({"Server's commands now locked."}), "fraglimit 7", {"server commands locked!"}), kLocalOnly}},
      Row{"nextmap",
          {kServerOnly, kServerOnly,
           Prints({"Reading maplist...*", "Random map picked from maplist is: dm1", "Map reborned (*)"}), kServerOnly},
          {{kServer, kClient, "Map reborned (*)"}}},
      Row{"restart",
          {kNoServer, Prints({"Map reborned (Crucible)"}), Prints({"Map reborned (*)"}),
           Prints({"server side command."})},
          {{kServer, kClient, "Map reborned (*)"}}},
      // A test player; the client may add none.
      Row{"d_add",
          {Prints({"Player created: #0 debug_", "debug_ join the game", "invalid model+skin name (dovav+defaut)"}),
           Prints({"Player created: #2 debug_", "debug_ join the game", "invalid model+skin name (dovav+defaut)"}),
           Prints({"Player created: #2 debug_", "debug_ join the game", "invalid model+skin name (dovav+defaut)"}),
           Nothing()},
          {{kServer, kClient, "invalid model+skin name (dovav+defaut)"}}},
      // Only the client has a server to go back to.
      Row{"reconnect",
          {Prints({"invalid ip address stored in reconnect command, you cant connect."}),
           Prints({"invalid ip address stored in reconnect command, you cant connect."}),
           Prints({"invalid ip address stored in reconnect command, you cant connect."}),
           Then(Silent("VrlNetJoin.AReconnectRightAfterLeavingIsAnswered"), "getplayersid",
                {"= ID = Name ============ ", "     0     player", "     1     lister", "     2     debug_"})},
          {{kClient, kServer, "lister join the game"}, {kClient, kClient, "invalid model+skin name (dovav+defaut)"}}},
      // The server's own call; the client's calls are the votes test's.
      // The caller and the server's test player (a bot) are two yes of
      // three, over the 60 percent needed: the vote passes on the server's
      // next frame, which may come before the line after it is read.
      Row{"callvote fraglimit 5",
          {Nothing(), Prints({"VOTE aborted: voting ability only for multiplayer."}),
           Prints({"player called a VOTE: fraglimit 5", "?VOTE Passed (fraglimit 5)"}),
           Typed("callvote", Silent("VrlNetVotes.AClientsCallIsRefusedPassedOrCancelledByTheServer"))},
          {{kServer, kClient, "player called a VOTE: fraglimit 5"},
           {kServer, kServer, "VOTE Passed (fraglimit 5)"},
           {kServer, kClient, "VOTE Passed (fraglimit 5)"}}},
      Row{"disconnect",
          {Then(Nothing(), "getplayersid", kLeftToMenu), Then(Prints({}), "getplayersid", kLeftToMenu),
           Then(Prints({}), "getplayersid", kLeftToMenu), Then(Prints({}), "getplayersid", kLeftToMenu)},
          {{kClient, kServer, "lister has left the game."}}},
      // The server's lock ended with its game.
      Every("fraglimit 7", Prints({"\"fraglimit\" is set to \"7\"*"})),
      Every("leavearena", Silent("CommandTest.DisconnectEndsTheGame")),
  };
}

// Not typed here: "quit" ends each program at the end of the test (its exit
// status is checked), and "halfquit" would leave it running hidden (its
// effect is checked by MainWindow.HalfQuitStopsTheFramesAndHidesTheWindow).
TEST(VrlConsoleWords, EveryWordInEveryRole) {
  vrltest::TempDir dir;
  std::array<Program, kRoles> p;
  p[kMenu].ip = "127.0.44.1";
  p[kLocal].ip = "127.0.44.2";
  p[kServer].ip = "127.0.44.3";
  p[kClient].ip = "127.0.44.4";
  ASSERT_TRUE(p[kMenu].host.Start(p[kMenu].ip, {}, false)) << p[kMenu].host.Output();
  ASSERT_TRUE(p[kLocal].host.Start(p[kLocal].ip, {{"VRL_INPUT_SCRIPT", LocalGameScript(dir)}}, false))
      << p[kLocal].host.Output();
  ASSERT_TRUE(p[kLocal].host.WaitFor("Player created: #1 player2", 60000)) << p[kLocal].host.Output();
  ASSERT_TRUE(p[kServer].host.Start(p[kServer].ip)) << p[kServer].host.Output();
  // "nextmap" picks from a list of one map that suits a network game.
  std::ofstream(p[kServer].host.Home() + "/maplist.txt") << "dm1\n";
  ASSERT_TRUE(p[kClient].host.Start(p[kClient].ip, {}, false)) << p[kClient].host.Output();
  p[kClient].host.Line("name lister");
  p[kClient].host.Line("connect " + p[kServer].host.Address().Text());
  ASSERT_TRUE(p[kServer].host.WaitFor("console: lister join the game", 30000)) << p[kServer].host.Output();
  ASSERT_TRUE(p[kClient].host.WaitFor("Player created: #1 lister", 30000)) << p[kClient].host.Output();
  ASSERT_TRUE(p[kClient].Await("Server's maxplayers is: 4", 0)) << p[kClient].host.Output();

  const auto check = [&](Role role, const std::string& line, const Lines& pattern) {
    Lines want;
    for (const std::string& l : pattern)
      want.push_back(Replace(Replace(Replace(l, "{ip}", p[role].ip), "{server_ip}", p[kServer].ip), "{port}",
                             std::to_string(p[role].host.Address().port)));
    const Lines got = p[role].Run(line);
    EXPECT_TRUE(Match(want, 0, got, 0)) << "\"" << line << "\" in the " << kRoleNames[role]
                                        << "\n  expected:" << Show(want) << "\n  printed:" << Show(got);
  };
  // The client answers first, so that what a row does to the server's
  // match reaches the client after its own answer.
  const Role order[] = {kMenu, kLocal, kClient, kServer};
  for (const Row& row : Table()) {
    std::array<size_t, kRoles> marks{};
    for (Role role : order) marks[role] = p[role].Mark();
    for (Role role : order) {
      const Said& s = row.said[role];
      const std::string& line = s.typed.empty() ? row.line : s.typed;
      check(role, line, s.lines);
      if (s.lines.empty() && s.silent.empty())
        ADD_FAILURE() << "\"" << line << "\" in the " << kRoleNames[role] << " prints nothing and names no test";
      for (const Await& a : row.awaits) {
        if (a.after != role) continue;
        EXPECT_TRUE(p[a.on].Await(a.line, marks[a.on]))
            << "\"" << row.line << "\": the " << kRoleNames[a.on] << " never printed " << a.line;
      }
      if (!s.then.empty()) check(role, s.then, s.then_lines);
    }
  }
  for (Role role : order) EXPECT_EQ(p[role].host.Quit(), 0) << kRoleNames[role];
}

}  // namespace
