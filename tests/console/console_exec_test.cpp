// Line execution: the working copy, echo, typed-line history, comments,
// chat lines, the plug-in hand-off, the quiet flags, the handler table and
// the general commands.
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "game/frame/frame_state.h"
#include "game/protocol/sounds.h"
#include "game/world/match/match_start.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "tests/console/console_fixture.h"

namespace vrltest {
namespace {

// Adds nothing to ConsoleTest. Handlers that a test registers, such as "throwing" or "again",
// don't leak into the next test, because SetUp clears the command table and registers the standard
// commands anew.
class ExecTest : public ConsoleTest {};

std::vector<std::string> g_bot_lines;
// SendToAll and SendToHost both append here, so an entry does not tell which road a message took.
// A size that stays the same therefore rules out both.
std::vector<std::vector<uint8_t>> g_exec_sent;
std::vector<std::pair<std::string, std::vector<uint8_t>>> g_sent_to_players;  // by player name
std::vector<std::pair<uint16_t, std::string>> g_demo_says;
int g_talk_sounds = 0;

// Empties the recorders, then points the ports at them. No plug-in is marked as loaded here: a
// test that expects lines in g_bot_lines must also set BotDllHandle. Recording answers true, so
// chat reaches the WriteRecord spy as well.
void InstallSpies() {
  g_bot_lines.clear();
  g_exec_sent.clear();
  g_sent_to_players.clear();
  g_demo_says.clear();
  g_talk_sounds = 0;
  vrl::BotPort().Command = [](const std::string& l) { g_bot_lines.push_back(l); };
  // The expectation sits inside the hook, so a message sent without asking for acknowledgement
  // fails whichever test caused it.
  vrl::NetPort().SendToAll = [](const uint8_t* d, size_t n, bool ack) {
    EXPECT_TRUE(ack);
    g_exec_sent.emplace_back(d, d + n);
  };
  vrl::NetPort().SendToHost = [](const uint8_t* d, size_t n, bool ack) {
    EXPECT_TRUE(ack);
    g_exec_sent.emplace_back(d, d + n);
  };
  vrl::NetPort().SendToPlayer = [](const vrl::Tplayer& p, const uint8_t* d, size_t n, bool ack) {
    EXPECT_TRUE(ack);
    g_sent_to_players.emplace_back(p.name.Str(), std::vector<uint8_t>(d, d + n));
  };
  vrl::DemoPort().Recording = [] { return true; };
  // A say record is the speaker's id in two bytes, low byte first, then a length byte, then the
  // text. The ASSERT comes before d[2] is read and leaves the lambda on a record too short to hold
  // those three bytes. Bytes 02 01 give the id 0x0102.
  vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t* d, size_t n) {
    EXPECT_EQ(kind, 52);
    ASSERT_GE(n, 3u);
    EXPECT_EQ(n, 3u + d[2]);
    g_demo_says.emplace_back(static_cast<uint16_t>(d[0] | d[1] << 8), std::string(d + 3, d + n));
  };
  vrl::WorldToSound().PlaySoundAt = [](int id, double, double) {
    if (id == vrl::SND_TALK) ++g_talk_sounds;
  };
}

// The fields not set here stay zero from the value initialisation, remote among them; that is what
// sets this player apart from the mates and foes added with remote = 1.
int AddLocalPlayer(const char* name, uint16_t dxid, uint8_t team, const char* location = "") {
  vrl::Tplayer p{};
  p.name = name;
  p.dxid = dxid;
  p.team = team;
  p.location = location;
  return vrl::RegisterPlayer(p);
}

TEST_F(ExecTest, EchoShowsTheWorkingCopy) {
  // The echo shows the line after lower-casing and removal of double quotes, so FragLimit "10"
  // comes back as fraglimit 10. The second line is the setting's own answer.
  EXPECT_EQ(Run("FragLimit \"10\""), (Lines{"fraglimit 10", "\"fraglimit\" is set to \"10\""}));
  EXPECT_EQ(Run("NoSuchWord At All"), Lines{"nosuchword at all"});
  vrl::Console().NoEcho = 1;
  EXPECT_EQ(Run("nosuchword"), Lines{});
}

TEST_F(ExecTest, CommentsEmptyLinesAndBlanks) {
  EXPECT_EQ(Run(""), Lines{});
  EXPECT_EQ(Run("//fraglimit 5"), Lines{});
  EXPECT_EQ(Run("// fraglimit 5"), Lines{});
  EXPECT_EQ(vrl::Vars().fraglimit, 0);
  // One slash does not start a comment: it is echoed like an unknown word, while a line starting
  // with two slashes is not even echoed.
  EXPECT_EQ(Run("/"), Lines{"/"});
  // Two leading blanks: word 0 is empty and nothing runs.
  EXPECT_EQ(Run("  fraglimit 5"), Lines{"  fraglimit 5"});
  EXPECT_EQ(vrl::Vars().fraglimit, 0);
  // Two blanks between the words: word 1 is empty, so the line prints.
  EXPECT_EQ(Run("fraglimit  5"),
            (Lines{"fraglimit  5", "\"fraglimit\" is \"0\". Default is \"0\". Possible range is 0-999."}));
  // Tabs are ordinary characters.
  EXPECT_EQ(Run("fraglimit\t5"), Lines{"fraglimit\t5"});
  EXPECT_EQ(vrl::Vars().fraglimit, 0);
}

// Entry 0 is an empty line that stays in front, and the newest typed line goes in at index 1. Only
// a repeat of that newest line is dropped: "echo One" twice gives size 2, the comment makes 3, and
// "echo One" again makes 4, because the comment now lies between the two copies.
TEST_F(ExecTest, HistoryKeepsOneCopyOfTheNewestLine) {
  auto& h = vrl::Console().CommandHistory;
  Run("echo One");
  Run("echo One");
  ASSERT_EQ(h.size(), 2u);
  EXPECT_EQ(h[0], "");
  EXPECT_EQ(h[1], "echo One");
  Run("// a Comment");
  EXPECT_EQ(h[1], "// a Comment");
  Run("echo One");
  EXPECT_EQ(h.size(), 4u);
  RunQuiet("echo two");
  EXPECT_EQ(h.size(), 4u);
  vrl::Console().NoHistory = 1;
  Run("echo three");
  EXPECT_EQ(h.size(), 4u);
  vrl::Console().NoHistory = 0;
  for (int i = 0; i < 3000; ++i) Run("echo " + std::to_string(i));
  // The limit counts the empty entry 0 too, so the typed lines kept are one fewer than
  // kCommandHistoryMax.
  EXPECT_EQ(h.size(), vrl::kCommandHistoryMax);
  EXPECT_EQ(h[0], "");
  EXPECT_EQ(h[1], "echo 2999");
}

TEST_F(ExecTest, PasswordNeverInTheClear) {
  InstallSpies();
  vrl::BotHost().BotDllHandle = reinterpret_cast<void*>(1);
  for (const std::string line : {"rconpassword Secret1", "RconPassword Secret1", "RCONPASSWORD \"Secret1\""}) {
    SCOPED_TRACE(line);
    window_lines().clear();
    g_bot_lines.clear();
    const Lines out = Run(line);
    // The search leaves out the first letter so that it catches both the typed "Secret1" and a
    // lower-cased "secret1". The same search covers the printed lines, the window lines, the
    // history and what the plug-in receives.
    for (const auto& l : out) EXPECT_EQ(l.find("ecret1"), std::string::npos) << l;
    for (const auto& l : window_lines()) EXPECT_EQ(l.find("ecret1"), std::string::npos) << l;
    for (const auto& l : vrl::Console().CommandHistory) EXPECT_EQ(l.find("ecret1"), std::string::npos) << l;
    ASSERT_EQ(g_bot_lines.size(), 1u);
    EXPECT_EQ(g_bot_lines[0].find("ecret1"), std::string::npos);
    // Thirteen characters are the twelve of the word and one blank. Whatever case was typed, the
    // echo shows the word in lower case.
    EXPECT_EQ(out.front().substr(0, 13), "rconpassword ");
  }
  // The password is the raw text, double quotes kept.
  EXPECT_EQ(vrl::Vars().rconpassword, "\"Secret1\"");
  // The history keeps the word as it was typed, in capitals here, and masks only what follows it.
  EXPECT_EQ(vrl::Console().CommandHistory[1], "RCONPASSWORD *******");
}

TEST_F(ExecTest, PluginGetsEveryNonChatLineRaw) {
  InstallSpies();
  Run("echo x");
  EXPECT_TRUE(g_bot_lines.empty());  // no plug-in loaded
  vrl::BotHost().BotDllHandle = reinterpret_cast<void*>(1);
  // A quiet line still goes to the plug-in, with its capitals and quotes. Of the three lines run
  // from here, the comment and the chat line are held back, which leaves one entry.
  RunQuiet("MyBotCmd \"Arg\"");
  Run("// comment");
  Run("say hi");
  EXPECT_EQ(g_bot_lines, std::vector<std::string>{"MyBotCmd \"Arg\""});
}

TEST_F(ExecTest, QuietLineLeavesNoTraceAndClearsItsFlags) {
  const auto before = vrl::ConsoleLinesPrinted();
  RunQuiet("fraglimit 7");
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), before);
  EXPECT_EQ(vrl::Vars().fraglimit, 7);
  // Size 1 is the empty entry 0 alone: the quiet line was not stored.
  EXPECT_EQ(vrl::Console().CommandHistory.size(), 1u);
  EXPECT_EQ(vrl::PrintState().quiet_output, 0);
  EXPECT_EQ(vrl::Console().NoHistory, 0);
  // echo forces its output on, and output stays on afterwards.
  EXPECT_EQ(RunQuiet("echo Hello  World"), Lines{"Hello"});
  // An error inside a quiet line still clears both flags.
  vrl::RegisterConsoleCommand("throwing", [](const vrl::ConsoleLine&) { throw std::runtime_error("x"); });
  // The exception must reach the caller, yet both flags have to be cleared on the way out. If they
  // stayed set, later lines would print nothing and would not be kept in the history.
  EXPECT_THROW(vrl::ConsoleExecuteLineQuiet("throwing"), std::runtime_error);
  EXPECT_EQ(vrl::PrintState().quiet_output, 0);
  EXPECT_EQ(vrl::Console().NoHistory, 0);
}

