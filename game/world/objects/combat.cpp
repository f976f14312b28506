/*
 * Small helpers shared by the shot, damage and effect rules: they classify a shot object, build
 * the common rotated draw call, and read the clock and match state.
 */
#include "game/world/objects/combat.h"

#include <array>
#include <cmath>

#include "common/game_math.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

int WeaponOfObject(const TMonoSprite& obj) {
  const auto& n = obj.objname;
  if (n == "gauntlet") return WPN_GAUNTLET;
  if (n == "machine") return WPN_MACHINEGUN;
  if (n == "shotgun") return WPN_SHOTGUN;
  // Three weapons share this objname, and only subkind tells their shots apart.
  if (n == "rocket") {
    if (obj.subkind == 1) return WPN_GRENADE;
    if (obj.subkind == 0) return WPN_ROCKET;
    if (obj.subkind == 2) return WPN_BFG;
    return -1;
  }
  if (n == "shaft" || n == "shaft2") return WPN_SHAFT;
  if (n == "rail") return WPN_RAILGUN;
  if (n == "plasma") return WPN_PLASMA;
  return -1;
}

void DrawObjectRotated(const TMonoSprite& o, int image, int pattern, int scale) {
  WorldDrawCall c;
  c.op = DrawOp::DrawRotated;
  c.image = image;
  c.x = Trunc(o.x);
  c.y = Trunc(o.y);
  // Degrees become a byte angle of 256 steps a turn: 90 gives 64, 180 gives 128.
  c.angle = Trunc32(o.fangle * 256 / 360);
  c.scale = scale;
  c.pattern = pattern;
  c.effect = 2;
  c.antialias = true;
  DrawWorld(c);
}

uint32_t CurrentFrameTime() { return ControlFrame().FrameTime; }
uint8_t CurrentGameFrames() { return MatchFlow().GameFrames; }

bool IsTeamGame() { return IsTeamGameType(Vars().gametype); }

bool MatchIsOver() { return MatchFlow().MatchOver != 0; }

int16_t RoundWord(double v) {
  // Limited while still 64 bits wide: 40000.0 gives 32767, where a bare cast would wrap to a
  // negative word.
  const int64_t r = Round(v);
  return static_cast<int16_t>(r < -32768 ? -32768 : (r > 32767 ? 32767 : r));
}

}  // namespace vrl
