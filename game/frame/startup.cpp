#include "game/frame/startup.h"

#include <cmath>
#include <ctime>
#include <filesystem>
#include <memory>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "common/ini_file.h"
#include "common/text_words.h"
#include "game/assets/texture_table.h"
#include "game/assets/vtdb.h"
#include "game/frame/console_window.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/gamma.h"
#include "game/frame/texture_upload.h"
#include "game/sound/models.h"
#include "game/frame/main_window.h"
#include "game/sound/music.h"
#include "game/sound/sound.h"
#include "game/world/console_print.h"
#include "game/world/game_objects.h"
#include "game/world/game_vars.h"
#include "game/world/map_grid.h"
#include "game/world/map_search.h"
#include "game/world/world_services.h"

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

// The archives stay open for the whole run (device rebuilds reload from
// them).
std::unique_ptr<TVTDb>& Archive(int n) {
  static std::unique_ptr<TVTDb> a1, a2;
  return n == 1 ? a1 : a2;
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

const TVTDb* OpenArchive(int n) { return Archive(n).get(); }

void ModeSize(const std::string& r_mode, int& w, int& h) {
  if (r_mode == "2") {
    w = 800;
    h = 600;
  } else if (r_mode == "3") {
    w = 1024;
    h = 768;
  } else {
    w = 640;
    h = 480;
  }
}

bool HasSwitch(std::string_view sw) {
  const std::string lower = LowerCase(sw);
  for (const auto& p : Frame().Params)
    if (p == lower) return true;
  return false;
}

void ParseCommandLine() {
  auto& f = Frame();
  f.StartMap.clear();
  f.StartExec.clear();
  f.StartConnect.clear();
  f.StartInLobby = 0;
  if (f.Params.empty()) return;
  std::vector<std::string> list;
  for (const auto& p : f.Params) list.push_back(Trimmed(p));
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
      f.LobbyState = 1;
      f.StartInLobby = 1;
      f.StartDemo.clear();
    }
    if (w == "+map" && has_next) {
      f.StartMap = next;
      f.StartDemo.clear();
      skip = true;
    }
    if (w == "+demo" && has_next) {
      f.StartDemo = next;
      skip = true;
    }
    if (w == "+dll" && has_next) {
      f.BotDllName = next;
      skip = true;
    }
    if (w == "+game" && has_next) {
      skip = true;
      // The game directory is a folder beside the program, named by one
      // plain component.
      const std::string dir = JoinPath(f.ProgramDir, next);
      if (IsSafeRelativeName(next) && SplitPathComponents(next).size() == 1 && DirectoryExists(dir) &&
          LowerCase(next) != "basevrl") {
        f.GameDirName = next;
        f.GameDir = dir;
        ConsolePrint("GameDir: " + next);
      } else {
        ConsolePrint("^1Error: GameDir not found: " + next);
        continue;
      }
    }
    if (w == "+connect" && has_next) {
      f.StartConnect = next;
      f.StartDemo.clear();
      skip = true;
    }
    if (w == "+exec" && has_next) {
      f.StartExec = next;
      skip = true;
    }
    if (w == "+dontsavecfg") f.DontSaveConfig = 1;
  }
}

void FatalError(const std::string& box_text, const std::string& console_text) {
  auto& f = Frame();
  ConsolePrint(console_text);
  ShowErrorBox("Vorlane", box_text, f.Switches.video == VideoBackend::Window);
  RestoreGammaRamp();
  f.ExitCode = 1;
}