TEST_F(ExecTest, NestedQuietLineTurnsOutputBackOn) {
  vrl::RegisterConsoleCommand("inner", [](const vrl::ConsoleLine&) {
    // The inner quiet line clears the output flag when it ends and does not put back the outer
    // line's value. So its own answer to "fraglimit 3" stays hidden, but the print after it shows
    // although the outer line was quiet too.
    vrl::ConsoleExecuteLineQuiet("fraglimit 3");
    vrl::ConsolePrint("after inner");
  });
  EXPECT_EQ(RunQuiet("inner"), Lines{"after inner"});
}

TEST_F(ExecTest, HandlerTableAndLocalGameWords) {
  // Static storage lets the lambda count without a capture. The value would outlive one run of the
  // test, hence the reset on the next line.
  static int runs = 0;
  runs = 0;
  vrl::RegisterConsoleCommand(
      "funword", [](const vrl::ConsoleLine&) { ++runs; }, vrl::kLocalGameOnly);
  Say("funword");
  EXPECT_EQ(runs, 1);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // On a server the handler is skipped without a message. The one line printed is the echo, which
  // Run leaves on and Say would turn off.
  EXPECT_EQ(Run("funword"), Lines{"funword"});  // only its echo
  EXPECT_EQ(runs, 1);
  // A word must stand alone.
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  Say("funwordx");
  EXPECT_EQ(runs, 1);
  EXPECT_FALSE(vrl::RegisterConsoleCommand("", [](const vrl::ConsoleLine&) {}));
  EXPECT_NE(vrl::FindConsoleCommand("echo"), nullptr);
}

