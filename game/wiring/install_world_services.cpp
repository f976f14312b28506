// What the world asks of the sound, the frame and the console.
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
#include "game/frame/match_flow.h"
#include "game/frame/particles.h"
#include "game/frame/player_draw.h"
#include "game/frame/rail_trail.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/sound/models.h"
#include "game/sound/sound.h"
#include "game/wiring/install_game.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"

namespace vrl {

namespace {

// The table is shared and held by reference, so an assignment here takes effect for the world's
// next call through that entry.
void InstallWorldToSound() {
  auto& t = WorldToSound();
  t.PlaySoundAt = SoundPlayAt;
  t.AssignPlayerModel = AssignPlayerModel;
}

void InstallWorldToFrame() {
  auto& t = WorldToFrame();
  // Frame state and the view.
  t.FrameTime = FrameTimeNow;
  t.RenderSurfaceSize = RenderSurfaceSize;
  t.GetViewOffset = GetViewOffset;
  t.SetViewOffset = SetViewOffset;
  t.ImagePatternSize = ImagePatternSize;
  t.ConsoleWindowLine = ConsoleWindowAddLine;
  t.HideStatsPage = HideStatsPage;
  t.ShowStatsPage = ShowStatsPage;
  t.ShowOvertimeBanner = ShowOvertimeBanner;
  t.StartBrickEffect = StartBrickEffect;
  t.ResetBrickEffect = ResetBrickEffect;
  t.ReloadPaletteTexture = ReloadPaletteTexture;
  t.StartBarFlash = FlashStatusBar;
  t.FlagAnimFrame = FlagAnimationFrame;

  // Effect engines.
  t.FxWallMark = FxWallMark;
  t.FxSprite = FxSprite;
  // Here and at entries such as FxPlayerGibs, StartBarFlash and SetTimerRate the routine's name
  // differs from the entry's. Search for the entry's name to find the callers, and for the
  // right-hand name to find the code that runs.
  t.FxSmokePuff = AddSmokePuffToPartEngine;
  t.FxRisingSmoke = FxRisingSmoke;
  t.FxRings = FxRings;
  t.FxParticle = FxParticle;
  t.FxCorpseGibs = FxCorpseGibs;
  t.FxPlayerGibs = SpawnPlayerGibs;
  t.SpawnPuffs = SpawnPuffs;
  t.ClearEffects = ClearEffects;

  // Drawing.
  t.DrawRailTrail = DrawRailTrail;
  // DrawWorld forwards each WorldDrawCall to this entry, including those built by
  // DrawObjectRotated and the dropped items, so the routine behind it runs many times a frame.
  t.DrawWorldImage = DrawWorldImage;
  t.DrawCorpse = DrawCorpse;

  // Camera, match start and restart, the frame timer.
  t.CenterCamera = CenterCamera;
  t.MatchViewReset = MatchViewReset;
  t.MapRestarted = MapRestarted;
  t.SetTimerRate = SetFrameRate;
}

// Besides filling the console table, this hands the players' input state its source of action
// keys, so the world can read the binds without including the console.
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

// The three steps are independent of each other, as none reads an entry that another writes. What
// matters is that they run before world code calls through these tables, since the calls reach
// whatever the entries hold at that moment.
void InstallWorldServices() {
  InstallWorldToSound();
  InstallWorldToFrame();
  InstallWorldToConsole();
}

}  // namespace vrl
