// The number of player slots, and the handle by which an object names the
// player that fired or dropped it (players.h defines its lookup).
#pragma once
#include <cstdint>

namespace vrl {

constexpr int kMaxPlayers = 8;

struct Tplayer;

// A reference to a registered player that stays safe when the player
// leaves: it names the slot, the player's dxid and the slot's registration
// count, and is looked up each time it is used, so it resolves to nothing
// once that player left, even when a later player (with the same id) took
// the slot. Removing a player also clears every game object's handle to it.
struct PlayerHandle {
  int8_t slot = -1;  // -1: no player
  uint16_t dxid = 0;
  uint32_t serial = 0;  // which registration in that slot

  // The handle of a registered player (a pointer into the slot table);
  // anything else, null included, gives the empty handle.
  static PlayerHandle Of(const Tplayer* player);
  // The player, or null when none or when the slot no longer holds it.
  inline Tplayer* Get() const;
  bool IsNone() const { return slot < 0; }
  void Clear() { *this = PlayerHandle{}; }
  bool operator==(const PlayerHandle&) const = default;
};

}  // namespace vrl
