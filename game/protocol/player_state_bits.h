// A player's facing, death state, weapon, crouching and typing as the
// update messages and the player-state record carry them, in two fields:
//   the state word: bits 0, 1, 3, 4 facing 0..3; bits 5..7 death state
//     0..2; bit 8 + w weapon w for w = 0..7
//   the flags byte: 1 weapon 8 (BFG), 2 crouching, 8 typing
// A value outside its set (a facing of 4, say) sets no bit.
#pragma once
#include <cstdint>

namespace vrl {

struct PlayerStateBits {
  static constexpr uint16_t kFacing[4] = {0x01, 0x02, 0x08, 0x10};
  static constexpr uint16_t kDeath[3] = {0x20, 0x40, 0x80};
  static constexpr uint16_t kFirstWeapon = 0x100;  // weapon w: kFirstWeapon << w
  static constexpr uint8_t kBfg = 8;               // the weapon that lives in the flags
  static constexpr uint8_t kFlagBfg = 1, kFlagCrouch = 2, kFlagTyping = 8;

  uint8_t dir = 0;
  uint8_t dead = 0;
  uint8_t weapon = 0;
  bool crouch = false;
  bool typing = false;

  constexpr uint16_t Word() const {
    uint16_t bits = 0;
    if (dir < 4) bits |= kFacing[dir];
    if (dead < 3) bits |= kDeath[dead];
    if (weapon < kBfg) bits |= static_cast<uint16_t>(kFirstWeapon << weapon);
    return bits;
  }
  constexpr uint8_t Flags() const {
    uint8_t flags = 0;
    if (weapon == kBfg) flags |= kFlagBfg;
    if (crouch) flags |= kFlagCrouch;
    if (typing) flags |= kFlagTyping;
    return flags;
  }
  // Takes what the two fields name. Facing, death state and weapon each
  // keep their value when the word sets none of their bits (where several
  // are set, the highest wins; a BFG flag wins over the word's weapon);
  // crouching and typing are always taken.
  constexpr void Unpack(uint16_t word, uint8_t flags) {
    for (uint8_t d = 0; d < 4; ++d)
      if (word & kFacing[d]) dir = d;
    for (uint8_t s = 0; s < 3; ++s)
      if (word & kDeath[s]) dead = s;
    for (uint8_t w = 0; w < kBfg; ++w)
      if (word & (kFirstWeapon << w)) weapon = w;
    if (flags & kFlagBfg) weapon = kBfg;
    crouch = (flags & kFlagCrouch) != 0;
    typing = (flags & kFlagTyping) != 0;
  }
};

// Whether a state word reports the player alive (death state 0).
constexpr bool ReportsAlive(uint16_t word) { return (word & PlayerStateBits::kDeath[0]) != 0; }

}  // namespace vrl
