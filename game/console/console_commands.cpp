/*
 * Handles general console words such as echo, clear, quit and help with small functions that one
 * registration call binds to their names. Only echo reads its parsed line; the others print or act
 * on the shared console and frame state. Help draws nothing itself: it leaves two lines of text
 * and an end time in the frame state. The two quitting commands finish recording or game work
 * before they ask for the stop.
 */
#include "game/console/console_commands.h"

#include <ctime>
#include <exception>

#include "common/game_math.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/console/end_game.h"
#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"
#include "game/protocol/wire_values.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/player_io.h"

namespace vrl {
namespace {

// Each row holds two lines of text, the second possibly empty. The count 50 is repeated in CmdHelp
// and HelpPhrase, so all three change together; with fewer rows than the bound, the rest would
// hold null pointers.
constexpr const char* kHelpPhrases[50][2] = {
    {"Oops, i get in wrong", "place, at wrong time ;)"},
    {"Oops, Did i break", "your concentration?"},
    {"Yeah, you came", "all this way."},
    {"Oh, cmon. let me finish", "with my panties! *^_^*"},
    {"Do you want know my", "cell phone number?"},
    {"How can i help you?", ""},
    {"Has a miracle like", "this really happened?"},
    {"The pounding of my", "heart never ceases"},
    {"I gaze at you with this", "feeling that never ends"},
    {"What is the most delicate", "thing in this world?"},
    {"So tell me it's love", "Tell me that's love"},
    {"Suppose it's time to", "change the future"},
    {"I'll shine with a", "word from you"},
    {"I want to hear it", "from your voice"},
    {"Tell me you're", "going to love"},
    {"I'll just go home", ""},
    {"I'm really sorry, I have", "a lot of papers to write"},
    {"No, I can't.", ""},
    {"I know, I know.", ""},
    {"No, that's not true,", "I'm..."},
    {"I'm just kidding, don't", "take it so seriously."},
    {"Don't stay up too late,", "you'll be late for school."},
    {"If you want something,", "call someone else."},
    {"Stop joking!", ""},
    {"Something good will", "happen today."},
    {"What'll we do?", ""},
    {"You probably uncovered", "some sort of secret..."},
    {"Will you let me help you?", ""},
    {"You're the genius hacker.", ""},
    {"You gave me courage.", ""},
    {"If you could come", "with me..."},
    {"I'm sorry, are you okay?", ""},
    {"What are you doing here?", ""},
    {"We're just here for", "a short vacation."},
    {"Stay here tonight.", ""},
    {"Is something wrong?", ""},
    {"You guys make me forget", "all the bad things."},
    {"Hello?", ""},
    {"What's wrong? ", ""},
    {"Let's do it.", ""},
    {"So?", ""},
    {"That's right.", ""},
    {"No way.", ""},
    {"Really?", ""},
    {"A total playboy,", "don't you think?"},
    {"I have something", "in mind.. but.."},
    {"I love anime", "too much :)"},
    {"All of these men have", "one thing in common."},
    {"Why?", ""},
    {"Well...", ""},
};

// Any nonzero value counts as open, and the result is 0 or 1.
void CmdToggleConsole(const ConsoleLine&) { Frame().ConsoleOpen = Frame().ConsoleOpen ? 0 : 1; }

void CmdNoConsoleScroll(const ConsoleLine&) { Console().NoWheelConsoleScroll = 1; }

void CmdClear(const ConsoleLine&) {
  Console().ConsoleScroll = 0;
  ClearConsoleHistory();
  // Printed after the history is emptied, or the clearing would remove it as well.
  ConsolePrint("VRL Engine ver " + std::string(kProtocolVersion) + ".");
}

void CmdEcho(const ConsoleLine& line) {
  // A bare echo leaves before quiet output is lifted, so it does not make later lines of a quiet
  // run visible.
  if (line.word1.empty()) return;
  const std::string text(WordsUntilEmpty(GetWordsFrom(line.raw, 1)));
  // The echo shows even inside a quiet line, and output stays on after it.
  PrintState().quiet_output = 0;
  ConsolePrint(text);
}

// The names come from the list LoadCommandNames fills out of contab.dat, not from the
// registrations. A newly registered command is missing here until that file names it, and after a
// failed load only the two rules print.
void CmdCmdList(const ConsoleLine&) {
  ConsolePrint("^2------------------");
  for (const auto& name : Console().CommandNames) ConsolePrint(name);
  ConsolePrint("^2------------------");
}

void CmdCmdLine(const ConsoleLine&) {
  const std::vector<std::string>& params = Console().Params;
  std::string text;
  for (size_t i = 0; i < params.size(); ++i) {
    // The blank goes before each parameter but the first, so "a" and "b" give "a b" with nothing
    // trailing.
    if (i) text += ' ';
    text += params[i];
  }
  ConsolePrint(text);
}

void CmdCurrentTime(const ConsoleLine&) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Starts empty, so a failed time conversion prints the label alone.
  char buf[32] = "";
  if (localtime_r(&now, &local)) std::strftime(buf, sizeof buf, "%H:%M:%S", &local);
  ConsolePrint(std::string("current time is: ^3") + buf);
}

// The console window is standard output, always shown: nothing to do.
void CmdShowCons(const ConsoleLine&) {}

void CmdHalfQuit(const ConsoleLine&) {
  // A running recording is saved before the frames stop.
  if (DemoRecordingNow()) DemoPort().StopRecording(kStopReason);
  HalfQuit();
}

void CmdQuit(const ConsoleLine&) {
  // In the menu the game-ending step is skipped and only the close is requested.
  if (!InMenu()) {
    // The window closes even when ending the game fails.
    try {
      EndGameQuietly();
    } catch (const std::exception&) {
    }
  }
  RequestClose();
}

void CmdHelp(const ConsoleLine&) {
  if (InMenu()) {
    ConsolePrint("Sorry, she isn't at workplace.");
    return;
  }
  // The frame shows the picture and its lines.
  auto& f = Frame();
  const uint32_t now = ConsoleFrameTime();
  // A call at tick 1000 sets the end to 9000; another at 5000 returns here, so repeating the
  // command neither changes the phrase nor prolongs it.
  if (TickAfter(f.HelpShownUntil, now)) return;
  // The unsigned sum can wrap: 4294967000 + 8000 gives 7704, which a plain greater-than would take
  // for long past.
  f.HelpShownUntil = now + 8000;
  // Indexes the table unchecked, so the draw has to stay within 0 to 49.
  const int n = Random(50);
  f.HelpLines[0] = kHelpPhrases[n][0];
  f.HelpLines[1] = kHelpPhrases[n][1];
}

void CmdSss(const ConsoleLine&) { ConsolePrint("Sorry, no more ^5s^7uper ^5s^7exy ^5s^7ounds..."); }
void CmdDdd(const ConsoleLine&) { ConsolePrint("94"); }

}  // namespace

