// The game program vrl: connects the subsystems through their services
// tables and runs the program.
#include "game/console/config_files.h"
#include "game/console/console_exec.h"
#include "game/console/console_paths.h"
#include "game/console/console_state.h"
#include "game/console/console_vars.h"
#include "game/console/console_typing.h"
#include "game/console/key_binds.h"
#include "game/console/object_dump.h"
#include "game/frame/brick_effect.h"
#include "game/frame/console_window.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/game_wiring.h"
#include "game/frame/gamma.h"
#include "game/frame/hud.h"
#include "game/frame/local_player.h"
#include "game/world/combat.h"
#include "game/world/ctf.h"
#include "game/world/domination.h"
#include "game/world/match_end.h"
#include "game/frame/main_window.h"
#include "game/frame/program.h"
#include "game/frame/rail_trail.h"
#include "game/frame/screen_install.h"
#include "game/frame/startup.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/sound/models.h"
#include "game/sound/sound.h"
#include "game/sound/sound_commands.h"
#include "game/sound/sound_host.h"
#include "game/world/game_vars.h"
#include "game/world/map_grid.h"
#include "game/world/match_start.h"
#include "game/world/players.h"
#include "game/world/world_services.h"

namespace {

using namespace vrl;

void InstallFrameServices() {
  auto& fs = FrameSvc();
  fs.SetDirectories = [](const std::string& base, const std::string& game_dir, const std::string& name) {
    SetBaseDir(base);
    SetGameDir(game_dir, name);
  };
  fs.LoadCommandNames = [](const std::string&) { LoadCommandNames(); };
  fs.DefaultControls = [] {
    DefaultControlsP1();
    DefaultControlsP2();
  };
  // The start-up's configuration files run announced ("execing ...").
  fs.ExecConfig = [](const std::string& name) { ExecConfig(name, true); };
  fs.WriteConfig = [](const std::string& name) {
    Console().DontSaveConfig = Frame().DontSaveConfig;
    WriteConfig(name);
  };
  fs.RunKeyBind = [](int key) { RunKeyBind(key); };

  // The hot keys work on the console's own input state.
  auto& ci = ConsoleInput();
  ci.ConsoleOpen = &Console().ConsoleOpen;
  ci.CommandHistory = &Console().CommandHistory;
  ci.NoHistory = &Console().NoHistory;
  ci.NoEcho = &Console().NoEcho;
}

void InstallConsoleLinks() {
  auto& cs = ConsoleSvc();
  cs.InMenu = [] { return Frame().InMenu != 0; };
  cs.GammaControlAllowed = [] { return Frame().NoGamma == 0; };
  cs.CommandLine = []() -> const std::vector<std::string>* { return &Frame().Params; };
  cs.SetGamma = [](float v) { SetGamma(v); };
  cs.SetTimerRate = [](int fps) { Frame().DXTimer.SetFPS(fps); };
  cs.ReloadPlayerModels = [] { ReloadPlayerModels(); };
  cs.CloseMainWindow = [] { RequestClose(); };
  cs.HalfQuit = HalfQuit;
  cs.Mp3Playing = [] { return Mp3Playing(); };
  cs.ClearShowNickTimer = [] { Hud().ShowNickTimer = 0; };
  cs.ShowMapInfo = [] { MatchFlow().MapInfoTimer = 8; };
  // A map of exactly one screen.
  cs.IsMapOneScreen = [] { return Grid().bricks_x == 20 && Grid().bricks_y == 30; };
}

// The name, model and music commands of the sound folder.
void RegisterSoundCommands() {
  for (const TextCommand& c : SoundCommands())
    RegisterConsoleCommand(c.word, [](const ConsoleLine& l) { RunSoundCommand(l.word0, l.raw, l.work); });
}

// The console words whose routines live in the frame.
void RegisterFrameCommands() {
  RegisterConsoleCommand("cl_avidemo", [](const ConsoleLine& line) {
    auto& v = Vars().cl_avidemo;
    v = v ? 0 : 1;
    if (v) {
      int32_t n = 0;
      if (!ParseConsoleInt(line.word1, &n)) n = 0;
      Frame().AviFrameCounter = static_cast<uint32_t>(n);
    }
  });
  RegisterConsoleCommand("warp", [](const ConsoleLine&) { StartBrickEffect(); });
  RegisterConsoleCommand("randommodels", [](const ConsoleLine&) { RandomModels(); });
  RegisterConsoleCommand("vid_restart", [](const ConsoleLine&) { VidRestart(); });
  RegisterConsoleCommand("gofullscreen", [](const ConsoleLine&) { GoFullScreen(); });
  RegisterConsoleCommand("gowindow", [](const ConsoleLine&) { GoWindow(); });
  RegisterConsoleCommand("r_mode", [](const ConsoleLine& line) { RModeCommand(line.word1); });
  RegisterConsoleCommand("zoomwindow", [](const ConsoleLine&) { ZoomWindow(); });
  RegisterConsoleCommand("minimize", [](const ConsoleLine&) { MinimizeWindow(); });
  RegisterConsoleCommand("r", [](const ConsoleLine&) { WindowSizesCommand(); });
  RegisterConsoleCommand("rr", [](const ConsoleLine&) { BigWindowCommand(); });
  RegisterConsoleCommand("test90", [](const ConsoleLine&) { SmallWindowCommand(); });
  RegisterConsoleCommand("wireframe", [](const ConsoleLine&) { WireframeCommand(); });
  RegisterConsoleCommand("r_displayrefresh", [](const ConsoleLine& line) {
    int32_t hz = 0;
    const bool is_number = ParseConsoleInt(line.word1, &hz);
    DisplayRefreshCommand(is_number, hz);
  });
}

void InstallWorldLinks() {
  auto& ws = Services();
  ws.FrameTime = [] { return Frame().FrameTime; };
  ws.ReloadPaletteTexture = ReloadPaletteTexture;
  ws.ImagePatternSize = [](int slot, int& w, int& h) {
    const PowerImage& img = Img(slot);
    w = img.pattern_width;
    h = img.pattern_height;
  };
  // Items and map objects: the status bar's pick-up flash, the flag
  // animation frame, and the console's file-name rule for saved records.
  ws.StartBarFlash = [](int which) { (which == 2 ? Hud().BarFlash2 : Hud().BarFlash1) = 1; };
  ws.FlagAnimFrame = [] { return Frame().FlagAnimFrame; };
  ws.SanitizeFileName = [](std::string_view text) { return SanitizeFileName(text); };
}

// The match rules: the end of a match, the flag drop and the domination
// reset that the damage rule and the map reset call, and the statistics
// page the end of a match raises.
void InstallMatchRules() {
  auto& links = Links();
  links.EndMatch = EndMatch;
  links.IsScoreTied = IsScoreTied;
  links.DropCarriedFlag = [](Tplayer& p) { DropCarriedFlag(&p); };
  Hooks().ResetDomPoints = ResetDomPoints;
  Services().ShowStatsPage = [] {
    auto& hud = Hud();
    hud.ShowStats = 1;
    hud.StatsSlideX = static_cast<int16_t>(Frame().PowerGraph.Width);
    hud.StatsSlide2X = 0;
  };
}

// Drawing the world asks of the frame: the rail trail of a rail object and
// the brick entrance effect of a new map.
void InstallWorldDrawing() {
  Links().DrawRailTrail = DrawRailTrail;
  Services().StartBrickEffect = StartBrickEffect;
  Services().ResetBrickEffect = ResetBrickEffect;
  WorldDrawHook().DrawBrick = DrawBrick;
}

void InstallSoundHost() {
  auto& sh = SoundHostServices();
  sh.ScreenWidth = [] { return Frame().PowerGraph.Width; };
  sh.ScreenHeight = [] { return Frame().PowerGraph.Height; };
  sh.Started = [] { return Frame().Started != 0; };
  sh.InMenu = [] { return Frame().InMenu != 0; };
  sh.IsTeamGame = [] { return IsTeamGame(); };
  sh.LocalPlayerTeam = [] { return LocalPlayerTeam(); };
  sh.LoadModelSheet = [](const ModelSheetRequest& sheet) { return LoadModelSheet(sheet); };
  sh.FollowedPlayerPresent = [] { return Player(MatchFlow().FollowedPlayer) != nullptr; };
}

}  // namespace

int main(int argc, char** argv) {
  InstallConsoleWindow();
  InstallSoundServices();
  InstallConsoleServices();
  InstallFrameServices();
  InstallConsoleLinks();
  InstallSoundHost();
  InstallWorldLinks();
  InstallMatchRules();
  InstallScreenDrawing();
  InstallWorldDrawing();
  InstallEffectServices();
  InstallGameWiring();
  HudLink().DrawChatLine = DrawChatLine;
  InstallConsoleTyping();
  RegisterFrameCommands();
  RegisterObjectDumpCommands();
  RegisterSoundCommands();
  return vrl::RunProgram(argc, argv);
}
