/*
 * Applies the map cells that act on a living player's touch. ApplyCellEffects is the way in: it
 * drops dead players and demo playback, then runs JumpPad before Hazards and picks by network role
 * which of the two this machine may do. Both turn the player's position into grid cells, and
 * Hazards hurts in the name of object 0, the world. The pace of lava rests on lavatimer, which the
 * player step counts down.
 */
#include "game/world/steps/cell_effects.h"

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/protocol/sounds.h"
#include "game/world/items/item_pickup.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/player_physics.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/damage.h"

namespace vrl {
namespace {

constexpr double kJumpPadSpeed = -4.0, kStrongJumpPadSpeed = -6.0;
constexpr int kDeathAreaDamage = 500;
constexpr uint8_t kLavaPause = 8;

// A record of the player's rounded position (DDEMO_JUMPPAD, DDEMO_LAVA).
template <class Record>
void PositionRecord(const Tplayer& p) {
  WriteDemoRecord(Record{.x = RoundWord(p.x), .y = RoundWord(p.y)});
}

void JumpPad(Tplayer& p) {
  const uint8_t code = CellCode(Div(Trunc32(p.x), kCellWidth), Div(Trunc32(p.y + 13), kCellHeight));
  if (code != BRICK_JUMPPAD && code != BRICK_STRONG_JUMPPAD) return;
  // A launch with the head against a ceiling is silent.
  if (p.dy > -3.0 && !PlayerHitCeiling(p)) {
    PlaySoundAt(SND_JUMPPAD, p.x, p.y);
    if (NetworkRole() != NetRole::kLocal) {
      SendFromThisMachine(PlayerSoundMsg{.sound = kPlayerSoundJumpPad, .player = p.dxid});
    }
    PositionRecord<JumpPadRecord>(p);
  }
  p.dy = code == BRICK_JUMPPAD ? kJumpPadSpeed : kStrongJumpPadSpeed;
}

void Hazards(Tplayer& p) {
  const int column = Div(Trunc32(p.x), kCellWidth);
  const int rows[3] = {Div(Trunc32(p.y + 23), kCellHeight), Div(Trunc32(p.y - 23), kCellHeight),
                       Div(Trunc32(p.y), kCellHeight)};
  TMonoSprite& world = *GameObject(0);
  for (int row : rows) {
    const TMapCell* cell = MapCell(column, row);
    if (cell == nullptr) continue;
    if (cell->code == BRICK_LAVA) {
      // Lava that cannot burn yet also shields the remaining rows this frame.
      if (p.lavatimer > 0) return;
      DamagePlayer(p, 12 + Random(6), world, DIE_LAVA);
      // Set to 8 and lowered by one each player step, so lava burns at most on every eighth step,
      // and a second lava row in this call returns above.
      p.lavatimer = kLavaPause;
      PlaySoundAt(SND_LAVA, p.x, p.y);
      PositionRecord<LavaRecord>(p);
    } else if (cell->code == BRICK_DEATH_AREA) {
      DamagePlayer(p, kDeathAreaDamage, world, DIE_DEATHAREA);
      for (int i = 0; i < 6; ++i) SpawnBlood(&p);
    }
  }
}

}  // namespace

void ApplyCellEffects(Tplayer& p) {
  if (p.dead || p.health < 1 || Match().DemoPlaying) return;
  // A server leaves a remote player's jump pads to that player's program.
  if (!(NetworkRole() == NetRole::kServer && p.remote)) JumpPad(p);
  if (NetworkRole() != NetRole::kClient) Hazards(p);
}

}  // namespace vrl