// A number outside the table gives the first row: -1 and 50 both yield row 0, while 49 yields the
// last. The result points at the two strings of a static row, so it stays valid for the whole run
// and must not be freed.
const char* const* HelpPhrase(int n) { return kHelpPhrases[n < 0 || n >= 50 ? 0 : n]; }

// The handlers are local to this namespace block, so a new command can be reached by its word only
// once it has a line here.
void RegisterGeneralCommands() {
  RegisterConsoleCommand("toggleconsole", CmdToggleConsole);
  RegisterConsoleCommand("noconsolescroll", CmdNoConsoleScroll);
  RegisterConsoleCommand("clear", CmdClear);
  RegisterConsoleCommand("echo", CmdEcho);
  RegisterConsoleCommand("cmdlist", CmdCmdList);
  RegisterConsoleCommand("cmdline", CmdCmdLine);
  RegisterConsoleCommand("currenttime", CmdCurrentTime);
  RegisterConsoleCommand("showcons", CmdShowCons);
  RegisterConsoleCommand("halfquit", CmdHalfQuit);
  RegisterConsoleCommand("quit", CmdQuit);
  RegisterConsoleCommand("help", CmdHelp);
  RegisterConsoleCommand("sss", CmdSss);
  RegisterConsoleCommand("ddd", CmdDdd);
}

}  // namespace vrl
