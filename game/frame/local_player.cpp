/*
 * Finds players by scanning the eight slots afresh on each call, so nothing is cached between
 * calls. The name follows the viewed player during a demo, while the ping is read from the first
 * slot not marked remote.
 */
#include "game/frame/local_player.h"

#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

const Tplayer* FirstSteeredHere() {
  for (int slot = 0; slot < 8; ++slot)
    if (const Tplayer* p = Player(slot); p != nullptr && p->remote == 0) return p;
  return nullptr;
}

const Tplayer* LocalPlayer() {
  // The followed slot may be empty, so LocalPlayerName tests for null in this case as well.
  if (Match().DemoPlaying) return Player(MatchFlow().FollowedPlayer);
  return FirstSteeredHere();
}

}  // namespace

std::string LocalPlayerName() {
  const Tplayer* p = LocalPlayer();
  return p != nullptr ? std::string(p->name.View()) : std::string();
}

uint16_t LocalPlayerPing() {
  const Tplayer* p = FirstSteeredHere();
  return p != nullptr ? p->ping : 0;
}

bool IsPlayerAddress(const std::string& address, uint16_t port) {
  for (int slot = 0; slot < 8; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    const std::string_view ip = p->ip.View();
    if (ip == "0.0.0.0" || ip == "127.0.0.1") continue;
    if (ip == address && p->port == port) return true;
  }
  return false;
}

}  // namespace vrl
