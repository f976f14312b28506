// The frame tests' own installer of the world's frame table: the same
// routines the program's wiring puts there (the drawing of world objects
// and corpses, the view, the effect engines, the HUD's statistics page).
#pragma once
#include <algorithm>

#include "game/frame/camera.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/particles.h"
#include "game/frame/player_draw.h"
#include "game/frame/texture_upload.h"
#include "game/frame/world_draw.h"
#include "game/world/world_services.h"

namespace vrltest {

inline void InstallWorldToFrame() {
  using namespace vrl;
  auto& t = WorldToFrame();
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
    w = Img(slot).pattern_width;
    h = Img(slot).pattern_height;
  };
  t.HideStatsPage = [] { Hud().ShowStats = 0; };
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
  t.DrawWorldImage = DrawWorldImage;
  t.DrawCorpse = DrawCorpse;
  t.CenterCamera = CenterCamera;
  t.MatchViewReset = MatchViewReset;
  t.MapRestarted = MapRestarted;
}

}  // namespace vrltest
