/*
 * Joins the frame to the world in two ways. At installation the combat, think, drawing and restart
 * routines are put into the world's tables, and the world reaches the frame through them. Then,
 * frame by frame, the polled devices and the frame's flags are copied into PlayerInput and
 * ControlFrame for the player step to read.
 */
#include "game/frame/game_wiring.h"

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/frame_loop.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/texture_upload.h"
#include "game/world/combat.h"
#include "game/world/game_vars.h"
#include "game/world/player_io.h"
#include "game/world/player_think.h"
#include "game/world/players.h"
#include "game/world/spawning.h"
#include "game/world/world_services.h"

namespace vrl {

namespace {

// Seconds of automatic name labels after a restart.
constexpr uint8_t kShowNickSeconds = 5;

// One drawing call of a world object: world positions are moved by the
// view offset, screen positions are drawn as they are.
void DrawWorldImage(const WorldDrawCall& c) {
  auto& g = Frame().PowerGraph;
  const PowerImage& img = Img(c.image);
  // Screen calls get a zero offset, so the cases below can add ox and oy without asking which kind
  // they have.
  const int ox = c.screen ? 0 : Camera().ViewOffsetX;
  const int oy = c.screen ? 0 : Camera().ViewOffsetY;
  const int x = static_cast<int>(Trunc(c.x)) + ox, y = static_cast<int>(Trunc(c.y)) + oy;
  // The call's own setting holds for this one image; the old value goes back at the end, so later
  // drawing is unaffected.
  const bool antialias = g.Antialias;
  g.Antialias = c.antialias;
  switch (c.op) {
    case DrawOp::Draw:
      g.Draw(img, x, y, c.pattern, c.effect);
      break;
    case DrawOp::DrawScaled:
      g.DrawScaled(img, x, y, c.scale, c.pattern, c.effect);
      break;
    case DrawOp::DrawColored:
      g.DrawColored(img, x, y, c.colour, c.pattern, c.effect);
      break;
    case DrawOp::DrawRotated:
      // Rotated images keep the fraction of their position, where the cases above use the
      // truncated x and y: 10.7 stays 10.7 here and is 10 there, before the offset.
      g.DrawRotated(img, c.x + ox, c.y + oy, c.angle, c.scale, c.pattern, c.effect);
      break;
    case DrawOp::DrawRotatedColored:
      g.DrawRotatedColored(img, c.x + ox, c.y + oy, c.angle, c.scale, c.colour, c.pattern, c.effect);
      break;
    case DrawOp::AlongLine:
      // The band's texture runs unscaled along the line from texoffset on.
      g.DrawAlongLine(img, x, y, static_cast<int>(Trunc(c.x2)) + ox, static_cast<int>(Trunc(c.y2)) + oy, c.halfwidth,
                      0, c.texoffset, c.texwidth, c.texwidth, c.colour, c.pattern, c.effect);
      break;
  }
  g.Antialias = antialias;
}

}  // namespace

void InstallGameWiring() {
  InstallCombatHooks();
  auto& steps = WorldSteps();
  steps.PlayerThink = PlayerThink;
  // The drawing pass refreshes the aim point from the position truncated
  // to whole pixels.
  steps.UpdateAimPoint = [](int slot) {
    if (Tplayer* p = Player(slot))
      UpdateAimPoint(*p, p->aim, static_cast<double>(Trunc(p->y)), static_cast<double>(Trunc(p->x)));
  };
  Services().DrawWorldImage = DrawWorldImage;
  auto& h = Hooks();
  h.NewObjectId = [] { return FreshObjectId(); };
  h.MapRestarted = [] {
    Hud().ShowStats = 0;
    if (Vars().autoshownick) Hud().ShowNickTimer = kShowNickSeconds;
  };
}

void ReadPlayerControls() {
  const auto& f = Frame();
  const auto& dev = f.DXInput;
  auto& in = PlayerInput();
  const auto& keys = dev.Keys();
  // The device's key count sets the loop's length, so in.keys must hold at least as many entries.
  for (size_t i = 0; i < keys.size(); ++i) in.keys[i] = keys[i];
  for (int b = 0; b < 8; ++b) in.mouse_buttons[b] = dev.MouseButton(b) ? 1 : 0;
  in.wheel = dev.Wheel();
  in.mouse_dx = dev.MouseDX();
  in.mouse_dy = dev.MouseDY();
  auto& cf = ControlFrame();
  cf.FrameTime = f.FrameTime;
  // Read through the console table's pointer, which must be set before the first call.
  cf.ConsoleOpen = *ConsoleInput().ConsoleOpen;
  cf.ChatOpen = f.ChatOpen;
  cf.GameMenuShown = f.GameMenuShown;
}

}  // namespace vrl
