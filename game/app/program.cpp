#include "game/app/program.h"

#include <SDL.h>
#include <unistd.h>

#include <csignal>
#include <exception>
#include <filesystem>

#include "common/display_check.h"
#include "common/file_paths.h"
#include "common/library_open.h"
#include "common/read_status.h"
#include "game/app/app_events.h"
#include "game/app/app_state.h"
#include "game/app/frame_timer.h"
#include "game/app/startup.h"
#include "game/app/test_shots.h"
#include "game/app/window_events.h"
#include "game/console/console_exec.h"
#include "game/demo/demo_container.h"
#include "game/frame/camera.h"
#include "game/frame/console_window.h"
#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"
#include "game/net/datagram_receive.h"
#include "game/net/lobby_client.h"
#include "game/platform/display_loss.h"
#include "game/platform/power_timer.h"
#include "game/platform/stop_signal.h"
#include "game/platform/video_probe.h"
#include "game/sound/models.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"

namespace vrl {
namespace {

std::string ProgramDirectory(const char* argv0) {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec && argv0 != nullptr) exe = std::filesystem::absolute(argv0, ec);
  return exe.parent_path().string();
}

// The script's input due by the next tick reaches the window; a long
// frame goes to the frame timer.
void PlayScript() {
  auto& f = Frame();
  InputEvent ev;
  while (f.Script.Due(App().TicksRun, ev)) {
    if (ev.kind == InputKind::LongFrame) f.DXTimer.StretchNextPass(static_cast<uint32_t>(ev.code));
    else HandleInputEvent(ev);
  }
}

// One tick: the script's input due now reaches the window (with the fixed
// clock it came before the pass, as the window's events do), then the frame
// routine runs. An error escaping the tick reaches the exception handler.
void Tick(void*) {
  if (!FixedClockInUse()) PlayScript();
  ArmShotBeforeTick(App().TicksRun);
  try {
    DXTimerTimer();
  } catch (const std::exception& e) {
    AppException(e.what());
  }
  SaveShotAfterTick(App().TicksRun);
  ++App().TicksRun;
  if (App().Switches.quit_after >= 0 && App().TicksRun >= App().Switches.quit_after) RequestClose();
}

StdinLines& Stdin() {
  static StdinLines s(0);
  return s;
}

}  // namespace

void LoadInputScript(const std::string& path) {
  std::string text;
  switch (ReadWholeFileStatus(path, text, 64u << 20)) {
    case ReadStatus::kOk:
      break;
    case ReadStatus::kTooLarge:
      ConsoleWindowAddLine("input script too large (more than 64 MB): " + path);
      return;
    case ReadStatus::kMissing:
      ConsoleWindowAddLine("input script not found: " + path);
      return;
    case ReadStatus::kFailed:
    case ReadStatus::kNotRegular:
      ConsoleWindowAddLine("input script unreadable: " + path);
      return;
  }
  std::vector<InputEvent> events;
  std::string error;
  if (!ParseInputScript(text, events, error)) {
    ConsoleWindowAddLine(error);
    return;
  }
  Frame().Script.Load(std::move(events));
}

int MainLoopPass() {
  auto& f = Frame();
  if (App().Switches.video == VideoBackend::Window) {
    InputEvent events[64];
    int n;
    do {
      n = PollSdlEvents(events, 64);
      for (int i = 0; i < n; ++i) HandleInputEvent(events[i]);
    } while (n == 64);
  }
  try {
    // The endpoint's datagrams, as its receive event would bring them.
    PollNetwork(GetTickCount());
  } catch (const std::exception& e) {
    AppException(e.what());
  }
  try {
    // The lobby's connection, as its socket events would bring it.
    PollLobby(GetTickCount());
  } catch (const std::exception& e) {
    AppException(e.what());
  }
  std::string line;
  while (!f.CloseRequested && Stdin().Poll(line)) {
    try {
      // A line on standard input is a line typed at the console.
      ConsoleExecuteLine(line);
    } catch (const std::exception& e) {
      AppException(e.what());
    }
  }
  if (f.CloseRequested) return 0;
  // With the fixed clock the script's input arrives between passes, as the
  // window's events do: a long pass that runs several ticks takes what is
  // due by its first, and the rest comes before the next pass.
  if (FixedClockInUse()) PlayScript();
  return f.DXTimer.Pass(PerformanceCounter(), PerformanceFrequency(), Tick, nullptr);
}