TEST_F(ExecTest, RunawayNestingStops) {
  // The handler runs its own word again, so only the depth limit ends the recursion. The line that
  // goes too deep is skipped with a message, and the calls above it then return.
  vrl::RegisterConsoleCommand("again", [](const vrl::ConsoleLine&) { vrl::ConsoleExecuteLine("again"); });
  const Lines out = Say("again");
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), "^1console lines nested too deep, line skipped.");
  // The depth must be back at zero after the unwinding, or later lines would start closer to the
  // limit. The echo that follows shows that the console still takes lines.
  EXPECT_EQ(vrl::Console().LineDepth, 0);
  EXPECT_EQ(Say("echo still working"), Lines{"still working"});
}

TEST_F(ExecTest, ChatInALocalGameDoesNothing) {
  InstallSpies();
  AddLocalPlayer("Me", 7, 2);
  EXPECT_EQ(Run("say hello"), Lines{});
  // The typed text is a backslash followed by the message, the short form of a chat line. Like
  // "say", it is not echoed here, nor sent, nor given a sound.
  EXPECT_EQ(Run("\\hello"), Lines{});
  EXPECT_TRUE(g_exec_sent.empty());
  EXPECT_EQ(g_talk_sounds, 0);
}

TEST_F(ExecTest, ChatOnAServer) {
  InstallSpies();
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  AddLocalPlayer("Me", 0x0102, 1, "Tower");
  // The chat word is matched in any case, but the text after it is taken raw: capitals and quotes
  // survive, unlike in the working copy used for settings.
  EXPECT_EQ(Run("SAY Hello \"World\""), Lines{"Me^7^n: ^5Hello \"World\""});
  ASSERT_EQ(g_exec_sent.size(), 1u);
  const std::string text = "Hello \"World\"";
  // The message is the kind byte 0x04, the sender's id with its low byte first, a length byte and
  // the text. For 0x0102 and these 13 characters it starts 04 02 01 0D.
  std::vector<uint8_t> want{0x04, 0x02, 0x01, static_cast<uint8_t>(text.size())};
  want.insert(want.end(), text.begin(), text.end());
  EXPECT_EQ(g_exec_sent[0], want);
  EXPECT_EQ(g_demo_says.back(), (std::pair<uint16_t, std::string>{0x0102, text}));
  EXPECT_EQ(g_talk_sounds, 1);
  // Chat lines are not echoed and chat typed in the chat line shows though quiet.
  EXPECT_EQ(RunQuiet("\\quiet one"), Lines{"Me^7^n: ^5quiet one"});
  // Team chat in a team game, at a location: a server sends it to the
  // team mates only, acknowledged.
  vrl::Vars().gametype = 2;
  // Mate shares team 1 with the speaker and Foe is on team 0. Both are remote, so the team alone
  // decides which of them gets the message.
  for (const auto& [name, dxid, team] : {std::tuple{"Mate", 0x0201, 1}, std::tuple{"Foe", 0x0202, 0}}) {
    vrl::Tplayer p{};
    p.name = name;
    p.dxid = static_cast<uint16_t>(dxid);
    p.team = static_cast<uint8_t>(team);
    p.remote = 1;
    vrl::RegisterPlayer(p);
  }
  const size_t to_all = g_exec_sent.size();
  EXPECT_EQ(Run("say_team Go"), Lines{"Me^7^n (Tower^7^n): ^5Go"});
  // An unchanged count shows that the team line was not broadcast as well, which would have let
  // Foe read it.
  EXPECT_EQ(g_exec_sent.size(), to_all);
  ASSERT_EQ(g_sent_to_players.size(), 1u);
  EXPECT_EQ(g_sent_to_players[0].first, "Mate");
  // Team chat has its own kind byte, 0x43, with the same layout after it. The location appears in
  // the line printed here but is not part of the message, which carries just the two letters.
  EXPECT_EQ(g_sent_to_players[0].second, (std::vector<uint8_t>{0x43, 0x02, 0x01, 2, 'G', 'o'}));
  // Team chat outside a team game goes as plain chat.
  vrl::Vars().gametype = 0;
  Run("say_team Go");
  EXPECT_EQ(g_exec_sent.back()[0], 0x04);
  const size_t n = g_exec_sent.size();
  // With a blank after the word but no text, the line counts as chat and vanishes without echo or
  // message. Without the blank, as in "say" below, it is an ordinary unknown word and is echoed.
  EXPECT_EQ(Run("say_team "), Lines{});
  EXPECT_EQ(g_exec_sent.size(), n);
  EXPECT_EQ(Run("say"), Lines{"say"});  // an ordinary word
  EXPECT_EQ(g_exec_sent.size(), n);
}

