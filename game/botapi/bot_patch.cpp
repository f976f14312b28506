// BD_Patch: the plug-in sets one attribute of a bot. The first call of a
// game switches the plug-in to its exclusive mode, told once.
#include <algorithm>
#include <cmath>

#include "game/botapi/bot_host.h"
#include "game/botapi/bot_routines.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_grid.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Speeds and positions further than the largest map reaches are no values
// a plug-in can mean.
constexpr double kLargestMapPixels = kMapCellsMax * 32.0;

uint8_t Clamped(double value, int hi) {
  return static_cast<uint8_t>(std::clamp(std::nearbyint(value), 0.0, double(hi)));
}

bool ValueFits(int opcode, double value) {
  if (opcode == 27) return value >= 0 && value <= Grid().bricks_x * 32.0;
  if (opcode == 29 || opcode == 30) return std::fabs(value) <= kLargestMapPixels;
  return true;
}

void Apply(Tplayer& p, int opcode, double value) {
  // Ammunition limits of opcodes 12..19 and the weapons of 5..11.
  static constexpr int kAmmoLimit[] = {200, 100, 100, 100, 200, 100, 200, 50};
  uint8_t* const owns[] = {&p.has_sg, &p.has_gl, &p.has_rl, &p.has_sh, &p.has_rg, &p.has_pg, &p.has_bfg};
  uint8_t* const powerups[] = {&p.regen, &p.battle, &p.haste, &p.quad, &p.fly, &p.invis};
  if (opcode == 1) p.air = Clamped(value, 255);
  else if (opcode == 2) p.health = Clamped(value, 200);
  else if (opcode == 3) p.armor = Clamped(value, 200);
  else if (opcode == 4) ControlFrame().BotNoRespawnTimer = 1;
  else if (opcode >= 5 && opcode <= 11) *owns[opcode - 5] = std::nearbyint(value) == 1 ? 1 : 0;
  else if (opcode >= 12 && opcode <= 19) p.ammo[opcode - 11] = Clamped(value, kAmmoLimit[opcode - 12]);
  else if (opcode >= 20 && opcode <= 25) *powerups[opcode - 20] = Clamped(value, 30);
  else if (opcode == 26) p.dead = value > 0 ? 2 : 0;
  else if (opcode == 27) p.x = p.drawx = value;
  else if (opcode == 29) p.dx = value;
  else if (opcode == 30) p.dy = value;
  // 28 and everything else: taken, nothing set.
}

}  // namespace

void BD_Patch(uint16_t dxid, float opcode_in, float value_in) {
  if (!std::isfinite(opcode_in) || !std::isfinite(value_in)) {
    BotFault("BD_Patch", "a value that is not a finite number");
    return;
  }
  auto& host = BotHost();
  if (host.BotPatchUsed == 0) {
    host.BotPatchUsed = 1;
    ConsolePrint("^3" + BotDll().BotDllName + " switched to EXLUSIVE mode.");
    if (NetworkRole() == NetRole::kServer) SendToAll(BotExclusiveMsg{});
  }
  const int slot = FindBot(dxid);
  if (slot < 0) return;
  const double opcode = std::trunc(static_cast<double>(opcode_in));
  if (opcode < 1 || opcode > 30) return;
  const double value = value_in;
  if (!ValueFits(static_cast<int>(opcode), value)) {
    BotFault("BD_Patch", "a position or speed outside the map");
    return;
  }
  Apply(*Player(slot), static_cast<int>(opcode), value);
}

}  // namespace vrl
