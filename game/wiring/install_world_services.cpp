// What the world asks of the sound, the frame and the console.
#include <algorithm>

#include "game/console/console_exec.h"
#include "game/console/end_game.h"
#include "game/console/game_commands.h"
#include "game/console/key_binds.h"
#include "game/frame/brick_effect.h"
#include "game/frame/camera.h"
#include "game/frame/console_window.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/particles.h"
#include "game/frame/player_draw.h"
#include "game/frame/rail_trail.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/sound/models.h"
#include "game/sound/sound.h"
#include "game/wiring/install_game.h"
#include "game/world/player_io.h"
#include "game/world/world_services.h"

namespace vrl {

namespace {

void InstallWorldToSound() {
  auto& t = WorldToSound();
  t.PlaySoundAt = SoundPlayAt;
  t.AssignPlayerModel = AssignPlayerModel;
}

void InstallWorldToFrame() {
  auto& t = WorldToFrame();
  // Frame state and the view.
  t.FrameTime = [] { return Frame().FrameTime; };
  t.RenderSurfaceSize = [](int& w, int& h) {
    w = Frame().PowerGraph.Width;
    h = Frame().PowerGraph.Height;
  };
  t.GetViewOffset = [](int& x, int& y) {
    x = Camera().ViewOffsetX;
    y = Camera().ViewOffsetY;
  };
  t.SetViewOffset = [](int x, int y) {
    Camera().ViewOffsetX = x;
    Camera().ViewOffsetY = y;
  };
  t.ImagePatternSize = [](int slot, int& w, int& h) {
    const PowerImage& img = Img(slot);
    w = img.pattern_width;
    h = img.pattern_height;
  };
  t.ConsoleWindowLine = ConsoleWindowAddLine;
  t.HideStatsPage = [] { Hud().ShowStats = 0; };
  // The end of a match slides the statistics page in from both sides.
  t.ShowStatsPage = [] {
    auto& hud = Hud();
    hud.ShowStats = 1;
    hud.StatsSlideX = static_cast<int16_t>(Frame().PowerGraph.Width);
    hud.StatsSlide2X = 0;
  };
  t.StartBrickEffect = StartBrickEffect;
  t.ResetBrickEffect = ResetBrickEffect;
  t.ReloadPaletteTexture = ReloadPaletteTexture;
  t.StartBarFlash = [](int which) { (which == 2 ? Hud().BarFlash2 : Hud().BarFlash1) = 1; };
  t.FlagAnimFrame = [] { return Frame().FlagAnimFrame; };

  // Effect engines.
  t.FxWallMark = [](uint32_t colour, double x, double y) { PartEngine().AddWallMark(colour, x, y); };
  t.FxSprite = [](int image, uint32_t life, double x, double y, int alpha, int layer, uint32_t colour) {
    PartEngine().AddSprite(image, life, x, y, static_cast<uint8_t>(std::clamp(alpha, 0, 255)),
                           static_cast<uint8_t>(layer), colour);
  };
  t.FxSmokePuff = AddSmokePuffToPartEngine;
  t.FxRisingSmoke = [](double x, double y) { PartEngine().AddRisingSmoke(x, y); };
  t.FxRings = [](double x, double y) { PartEngine().AddRings(x, y); };
  t.FxParticle = [](int kind, double x, double y, double dx, double dy) {
    ParticleEngine().Add(static_cast<uint8_t>(kind), x, y, dx, dy);
  };
  t.FxCorpseGibs = [](double x, double y) { SpawnCorpseGibs(static_cast<float>(x), static_cast<float>(y)); };
  t.SpawnPuffs = [](double x, double y) { PartEngine().AddPuffs(x, y); };
  t.ClearEffects = ClearEffects;

  // Drawing.
  t.DrawRailTrail = DrawRailTrail;
  t.DrawWorldImage = DrawWorldImage;
  t.DrawCorpse = DrawCorpse;

  // Camera, match start and restart, the frame timer.
  t.CenterCamera = CenterCamera;
  t.MatchViewReset = MatchViewReset;
  t.MapRestarted = MapRestarted;
  t.SetTimerRate = [](int fps) { Frame().DXTimer.SetFPS(fps); };
}

void InstallWorldToConsole() {
  // The players' controls read the action keys of the console's binds.
  PlayerInput().action_keys = Keys().ActionKeys;
  auto& t = WorldToConsole();
  t.Execute = ConsoleExecuteLine;
  t.ExecuteQuiet = ConsoleExecuteLineQuiet;
  t.EndGame = EndGameQuietly;
  t.RestartMatch = RestartMatchQuietly;
}

}  // namespace

void InstallWorldServices() {
  InstallWorldToSound();
  InstallWorldToFrame();
  InstallWorldToConsole();
}

}  // namespace vrl