TEST_F(ExecTest, ChatOnADedicatedServerAndASpectatorClient) {
  InstallSpies();
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  EXPECT_EQ(Run("say hi all"), Lines{"^%Dedicated^7: ^5hi all"});
  ASSERT_EQ(g_exec_sent.size(), 1u);
  // No player is registered in this test, so the line speaks under the dedicated name and both id
  // bytes are zero.
  EXPECT_EQ(g_exec_sent[0][1], 0);
  EXPECT_EQ(g_exec_sent[0][2], 0);
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::Vars().spectator = 1;
  EXPECT_EQ(Run("say hi"), Lines{"Spectators can't chat."});
  // The count stays at one: the spectator's line is refused before anything is sent.
  EXPECT_EQ(g_exec_sent.size(), 1u);
  // A very long text is cut to what the length byte can describe: the demo
  // record keeps 255 characters. A message holds at most 244 (a longer one
  // would be refused by the send queue), so such a line is not sent.
  vrl::Vars().spectator = 0;
  Run("say " + std::string(400, 'a'));
  EXPECT_EQ(g_exec_sent.size(), 1u);
  EXPECT_EQ(g_demo_says.back(), (std::pair<uint16_t, std::string>{0, std::string(255, 'a')}));
  Run("say " + std::string(245, 'b'));
  EXPECT_EQ(g_exec_sent.size(), 1u);
  // The longest text a message holds goes out whole.
  Run("say " + std::string(244, 'c'));
  ASSERT_EQ(g_exec_sent.size(), 2u);
  EXPECT_EQ(g_exec_sent[1][3], 244);
  // Four bytes come before the text: kind, two for the id and the length. The longest message is
  // therefore 248 bytes.
  EXPECT_EQ(g_exec_sent[1].size(), 244u + 4u);
  EXPECT_EQ(g_exec_sent[1].back(), 'c');
}

