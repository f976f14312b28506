/*
 * Gives the combat code fresh object ids, held coordinate rounding and short reads of match and
 * player state, so that callers need not know which structure holds a rule. Most helpers pass
 * straight through to the net port, the frame, the match flow or the sound, and they keep no state
 * of their own. The id search has the most logic: random draws first, then an ordered scan.
 */
#include "game/world/combat.h"

#include <array>
#include <cmath>

#include "common/game_math.h"
#include "game/world/effects.h"
#include "game/world/game_vars.h"
#include "game/world/match_start.h"
#include "game/world/match_state.h"
#include "game/world/net_port.h"
#include "game/world/player_io.h"
#include "game/world/player_physics.h"
#include "game/world/players.h"
#include "game/world/spawning.h"
#include "game/world/weapons.h"
#include "game/world/world_services.h"

namespace vrl {
namespace {

bool IdInUse(uint16_t id) { return PoolHasObjectId(id) || PlayerById(id) != nullptr; }

}  // namespace

uint16_t FreshObjectId(int32_t bound) {
  // Random draws find a free id almost at once (at most 1009 of 65534 are
  // taken); the bounded loop and the scan keep a small bound from spinning.
  for (int tries = 0; tries < 100000; ++tries) {
    const auto id = static_cast<uint16_t>(Random(bound));
    // 0 is refused because it is the value returned below when no id is free.
    if (id != 0 && !IdInUse(id)) return id;
  }
  for (int32_t id = 1; id < bound && id <= 65535; ++id)
    if (!IdInUse(static_cast<uint16_t>(id))) return static_cast<uint16_t>(id);
  return 0;
}

void DrawObjectRotated(const TMonoSprite& o, int image, int pattern, int scale) {
  WorldDrawCall c;
  c.op = DrawOp::DrawRotated;
  c.image = image;
  c.x = Trunc(o.x);
  c.y = Trunc(o.y);
  // Turns degrees into a byte angle with 256 steps to the circle: 90 degrees gives 90 * 256 / 360
  // = 64.
  c.angle = Trunc32(o.fangle * 256 / 360);
  c.scale = scale;
  c.pattern = pattern;
  c.effect = 2;
  c.antialias = true;
  DrawWorld(c);
}

void SendToPlayer(const Tplayer& player, const uint8_t* msg, size_t len, bool acknowledged) {
  NetPort().SendToPlayer(player, msg, len, acknowledged);
}

uint32_t CurrentFrameTime() { return ControlFrame().FrameTime; }
uint8_t CurrentGameFrames() { return MatchFlow().GameFrames; }

bool IsTeamGame() { return IsTeamGameType(Vars().gametype); }

bool MatchIsOver() { return MatchFlow().MatchOver != 0; }

bool HeadUnderLiquid(const Tplayer& p) { return p.crouch ? PlayerInLiquidUpper(p) : PlayerInLiquidHead(p); }

void CallUpdateAimPoint(Tplayer& p) {
  // The rounded y is passed before the rounded x.
  UpdateAimPoint(p, p.aim, static_cast<double>(Round(p.y)), static_cast<double>(Round(p.x)));
}

int16_t RoundWord(double v) {
  const int64_t r = Round(v);
  // The limit is applied before narrowing: 40000 becomes 32767, where a bare cast would wrap to
  // -25536.
  return static_cast<int16_t>(r < -32768 ? -32768 : (r > 32767 ? 32767 : r));
}

void PlaySoundAtPlayer(int sound, const Tplayer& p) { PlaySoundAt(sound, p.x, p.y); }

}  // namespace vrl
