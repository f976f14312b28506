#include "game/app/startup.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "common/ini_file.h"
#include "common/text_words.h"
#include "game/app/app_state.h"
#include "game/app/setup_ini.h"
#include "game/assets/texture_table.h"
#include "game/assets/vtdb.h"
#include "game/botapi/bot_loader.h"
#include "game/console/config_files.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/key_binds.h"
#include "game/frame/console_window.h"
#include "game/frame/frame_state.h"
#include "game/frame/gamma.h"
#include "game/frame/main_window.h"
#include "game/frame/texture_upload.h"
#include "game/menu/credits_text.h"
#include "game/menu/file_browser.h"
#include "game/net/lobby_client.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/votes.h"
#include "game/platform/stop_signal.h"
#include "game/protocol/wire_values.h"
#include "game/sound/models.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  const size_t b = s.find_last_not_of(' ');
  return s.substr(a, b - a + 1);
}

void Line(const std::string& text) { ConsoleWindowAddLine(text); }

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
  return buf;
}

// The base data beside the program; in a build tree, where each program
// has a folder of its own, the one beside the program's folder. The
// settings and chat programs find the settings file by the same rule.
std::string DefaultBaseDir(const std::string& program_dir) {
  const std::string beside = JoinPath(program_dir, "basevrl");
  if (DirectoryExists(beside)) return beside;
  const std::string parent = std::filesystem::path(program_dir).parent_path().string();
  const std::string above = JoinPath(parent, "basevrl");
  return DirectoryExists(above) ? above : beside;
}

}  // namespace

bool HasSwitch(std::string_view sw) {
  const std::string lower = LowerCase(sw);
  for (const auto& p : App().Params)
    if (p == lower) return true;
  return false;
}

void ParseCommandLine() {
  App().StartMap.clear();
  App().StartExec.clear();
  App().StartConnect.clear();
  Net().StartInLobby = 0;
  if (App().Params.empty()) return;
  std::vector<std::string> list;
  for (const auto& p : App().Params) list.push_back(Trimmed(p));
  bool skip = false;
  for (size_t i = 0; i < list.size(); ++i) {
    if (skip) {
      skip = false;
      continue;
    }
    const std::string w = LowerCase(list[i]);
    const bool has_next = i + 1 < list.size();
    const std::string next = has_next ? list[i + 1] : std::string();
    if (w == "+orbana") {
      Net().LobbyState = 1;
      Net().StartInLobby = 1;
      App().StartDemo.clear();
    }
    if (w == "+map" && has_next) {
      App().StartMap = next;
      App().StartDemo.clear();
      skip = true;
    }
    if (w == "+demo" && has_next) {
      App().StartDemo = next;
      skip = true;
    }
    if (w == "+dll" && has_next) {
      App().BotDllName = next;
      skip = true;
    }
    if (w == "+game" && has_next) {
      skip = true;
      // The game directory is a folder beside the program, named by one
      // plain component.
      const std::string dir = JoinPath(App().ProgramDir, next);
      if (IsSafeRelativeName(next) && SplitPathComponents(next).size() == 1 && DirectoryExists(dir) &&
          LowerCase(next) != "basevrl") {
        App().GameDirName = next;
        App().GameDir = dir;
        ConsolePrint("GameDir: " + next);
      } else {
        ConsolePrint("^1Error: GameDir not found: " + next);
        continue;
      }
    }
    if (w == "+connect" && has_next) {
      App().StartConnect = next;
      App().StartDemo.clear();
      skip = true;
    }
    if (w == "+exec" && has_next) {
      App().StartExec = next;
      skip = true;
    }
    if (w == "+dontsavecfg") App().DontSaveConfig = 1;
  }
}

void FatalError(const std::string& box_text, const std::string& console_text) {
  auto& f = Frame();
  if (!console_text.empty()) ConsolePrint(console_text);
  ShowErrorBox("Vorlane", box_text, App().Switches.video == VideoBackend::Window);
  RestoreGammaRamp();
  f.ExitCode = 1;
}