TEST_F(ExecTest, GeneralCommands) {
  EXPECT_EQ(Say("echo Hello World"), Lines{"Hello World"});
  EXPECT_EQ(Say("echo \"Quoted\" Text"), Lines{"\"Quoted\" Text"});
  EXPECT_EQ(Say("echo"), Lines{});
  EXPECT_EQ(Say("sss"), Lines{"Sorry, no more ^5s^7uper ^5s^7exy ^5s^7ounds..."});
  EXPECT_EQ(Say("ddd"), Lines{"94"});

  vrl::Console().CommandNames = {"bind", "echo"};
  EXPECT_EQ(Say("cmdlist"), (Lines{"^2------------------", "bind", "echo", "^2------------------"}));
  vrl::Console().CommandNames.clear();
  // An empty name list still prints both rules, so the frame does not depend on there being names.
  EXPECT_EQ(Say("cmdlist"), (Lines{"^2------------------", "^2------------------"}));

  vrl::Console().ConsoleScroll = 5;
  Say("echo a");
  EXPECT_EQ(Say("clear"), Lines{"VRL Engine ver 075."});
  // The version line is printed after the wipe, which is why one line remains and the echoed "a"
  // is gone. The scroll position goes back to zero with it.
  EXPECT_EQ(vrl::ConsoleHistorySize(), 1u);
  EXPECT_EQ(vrl::Console().ConsoleScroll, 0);

  Say("toggleconsole");
  EXPECT_EQ(vrl::Frame().ConsoleOpen, 1);
  Say("toggleconsole");
  EXPECT_EQ(vrl::Frame().ConsoleOpen, 0);
  Say("noconsolescroll");
  EXPECT_EQ(vrl::Console().NoWheelConsoleScroll, 1);

  const Lines t = Say("currenttime");
  ASSERT_EQ(t.size(), 1u);
  // Only the start of the line is compared, since the time after it changes from run to run.
  EXPECT_EQ(t[0].rfind("current time is: ^3", 0), 0u);

  static std::vector<std::string> params{"+map", "dm1"};
  vrl::Console().Params = params;
  EXPECT_EQ(Say("cmdline"), Lines{"+map dm1"});
}

