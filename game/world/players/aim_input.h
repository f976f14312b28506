// The local players' aim and weapon choice: the vertical aim of the first
// local player (mouse look or look keys) and of the second (look keys only),
// and the weapon selection keys of both (next, previous, one key per
// weapon). The player step runs the aim step before its movement input and
// the weapon keys after its fire input; a chosen weapon is taken up by the
// player step once `refire` is 0.
#pragma once
#include <cstdint>

namespace vrl {

struct Tplayer;

// Keyboard-look acceleration state of each local player: frames one look
// key has been held, and the direction of the last step (1 up, 0 down).
struct AimKeyState {
  uint8_t AimKeyAccel = 0, AimKeyLastDir = 0;
  uint8_t P2AimKeyAccel = 0, P2AimKeyLastDir = 0;
};
AimKeyState& AimKeys();

// The aim step for the player in a slot: the first player's aim when its
// keyset is 1, the second player's when its keyset is 2 and it is not remote.
void AimInput(int slot);
// The weapon key step for the player in a slot (keyset 1 or 2).
void WeaponKeys(int slot);
// Whether weapon k (1..8) is owned, and usable: owned and, with skipping of
// empty weapons on, with ammunition.
bool OwnsWeapon(const Tplayer& p, int k);

void ResetAimKeys();  // tests

}  // namespace vrl