namespace {

// The base directory, the menu state, the random generator, the desktop
// size, the fixed tables and the first settings.
void PrepareProgram() {
  auto& f = Frame();
  // The start-up step that deleted the player's configuration when a lobby
  // picture existed is deliberately not built.
  App().BaseDir = !App().Switches.home.empty() ? App().Switches.home : DefaultBaseDir(App().ProgramDir);
  App().GameDir.clear();
  f.InMenu = 1;
  SetRandomSeed(App().Switches.has_seed ? App().Switches.seed : static_cast<uint32_t>(std::time(nullptr)));
  if (App().Switches.video == VideoBackend::Window) {
    int w = 0, h = 0;
    if (DesktopSize(w, h)) {
      f.DesktopWidth = w;
      f.DesktopHeight = h;
    }
  } else {
    // Without a display every mode fits.
    f.DesktopWidth = 1024;
    f.DesktopHeight = 768;
  }
  // Sine and cosine of whole degrees.
  for (int i = 0; i <= 360; ++i) {
    f.SinTable[static_cast<size_t>(i)] = std::sin(i * M_PI / 180.0);
    f.CosTable[static_cast<size_t>(i)] = std::cos(i * M_PI / 180.0);
  }
  {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    f.BirthdayFlag = (tm.tm_mon == 6 && tm.tm_mday == 24) ? 1 : 0;
  }
  f.DXTimer.SetFPS(50);
  Net().BanList.clear();
  Net().ConnectHistory.clear();
  ClearVote();
  f.PowerGraph.Width = 640;
  f.PowerGraph.Height = 480;
  ConsolePrint("VRL Engine ver " + std::string(kProtocolVersion) + ".        vorlane.example.net");
  f.OpaqueFormat = kFormatX8R8G8B8;
  f.AlphaFormat = kFormatA8R8G8B8;
  f.PowerGraph.LowBitDepth = false;
}

// The command line: start lines, the game directory, the switches.
void ReadCommandLine() {
  ParseCommandLine();
  App().ShowInput = HasSwitch("+showinput") ? 1 : 0;
  MapSearch().BaseDir = App().BaseDir;
  MapSearch().GameDir = App().GameDir;
  SetBaseDir(App().BaseDir);
  SetGameDir(App().GameDir, App().GameDirName);
  Console().Params = App().Params;
  // The network's host address (VRL_BIND), its game port (VRL_PORT, where
  // sv_port would take it) and "+nonet": no address look-up.
  Net().BindAddress = App().Switches.bind_address;
  if (IsAllowedGamePort(App().Switches.game_port)) UseGamePort(static_cast<uint16_t>(App().Switches.game_port));
  Net().NoNet = 0;
  for (const std::string& p : App().Params)
    if (LowerCase(p) == "+nonet") Net().NoNet = 1;
  // Where the log goes if a signal ends the program at once.
  PrepareLastMomentLog(!App().GameDir.empty() ? App().GameDir : App().BaseDir);
}

// vrlsetup.ini: screen mode, lobby address, gamma, the direct-connect
// history and the bit depth.
void ReadSetupFile(const SetupIniValues& ini) {
  auto& f = Frame();
  f.PowerGraph.Width = ini.width;
  f.PowerGraph.Height = ini.height;
  if (!ini.lobby_address.empty()) Net().LobbyAddress = ini.lobby_address;
  if (ini.has_lobby_port) Net().LobbyPort = ini.lobby_port;
  // The gamma ramp itself is read once the renderer has started.
  f.NoGamma = (ini.nogamma || HasSwitch("+nogamma")) ? 1 : 0;
  for (const std::string& v : ini.connect_history) Net().ConnectHistory.push_back(v);
  if (HasSwitch("lowbitdepth") || ini.bitdepth == "16" || HasSwitch("+16bit")) {
    f.OpaqueFormat = kFormatR5G6B5;
    f.AlphaFormat = kFormatA4R4G4B4;
    f.PowerGraph.LowBitDepth = true;
  }
}

// Opens graph.d or graph2.d, the game directory's copy first. False (the
// error shown) when it cannot be opened.
bool OpenGraphArchive(int n, const std::string& file, bool must_exist) {
  const std::string path = JoinPath(App().BaseDir, "system/" + file);
  if (must_exist && !FileExists(path)) {
    FatalError("Failed to open " + file, "Failed to open " + file);
    return false;
  }
  GraphArchive(n) = std::make_unique<TVTDb>();
  GraphArchive(n)->OpenMode = TOpenModes::opReadOnly;
  GraphArchive(n)->FileName = path;
  if (!App().GameDir.empty() && FileExists(JoinPath(App().GameDir, "system/" + file)))
    GraphArchive(n)->FileName = JoinPath(App().GameDir, "system/" + file);
  if (const int rc = GraphArchive(n)->Open(); rc != 0) {
    const std::string text = "Failed to open " + file + ": " + TVTDb::ErrorText(rc);
    FatalError(text, text);
    return false;
  }
  return true;
}

// The renderer, in the chosen formats or else in 16 bits. False (the error
// shown) when neither starts.
bool StartRenderer(const SetupIniValues& ini) {
  auto& f = Frame();
  Line("Initializing Direct3D...");
  f.PowerGraph.Windowed = ini.windowed || HasSwitch("+gowindow") || HasSwitch("gowindow");
  f.PowerGraph.VSync = ini.vsync;
  f.PowerGraph.Hardware = !HasSwitch("software");
  f.PowerGraph.Raster = App().Switches.raster;
  if (!f.PowerGraph.Initialize(App().Switches.video)) {
    f.OpaqueFormat = kFormatR5G6B5;
    f.AlphaFormat = kFormatA4R4G4B4;
    f.PowerGraph.LowBitDepth = true;
    if (!f.PowerGraph.Initialize(App().Switches.video)) {
      const std::string err = f.PowerGraph.ErrorText();
      FatalError(err +
                     "\r\r"
                     "Check this requirements:\r"
                     "* Direct X 8.1 or higher is required.\r"
                     "* Videocard drivers are required.\r"
                     "* Videocard must be better than RIVA TNT.",
                 err);
      return false;
    }
  }
  SaveGammaRamp();
  SetMouseCursorShown(false);
  Line("Direct3D initialized... Using texture mode:");
  Line(f.OpaqueFormat == kFormatX8R8G8B8 ? "X8R8G8B8" : "R5G6B5");
  Line(f.AlphaFormat == kFormatA8R8G8B8 ? "A8R8G8B8" : "A4R4G4B4");
  return true;
}

void StartSoundFromSetup(const SetupIniValues& ini) {
  Line("--- Fs_SoundInit ---");
  SoundStartOptions so;
  so.base_dir = App().BaseDir;
  so.game_dir = App().GameDir;
  so.soundtype = ini.soundtype;
  so.nosound_switch = HasSwitch("nosound") || HasSwitch("+nosound");
  StartSound(so);
}

// Player models; the temporary demo of the last run removed. False (the
// error shown) when no model exists.
bool LoadPlayerModels() {
  Line("--- Fs_VRLModels ---");
  if (!LoadModels()) {
    if (StopRequested()) return false;  // cut short, not failed
    // The scan has written the line to the console window already.
    FatalError("FATAL ERROR: no models found.", "");
    return false;
  }
  std::error_code ec;
  if (auto temp = ResolveName(App().BaseDir, "demos/temp.vdm"); temp) std::filesystem::remove(*temp, ec);
  return true;
}

// The server name: the login name's unless one was chosen.
void NameTheServer() {
  Line("--- Fs_Configs ---");
  if (HasSwitch("+protected")) {
    ConsolePrint("running in protected mode...");
    return;
  }
  auto& ps = PrintState();
  const uint8_t quiet = ps.quiet_output;
  ps.quiet_output = 1;
  const std::string host = LowerCase(Vars().sv_hostname.View());
  if (host == "welcome" || host == "wellcome") {
    std::string name = LoginName() + "'s";
    if (name.size() > 50) name.resize(50);
    if (name.empty() || name == "'s") name = "welcome";
    Vars().sv_hostname = name;
  }
  ps.quiet_output = quiet;
}

// The console's command list. False (the error shown) without it: an
// exception there would end the sequence, so stopping is the safe end.
bool LoadCommandList() {
  Line("--- Fs_ConsoleCmd ---");
  const std::string contab = JoinPath(App().BaseDir, "system/contab.dat");
  if (!FileExists(contab)) {
    FatalError("Internal Error: cannot open system\\contab.dat", "Internal Error: cannot open system\\contab.dat");
    return false;
  }
  LoadCommandNames();
  Line("Loading file \"contab.dat\"");
  return true;
}

// A stop signal seen during start-up ends it after the step that saw it.
// Before the configuration files ran, start-up ends as a failed one does:
// nothing of the player's is written at the end (the files were never
// read, and defaults would replace them).
bool StartupStopped() {
  if (!StopRequested()) return false;
  Line("Start-up stopped by a signal.");
  return true;
}

// The configuration files and the plug-in, then the model names checked.
// A stop signal during the main configuration file leaves part of it unrun:
// then it is not written at the end either, so nothing of it is lost.
void RunConfigFiles() {
  const bool main_file = FileExists(JoinPath(App().BaseDir, "vrlconfig.cfg"));
  if (!main_file) {
    DefaultControlsP1();
    DefaultControlsP2();
  }
  // A temporary file an interrupted write of the main file left behind.
  RemoveStaleConfigTemp("vrlconfig");
  // The start-up's configuration files run announced ("execing ...").
  ExecConfig("vrlconfig", true);
  if (StopRequested()) {
    App().DontSaveConfig = 1;
    Line("vrlconfig.cfg is not written: its run was stopped by a signal.");
    return;
  }
  // A main file that is there but was not read set nothing: the controls
  // are the defaults, as without a file (the file is kept as it is).
  if (main_file && !Console().MainConfigRefused.empty()) {
    DefaultControlsP1();
    DefaultControlsP2();
  }
  LoadBotDll(App().BotDllName, App().ProgramDir);
  if (FileExists(JoinPath(App().BaseDir, "autoexec.cfg"))) ExecConfig("autoexec", true);
  if (!ModelExists(Vars().model.View())) {
    ConsolePrint("invalid model+skin name.");
    Vars().model = "dovav+default";
  }
  if (!ModelExists(Vars().p2model.View())) {
    ConsolePrint("invalid model+skin name.");
    Vars().p2model = "dovav+default";
  }
}

// What the command line asked for: the lobby, a map, a server, a config
// file, a demo. These run as console lines, with the console's messages.
void RunStartLines() {
  if (Net().StartInLobby) {
    // The lobby hosts the map or joins the server once it answers.
    Net().LobbyStartMap = App().StartMap;
    Net().LobbyStartConnect = App().StartConnect;
    LobbyConnect();
  } else {
    // The command-line switches run as console lines: the same checks,
    // messages and hosting as the words typed at the console.
    if (!App().StartMap.empty()) ConsoleExecuteLineQuiet("map " + App().StartMap);
    if (!App().StartConnect.empty()) ConsoleExecuteLineQuiet("connect " + App().StartConnect);
  }
  if (!App().StartExec.empty()) ConsoleExecuteLineQuiet("exec " + App().StartExec);
  if (!App().StartDemo.empty()) ConsoleExecuteLineQuiet("demo " + App().StartDemo);
}

}  // namespace

