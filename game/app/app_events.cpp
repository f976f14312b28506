#include "game/app/app_events.h"

#include <cerrno>
#include <exception>

#include "common/file_paths.h"
#include "common/ini_file.h"
#include "common/text_words.h"
#include "game/app/app_state.h"
#include "game/app/startup.h"
#include "game/botapi/bot_loader.h"
#include "game/console/config_files.h"
#include "game/console/console_state.h"
#include "game/console/end_game.h"
#include "game/demo/demo_recorder.h"
#include "game/frame/console_window.h"
#include "game/frame/frame_state.h"
#include "game/frame/gamma.h"
#include "game/frame/texture_upload.h"
#include "game/net/lobby_client.h"
#include "game/net/net_state.h"
#include "game/protocol/wire_values.h"
#include "game/sound/sound.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {

void AppException(const std::string& message) {
  auto& f = Frame();
  const std::string m = LowerCase(message);
  std::string reason;
  if (m.find("socket error 10060") != std::string::npos) reason = "Connection timed out";
  if (m.find("socket error 10061") != std::string::npos) reason = "Connection refused";
  if (!reason.empty()) {
    ShowMessageBox("Disconnected", "Connect Failed", "Error: " + reason);
    Net().StartInLobby = 0;
    EndGameQuietly();
    return;
  }
  if (m.find("async lookup") != std::string::npos || m.find("10049") != std::string::npos ||
      m.find("10065") != std::string::npos) {
    // The lobby failed: the multiplayer page back at its connection choice,
    // the lobby socket off.
    Net().MultiplayerScreen = 0;
    Net().LobbyState = 3;
    LobbyClose();
    return;
  }
  if (m.find("socket error 1005") == std::string::npos) {
    ConsolePrint("Internal Error: " + message);
    PlayErrorSound();
    return;
  }
  if (f.InMenu) {
    ShowMessageBox("Disconnected", "Disconnected from ORBANA", "");
    EndGameQuietly();
  } else {
    ConsolePrint("^3ORBANA: Connection to ORBANA lost...");
  }
}

void AppActivate() {
  auto& f = Frame();
  App().Active = 1;
  if (f.Started == 1 && !f.PowerGraph.Windowed) f.DXTimer.MayProcess = true;
  if (f.Started == 1) SetGamma(static_cast<float>(Vars().gamma * 10) / 100.0f);
}

void AppDeactivate() {
  auto& f = Frame();
  App().Active = 0;
  if (f.Started == 1 && !f.PowerGraph.Windowed) f.DXTimer.MayProcess = false;
}

namespace {

// The main configuration, unless the command line asked for none
// ("+dontsavecfg", "protected").
void WriteMainConfig() {
  Console().DontSaveConfig = App().DontSaveConfig;
  Console().ProtectedSwitch = HasSwitch("protected") ? 1 : 0;
  WriteConfig("vrlconfig");
}

void SaveLog() { SaveConsoleLog(!App().GameDir.empty() ? App().GameDir : App().BaseDir); }

void WriteConnectHistory() {
  if (Net().ConnectHistory.empty()) return;
  const std::string path = JoinPath(App().BaseDir, "vrlsetup.ini");
  IniFile ini(path);
  for (size_t n = 0; n < 6; ++n)
    ini.WriteString("DirectConnectHistory", "IP" + std::to_string(n),
                    n < Net().ConnectHistory.size() ? Net().ConnectHistory[n] : std::string());
  // The log is saved by now: the line goes to standard output alone.
  if (!ini.Save()) ConsoleWindowAddLine(CouldNotWriteText(path, errno));
}

}  // namespace

void FormClose() {
  auto& f = Frame();
  if (App().Closed) return;
  App().Closed = 1;
  // A recording still running when the window closes during a game is
  // saved, as "quit" saves it; a save that fails says so. In the menu a
  // recording can only be one whose save failed and said so already.
  if (!f.InMenu && IsDemoRecording()) StopDemoRecording(kStopReason);
  RestoreGammaRamp();
  f.DXTimer.MayProcess = false;
  f.DXInput.Reset();
  HoldMouse(false);
  SetMouseCursorShown(true);
  try {
    FinalizeAll();
  } catch (const std::exception&) {
    ConsoleWindowAddLine("error closing direct3d8.");
  }
  ConsoleWindowAddLine("-- Direct3D8 closed --");
  WriteMainConfig();
  SaveLog();
  ShutdownSound();
  WriteConnectHistory();
}

void FormDestroy() {
  auto& f = Frame();
  UnloadBotDll();
  FinalizeAll();
  f.PowerGraph.Finalize();
}

void FailedStartShutdown() {
  auto& f = Frame();
  App().Closed = 1;
  RestoreGammaRamp();
  SetMouseCursorShown(true);
  SaveLog();
  ShutdownSound();
  FinalizeAll();
  f.PowerGraph.Finalize();
}

}  // namespace vrl
