// The frame tests' own installer of the world's frame table: the same
// routines the program's wiring puts there (the drawing of world objects
// and corpses, the view, the effect engines, the HUD's statistics page).
#pragma once
#include "game/frame/camera.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/particles.h"
#include "game/frame/player_draw.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/world/ports/world_services.h"

namespace vrltest {

inline void InstallWorldToFrame() {
  using namespace vrl;
  auto& t = WorldToFrame();
  t.FrameTime = FrameTimeNow;
  t.RenderSurfaceSize = RenderSurfaceSize;
  t.GetViewOffset = GetViewOffset;
  t.SetViewOffset = SetViewOffset;
  t.ImagePatternSize = ImagePatternSize;
  t.HideStatsPage = HideStatsPage;
  t.FxWallMark = FxWallMark;
  t.FxSprite = FxSprite;
  t.FxSmokePuff = AddSmokePuffToPartEngine;
  t.FxRisingSmoke = FxRisingSmoke;
  t.FxRings = FxRings;
  t.FxParticle = FxParticle;
  t.FxCorpseGibs = FxCorpseGibs;
  t.SpawnPuffs = SpawnPuffs;
  t.ClearEffects = ClearEffects;
  t.DrawWorldImage = DrawWorldImage;
  t.DrawCorpse = DrawCorpse;
  t.CenterCamera = CenterCamera;
  t.MatchViewReset = MatchViewReset;
  t.MapRestarted = MapRestarted;
}

}  // namespace vrltest