int RunProgram(int argc, char** argv) {
  auto& f = Frame();
  App().ProgramDir = ProgramDirectory(argc > 0 ? argv[0] : nullptr);
  App().Params.clear();
  for (int i = 1; i < argc; ++i) App().Params.emplace_back(argv[i]);
  App().Switches = ReadProgramSwitches();
  ReadShotTicks();
  UseFixedClock(App().Switches.fixed_clock);
  f.DXTimer.SetFixedClock(App().Switches.fixed_clock);
  f.DXTimer.SetPaced(App().Switches.paced_clock);

  // Our own handlers, so that an interrupt ends the run through the normal
  // shutdown (which puts the display gamma back and writes the
  // configuration), also from the middle of start-up; a stop that cannot
  // take that road, and a crash inside the plug-in, leave a last line in
  // the output and the log.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  InstallStopSignalHandlers(LastMomentLine);
  // A library the system's loader fails on gets the same last line.
  SetLibraryFaultSink(LastMomentLine);
  // A write to a connection the other side closed (the display, a TCP
  // peer) fails with an error for the caller to handle instead of ending
  // the process.
  std::signal(SIGPIPE, SIG_IGN);
  SDL_SetHint(SDL_HINT_APP_NAME, "Vorlane");
  // Started where no SDL video driver shows a window (over ssh, on a stale
  // display, on a console without a DRM device), the game runs without one,
  // as a headless server does, and says so. Asked after the hints above,
  // which SDL reads as its video subsystem opens.
  if (App().Switches.video == VideoBackend::Window && GameLeavesVideoToSdl() && !SdlOpensAWindowDriver()) {
    App().Switches.video = VideoBackend::Null;
    ConsolePrint(kGameNoDisplayLine);
  }

  if (!App().Switches.input_script.empty()) LoadInputScript(App().Switches.input_script);

  // The demo compression modules, before the main window: module 0 and the
  // optional libraries beside the program.
  // Each refusal is printed as it comes, so that it is out should the
  // loader fail on the next library.
  RegisterDemoModules(App().ProgramDir, [](const std::string& refusal) { ConsolePrint("^1" + refusal); });

  bool started = false;
  try {
    started = FormCreate();
  } catch (const std::exception& e) {
    // An error that ends the sequence early: reported, and the program
    // stops (the later steps never ran).
    AppException(e.what());
  }
  if (!started) {
    TakeUpStop();
    FailedStartShutdown();
    UnloadDemoModules();
    // A stop before the configuration was read ends the run as asked.
    if (StopRequested() && f.ExitCode == 0) return 0;
    return f.ExitCode != 0 ? f.ExitCode : 1;
  }
  f.DXTimer.Start(PerformanceCounter());
  while (!f.CloseRequested && !StopRequested()) {
    MainLoopPass();
    if (DisplayLost()) {
      // A lost display is a failed device: reported, then the normal
      // shutdown, whatever the game was doing.
      ConsolePrint("Error: the connection to the display was lost");
      f.ExitCode = 1;
      f.PowerGraph.AbandonDevice();
      break;
    }
    // One sleep until the next tick is due; a line on standard input or a
    // window event ends it early, and the next pass handles them.
    if (!f.CloseRequested)
      WaitForInput(f.DXTimer.SecondsToNextTick(PerformanceCounter(), PerformanceFrequency()), Stdin().InputFd(),
                   App().Switches.video == VideoBackend::Window);
  }
  TakeUpStop();
  FormClose();
  FormDestroy();
  UnloadDemoModules();
  if (App().Switches.video == VideoBackend::Window && !DisplayLost()) SDL_Quit();
  return f.ExitCode;
}

}  // namespace vrl
