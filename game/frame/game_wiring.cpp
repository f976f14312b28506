#include "game/frame/game_wiring.h"

#include "game/frame/frame_loop.h"
#include "game/frame/frame_services.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/world/combat.h"
#include "game/world/game_vars.h"
#include "game/world/player_io.h"
#include "game/world/player_think.h"
#include "game/world/players.h"

namespace vrl {

namespace {

// Seconds of automatic name labels after a restart.
constexpr uint8_t kShowNickSeconds = 5;

}  // namespace

void InstallGameWiring() {
  InstallCombatHooks();
  auto& steps = WorldSteps();
  steps.PlayerThink = PlayerThink;
  steps.UpdateAimPoint = [](int slot) {
    if (Tplayer* p = Player(slot)) CallUpdateAimPoint(*p);
  };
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
  for (size_t i = 0; i < keys.size(); ++i) in.keys[i] = keys[i];
  for (int b = 0; b < 8; ++b) in.mouse_buttons[b] = dev.MouseButton(b) ? 1 : 0;
  in.wheel = dev.Wheel();
  in.mouse_dx = dev.MouseDX();
  in.mouse_dy = dev.MouseDY();
  auto& cf = ControlFrame();
  cf.FrameTime = f.FrameTime;
  cf.ConsoleOpen = *ConsoleInput().ConsoleOpen;
  cf.ChatOpen = f.ChatOpen;
  cf.GameMenuShown = f.GameMenuShown;
}

}  // namespace vrl
