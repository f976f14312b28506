/*
 * Moves a live player's state to and from the two packed fields and fills the player-state record.
 * Both directions pass through one PlayerStateBits built by StateOf.
 */
#include "game/world/players/player_state_bits.h"

#include "common/game_math.h"
#include "game/world/players/players.h"

namespace vrl {

namespace {

PlayerStateBits StateOf(const Tplayer& p) {
  return PlayerStateBits{
      .dir = p.dir, .dead = p.dead, .weapon = p.weapon, .crouch = p.crouch != 0, .typing = p.balloon != 0};
}

}  // namespace

uint16_t StateBits(const Tplayer& p) { return StateOf(p).Word(); }

uint8_t FlagsByte(const Tplayer& p) { return StateOf(p).Flags(); }

void ApplyStateBits(Tplayer& p, uint16_t bits, uint8_t flags) {
  // Starting from the current state matters: where Unpack leaves a field alone, the copy back
  // below writes the player's own value again.
  PlayerStateBits s = StateOf(p);
  s.Unpack(bits, flags);
  p.dir = s.dir;
  p.dead = s.dead;
  p.weapon = s.weapon;
  p.crouch = s.crouch ? 1 : 0;
  p.balloon = s.typing ? 1 : 0;
}

PlayerStateRecord PlayerStateRecordOf(const Tplayer& p) {
  const PlayerStateBits bits = StateOf(p);
  // The ammo array ends at index 8, so a weapon number above 8 reports 0 instead of reading past
  // it.
  return PlayerStateRecord{.player = p.dxid,
                           .x = static_cast<float>(p.x),
                           .y = static_cast<float>(p.y),
                           .dx = static_cast<float>(p.dx),
                           .dy = static_cast<float>(p.dy),
                           .state = bits.Word(),
                           .flags = bits.Flags(),
                           .angle = static_cast<uint8_t>(Round(p.fangle)),
                           .ammo = p.weapon == 0 || p.weapon > 8 ? uint8_t{0} : p.ammo[p.weapon]};
}

}  // namespace vrl