bool FormCreate() {
  auto& f = Frame();

  PrepareProgram();
  ReadCommandLine();
  const IniFile setup_file(JoinPath(App().BaseDir, "vrlsetup.ini"));
  const SetupIniValues ini = ReadSetupIniValues(setup_file);
  // Said once the keys are read: only what the game read counts.
  if (const std::string loss = setup_file.LossLine("vrlsetup.ini"); !loss.empty()) ConsolePrint("^3" + loss);
  ReadSetupFile(ini);
  // Archive decoding is compiled into the program: no outside drawing
  // library is loaded, and nothing from the current directory.
  Line("--- Fs_startup : " + Now() + " ---");
  Line("Base directory: \"" + App().BaseDir + "\"");
  if (StartupStopped()) return false;
  Line("Loading graphics...");
  if (!OpenGraphArchive(1, "graph.d", true) || !OpenGraphArchive(2, "graph2.d", false)) return false;
  if (!StartRenderer(ini)) return false;
  // Textures and fonts; the frame timer may run once the loop starts.
  // The renderer's copy of each picture is the one drawn (and kept for a
  // device rebuild), so the table frees its own once uploaded.
  SetReleaseTexelsAfterUpload(true);
  LoadAllGrafix();
  if (StartupStopped()) return false;
  f.DXTimer.MayProcess = true;
  ClearVote();
  StartSoundFromSetup(ini);
  if (StartupStopped() || !LoadPlayerModels() || StartupStopped()) return false;
  if (f.PowerGraph.Windowed && ini.stretch) {
    QuietOutputScope quiet;
    ZoomWindow();
  }
  Line("--- Fs_VRL_Network ---");
  StartNetwork();
  NameTheServer();
  if (!LoadCredits()) Line("Failed to load credits data");
  // The map browser reads the folder; every path is made from BaseDir, the
  // current directory is never changed.
  MapBrowserStart();
  DemoBrowserStart();
  ClearMessageLineTimes();
  if (!LoadCommandList()) return false;
  // The fixed tables, empty.
  Line("--- Fs_Video ---");
  ClearBrickGrid();
  ResetGameObjects();
  SpecialObjs() = SpecialObjectState{};
  f.Started = 1;
  if (Music().MusicAutoPlay) {
    QuietOutputScope quiet;
    MusicPlayNext();
    Music().MusicAutoPlay = 0;
  }
  RunConfigFiles();
  // Stopped from here on, the program ends the normal way (the main loop
  // does not run) and writes the configuration it read.
  if (!StopRequested()) RunStartLines();
  return true;
}

}  // namespace vrl