TEST_F(ExecTest, QuitDisconnectsOutsideTheMenuThenCloses) {
  static std::vector<std::string> order;
  order.clear();
  // The end of the game brings the menu back, and fails here.
  vrl::ConsoleToMenu().ReturnToMenu = [] {
    // The entry records whether closing had already been requested when the hook ran, so the order
    // of the two steps can be checked afterwards. The throw then shows that a failed disconnect
    // does not keep the game from closing.
    order.push_back(vrl::Frame().CloseRequested ? "disconnect after close" : "disconnect");
    throw std::runtime_error("socket gone");
  };
  Say("quit");
  EXPECT_EQ(order, std::vector<std::string>{"disconnect"});
  EXPECT_EQ(vrl::Frame().CloseRequested, 1);
  order.clear();
  vrl::Frame().CloseRequested = 0;
  // In the menu there is no game to leave: the hook is not called and only the close request is
  // set.
  vrl::Frame().InMenu = 1;
  Say("quit");
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(vrl::Frame().CloseRequested, 1);
}

TEST_F(ExecTest, HalfQuitSavesTheRecordingThenStopsTheFrames) {
  static std::vector<std::string> order;
  order.clear();
  vrl::DemoPort().Recording = [] { return true; };
  vrl::DemoPort().StopRecording = [](int reason) {
    // The timer's state is noted at the moment of the call. "running" proves that the recording is
    // ended before the frames are stopped; the 4 is the reason handed to StopRecording.
    order.push_back("stop " + std::to_string(reason) + (vrl::Frame().DXTimer.MayProcess ? " running" : " stopped"));
  };
  vrl::Frame().DXTimer.MayProcess = true;
  Say("halfquit");
  EXPECT_EQ(order, (std::vector<std::string>{"stop 4 running"}));
  EXPECT_FALSE(vrl::Frame().DXTimer.MayProcess);
  // Without a recording only the frames stop.
  order.clear();
  vrl::Frame().DXTimer.MayProcess = true;
  vrl::DemoPort().Recording = [] { return false; };
  Say("halfquit");
  EXPECT_TRUE(order.empty());
  EXPECT_FALSE(vrl::Frame().DXTimer.MayProcess);
  vrl::DemoPort().StopRecording = nullptr;
  vrl::DemoPort().Recording = nullptr;
}

// The local-game group: taken in a local game only; in a network game the
// words do nothing and print nothing.
TEST_F(ExecTest, LocalGameWords) {
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
  auto& fun = vrl::MatchFlow().FunModes;
  EXPECT_EQ(Say("god"), Lines{"\"god\" is \"0\". Default is \"0\". Possible range is 0-1."});
  EXPECT_EQ(Say("god 1"), Lines{"\"god\" is set to \"1\""});
  EXPECT_EQ(fun.god, 1);
  // A value outside 0-1 is ignored without a message, and the flag keeps its earlier 1.
  EXPECT_EQ(Say("god 2"), Lines{});
  EXPECT_EQ(fun.god, 1);
  EXPECT_EQ(Say("god 0"), Lines{"\"god\" is set to \"0\""});
  EXPECT_EQ(fun.god, 0);
  EXPECT_EQ(Say("alienblaster"), Lines{"aliens rewards you"});
  EXPECT_EQ(Say("alienblaster"), Lines{});
  EXPECT_EQ(fun.alienblaster, 0);
  // Pairs a word with the byte it switches, so one loop can check them all. The last flag lives in
  // the settings, not in FunModes.
  const struct {
    const char* word;
    uint8_t* flag;
  } toggles[] = {
      {"starbloom", &fun.starbloom},   {"comeonlady", &fun.comeonlady},        {"lolgrenade", &fun.lolgrenade},
      {"bloodrain", &fun.bloodrain},   {"bloodmonitor", &fun.bloodmonitor},    {"bloodpunk", &fun.bloodpunk},
      {"magiclevel", &fun.magiclevel}, {"drunkrocket", &fun.drunkrocket},      {"moon", &fun.moon},
      {"starwars", &fun.starwars},     {"psyhodelia", &vrl::Vars().psyhodelia}};
  for (const auto& t : toggles) {
    EXPECT_EQ(Say(t.word), Lines{}) << t.word;
    EXPECT_EQ(*t.flag, 1) << t.word;
    // The second call must bring the flag back to 0, which tells a toggle from a word that only
    // switches on.
    Say(t.word);
    EXPECT_EQ(*t.flag, 0) << t.word;
  }
  EXPECT_EQ(Say("shit"), Lines{"lol"});
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  EXPECT_EQ(Say("god"), Lines{});
  EXPECT_EQ(Say("god 1"), Lines{});
  EXPECT_EQ(fun.god, 0);
  Say("moon");
  EXPECT_EQ(fun.moon, 0);
  // This word answers on a server too, so it is not one of the local-game words.
  EXPECT_EQ(Say("shit"), Lines{"lol"});
  vrl::SetNetworkRole(vrl::NetRole::kLocal);
}

