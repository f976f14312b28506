/*
 * Points the hook tables of the world, the player step, the frame loop and the HUD at the drawing
 * code, so their callers reach it through function pointers. The lambdas capture nothing and ask
 * Camera() or Frame() on each call, so they report current values.
 */
#include "game/frame/screen_install.h"

#include "game/frame/camera.h"
#include "game/frame/chat_bar.h"
#include "game/frame/frame_loop.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/player_draw.h"
#include "game/frame/world_draw.h"
#include "game/world/player_io.h"
#include "game/world/world_services.h"

namespace vrl {

void InstallScreenDrawing() {
  auto& ws = Services();
  ws.SetViewOffset = [](int x, int y) {
    Camera().ViewOffsetX = x;
    Camera().ViewOffsetY = y;
  };
  ws.GetViewOffset = [](int& x, int& y) {
    x = Camera().ViewOffsetX;
    y = Camera().ViewOffsetY;
  };
  // Set only when empty, so a size function installed earlier stays; the other entries are
  // overwritten.
  if (ws.RenderSurfaceSize == nullptr)
    ws.RenderSurfaceSize = [](int& w, int& h) {
      w = Frame().PowerGraph.Width;
      h = Frame().PowerGraph.Height;
    };
  ws.FxCorpseGibs = [](double x, double y) { SpawnCorpseGibs(static_cast<float>(x), static_cast<float>(y)); };
  Hooks().CenterCamera = CenterCamera;
  WorldSteps().DrawPlayer = DrawPlayer;
  auto& fs = FrameSvc();
  fs.DrawWorld = DrawWorld;
  fs.NextPlayerKeyPressed = NextPlayerKeyPressed;
  fs.CanChangeTeam = CanChangeTeam;
  HudLink().DrawChatLine = DrawChatLine;
}

}  // namespace vrl