bool FormCreate() {
  auto& f = Frame();

  // 1. Directories. (The start-up step that deleted the player's
  // configuration when a lobby picture existed is deliberately not built.)
  f.BaseDir = !f.Switches.home.empty() ? f.Switches.home : DefaultBaseDir(f.ProgramDir);
  f.GameDir.clear();
  // 3. Menu first; the random generator.
  f.InMenu = 1;
  SetRandomSeed(f.Switches.has_seed ? f.Switches.seed : static_cast<uint32_t>(std::time(nullptr)));
  // 5. Desktop size.
  if (f.Switches.video == VideoBackend::Window) {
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
  // 6. Sine and cosine of whole degrees.
  for (int i = 0; i <= 360; ++i) {
    f.SinTable[static_cast<size_t>(i)] = std::sin(i * M_PI / 180.0);
    f.CosTable[static_cast<size_t>(i)] = std::cos(i * M_PI / 180.0);
  }
  // 7. The birthday.
  {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    f.BirthdayFlag = (tm.tm_mon == 6 && tm.tm_mday == 24) ? 1 : 0;
  }
  // 8.-13. Timer rate, empty lists, window size.
  f.DXTimer.SetFPS(50);
  f.BanList.clear();
  f.ConnectHistory.clear();
  FrameToNet().ResetVoteState();
  f.PowerGraph.Width = 640;
  f.PowerGraph.Height = 480;
  // 14. The version line.
  ConsolePrint("VRL Engine ver 075.        vorlane.example.net");
  // 15. Formats.
  f.OpaqueFormat = kFormatX8R8G8B8;
  f.AlphaFormat = kFormatA8R8G8B8;
  f.PowerGraph.LowBitDepth = false;
  // 16. Command line.
  ParseCommandLine();
  f.ShowInput = HasSwitch("+showinput") ? 1 : 0;
  MapSearch().BaseDir = f.BaseDir;
  MapSearch().GameDir = f.GameDir;
  FrameToConsole().SetDirectories(f.BaseDir, f.GameDir, f.GameDirName);
  // 17. vrlsetup.ini.
  IniFile ini(JoinPath(f.BaseDir, "vrlsetup.ini"));
  const std::string bitdepth = ini.ReadString("video", "bitdepth", "");
  ModeSize(ini.ReadString("video", "r_mode", ""), f.PowerGraph.Width, f.PowerGraph.Height);
  if (const std::string a = ini.ReadString("orbana", "address", ""); !a.empty()) f.LobbyAddress = a;
  if (ini.HasKey("orbana", "port") && !ini.ReadString("orbana", "port", "").empty())
    f.LobbyPort = ini.ReadInteger("orbana", "port", 10002);
  // 18. Gamma (the ramp is read once the window exists, after step 25).
  f.NoGamma = (ini.ReadString("video", "nogamma", "0") == "1" || HasSwitch("+nogamma")) ? 1 : 0;
  // 19. Direct-connect history.
  for (int n = 0; n < 6; ++n) {
    const std::string v = ini.ReadString("DirectConnectHistory", "IP" + std::to_string(n), "");
    if (!v.empty()) f.ConnectHistory.push_back(v);
  }
  // 20. Low bit depth.
  if (HasSwitch("lowbitdepth") || bitdepth == "16" || HasSwitch("+16bit")) {
    f.OpaqueFormat = kFormatR5G6B5;
    f.AlphaFormat = kFormatA4R4G4B4;
    f.PowerGraph.LowBitDepth = true;
  }
  // 21. Archive decoding is compiled into the program: no outside drawing
  // library is loaded, and nothing from the current directory.
  // 22.
  Line("--- Fs_startup : " + Now() + " ---");
  Line("Base directory: \"" + f.BaseDir + "\"");
  Line("Loading graphics...");
  // 23. First archive.
  const std::string graph1 = JoinPath(f.BaseDir, "system/graph.d");
  if (!FileExists(graph1)) {
    FatalError("Failed to open graph.d", "Failed to open graph.d");
    return false;
  }
  Archive(1) = std::make_unique<TVTDb>();
  Archive(1)->OpenMode = TOpenModes::opReadOnly;
  Archive(1)->FileName = graph1;
  if (!f.GameDir.empty() && FileExists(JoinPath(f.GameDir, "system/graph.d")))
    Archive(1)->FileName = JoinPath(f.GameDir, "system/graph.d");
  if (const int rc = Archive(1)->Open(); rc != 0) {
    const std::string text = std::string("Failed to open graph.d: ") + TVTDb::ErrorText(rc);
    FatalError(text, text);
    return false;
  }
  // 24. Second archive.
  Archive(2) = std::make_unique<TVTDb>();
  Archive(2)->OpenMode = TOpenModes::opReadOnly;
  Archive(2)->FileName = JoinPath(f.BaseDir, "system/graph2.d");
  if (!f.GameDir.empty() && FileExists(JoinPath(f.GameDir, "system/graph2.d")))
    Archive(2)->FileName = JoinPath(f.GameDir, "system/graph2.d");
  if (const int rc = Archive(2)->Open(); rc != 0) {
    const std::string text = std::string("Failed to open graph2.d: ") + TVTDb::ErrorText(rc);
    FatalError(text, text);
    return false;
  }
  // 25. The renderer.
  Line("Initializing Direct3D...");
  f.PowerGraph.Windowed = ini.ReadString("video", "fullscreen", "") == "0" || HasSwitch("+gowindow") ||
                          HasSwitch("gowindow");
  f.PowerGraph.VSync = ini.ReadString("video", "vsync", "") == "1";
  f.PowerGraph.Hardware = !HasSwitch("software");
  if (!f.PowerGraph.Initialize(f.Switches.video)) {
    f.OpaqueFormat = kFormatR5G6B5;
    f.AlphaFormat = kFormatA4R4G4B4;
    f.PowerGraph.LowBitDepth = true;
    if (!f.PowerGraph.Initialize(f.Switches.video)) {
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
  // 26.
  Line("Direct3D initialized... Using texture mode:");
  Line(f.OpaqueFormat == kFormatX8R8G8B8 ? "X8R8G8B8" : "R5G6B5");
  Line(f.AlphaFormat == kFormatA8R8G8B8 ? "A8R8G8B8" : "A4R4G4B4");
  // 27. Textures and fonts; the frame timer may run once the loop starts.
  LoadAllGrafix();
  f.DXTimer.MayProcess = true;
  FrameToNet().ResetVoteState();
  // 28. Sound.
  Line("--- Fs_SoundInit ---");
  {
    SoundStartOptions so;
    so.base_dir = f.BaseDir;
    so.game_dir = f.GameDir;
    so.soundtype = ini.ReadString("sound", "soundtype", "");
    so.nosound_switch = HasSwitch("nosound") || HasSwitch("+nosound");
    StartSound(so);
  }
  // 29. Player models.
  Line("--- Fs_VRLModels ---");
  if (!LoadModels()) {
    FatalError("FATAL ERROR: no models found.", "FATAL ERROR: no models found.");
    return false;
  }
  {
    std::error_code ec;
    if (auto temp = ResolveName(f.BaseDir, "demos/temp.vdm"); temp) std::filesystem::remove(*temp, ec);
  }
  if (f.PowerGraph.Windowed && ini.ReadString("video", "stretch", "") == "1") {
    QuietOutputScope quiet;
    ZoomWindow();
  }
  // 30. Network.
  Line("--- Fs_VRL_Network ---");
  FrameToNet().StartNetwork();
  // 31.-32. Configuration and the server name.
  Line("--- Fs_Configs ---");
  if (HasSwitch("+protected")) {
    ConsolePrint("running in protected mode...");
  } else {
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
  // 33. Credits.
  if (!FrameToMenu().LoadCredits()) Line("Failed to load credits data");
  // 34. The map browser; the message lines cleared. (The current
  // directory is never changed: every path is made from BaseDir.)
  FrameToMenu().MapBrowserChangeFolder();
  ClearMessageLineTimes();
  // 35. The console's command list.
  Line("--- Fs_ConsoleCmd ---");
  {
    const std::string contab = JoinPath(f.BaseDir, "system/contab.dat");
    if (!FileExists(contab)) {
      // An exception here would end the sequence; stopping is the safe end.
      FatalError("Internal Error: cannot open system\\contab.dat", "Internal Error: cannot open system\\contab.dat");
      return false;
    }
    FrameToConsole().LoadCommandNames(contab);
    Line("Loading file \"contab.dat\"");
  }
  // 36. The fixed tables.
  Line("--- Fs_Video ---");
  ClearBrickGrid();
  ResetGameObjects();
  SpecialObjs() = SpecialObjectState{};
  // 37.
  f.Started = 1;
  if (Music().MusicAutoPlay) {
    QuietOutputScope quiet;
    MusicPlayNext();
    Music().MusicAutoPlay = 0;
  }
  // 38. Configuration files and the plug-in.
  if (!FileExists(JoinPath(f.BaseDir, "vrlconfig.cfg"))) FrameToConsole().DefaultControls();
  FrameToConsole().ExecConfig("vrlconfig");
  FrameToBot().LoadBotDll();
  if (FileExists(JoinPath(f.BaseDir, "autoexec.cfg"))) FrameToConsole().ExecConfig("autoexec");
  // 39. Model names.
  if (!ModelExists(Vars().model.View())) {
    ConsolePrint("invalid model+skin name.");
    Vars().model = "dovav+default";
  }
  if (!ModelExists(Vars().p2model.View())) {
    ConsolePrint("invalid model+skin name.");
    Vars().p2model = "dovav+default";
  }
  // 40. The lines the command line asked for.
  if (f.StartInLobby) {
    FrameToNet().LobbyConnect();
  } else {
    // The command-line switches run as console lines: the same checks,
    // messages and hosting as the words typed at the console.
    if (!f.StartMap.empty()) ConsoleExecuteQuiet("map " + f.StartMap);
    if (!f.StartConnect.empty()) ConsoleExecuteQuiet("connect " + f.StartConnect);
  }
  if (!f.StartExec.empty()) ConsoleExecuteQuiet("exec " + f.StartExec);
  if (!f.StartDemo.empty()) ConsoleExecuteQuiet("demo " + f.StartDemo);
  return true;
}

}  // namespace vrl