// "echo" and "bind" take the words up to the first empty one; every line
// is cut to one length, whichever road it came by.
TEST_F(ExecTest, WordsUpToTheFirstEmptyOneAndOneLineCap) {
  EXPECT_EQ(Say("echo a B  c"), Lines{"a B"});
  EXPECT_EQ(Say("echo a \"q\" "), Lines{"a \"q\""});
  Say("bind f EXEC My  Config");
  // The bind is stored under the capital letter although "f" was typed. The command word is
  // lower-cased, its argument keeps its case, and "Config" is lost because the double blank makes
  // an empty word before it.
  EXPECT_EQ(vrl::Keys().KeyBinds['F'], "exec My");
  const std::string word(vrl::kMaxConsoleLine, 'x');
  const auto out = Say("echo " + word);
  ASSERT_EQ(out.size(), 1u);
  // The whole line is cut, not the text alone: "echo " takes five of the kMaxConsoleLine
  // characters, so five fewer of the x's come through.
  EXPECT_EQ(out[0], word.substr(0, vrl::kMaxConsoleLine - 5));
}

TEST_F(ExecTest, HelpPicture) {
  vrl::ResetFrameState();
  vrl::Frame().FrameTime = 1000;
  vrl::Frame().InMenu = 1;
  EXPECT_EQ(Say("help"), Lines{"Sorry, she isn't at workplace."});
  EXPECT_EQ(vrl::Frame().HelpShownUntil, 0u);
  vrl::Frame().InMenu = 0;
  EXPECT_EQ(Say("help"), Lines{});
  // The picture lasts 8000 from the moment of the command: 1000 + 8000 = 9000.
  EXPECT_EQ(vrl::Frame().HelpShownUntil, 9000u);
  EXPECT_FALSE(vrl::Frame().HelpLines[0].empty());
  const std::string first = vrl::Frame().HelpLines[0];
  vrl::Frame().FrameTime = 5000;
  Say("help");
  // Asking again at 5000, while the picture is up, neither extends the time nor changes the lines.
  EXPECT_EQ(vrl::Frame().HelpShownUntil, 9000u);
  EXPECT_EQ(vrl::Frame().HelpLines[0], first);
  vrl::Frame().FrameTime = 9000;
  Say("help");
  // At 9000 the time is already over, since the end itself is not included, so the command starts
  // a new period: 9000 + 8000 = 17000.
  EXPECT_EQ(vrl::Frame().HelpShownUntil, 17000u);
}

TEST_F(ExecTest, AuthorizationWordIsASetting) {
  EXPECT_EQ(vrl::Vars().cl_botauthword.Str(), "qzv");
  EXPECT_EQ(Say("qzv"), Lines{});
  EXPECT_EQ(vrl::BotHost().BotDllAuthorized, 1);
  vrl::BotHost().BotDllAuthorized = 0;
  vrl::Vars().cl_botauthword = "Other";
  Say("qzv");
  EXPECT_EQ(vrl::BotHost().BotDllAuthorized, 0);
  // The setting holds a capital letter and the typed word does not, yet they match: the comparison
  // ignores case. The previous word stopped working as soon as the setting changed.
  Say("other");
  EXPECT_EQ(vrl::BotHost().BotDllAuthorized, 1);
  // It can never take the place of a command.
  vrl::BotHost().BotDllAuthorized = 0;
  vrl::Vars().cl_botauthword = "echo";
  Say("echo x");
  // With the setting equal to a command's name, the command wins and the flag stays 0.
  EXPECT_EQ(vrl::BotHost().BotDllAuthorized, 0);
}

}  // namespace
}  // namespace vrltest
