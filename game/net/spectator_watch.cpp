/*
 * Keeps a server's view of which peers still receive. WatchSpectators counts each spectator's
 * silent frames, asks for proof at intervals and takes out those silent too long, while PeerProved
 * handles the answer by clearing the count and admitting a join held for that peer.
 */
#include "game/net/spectator_watch.h"

#include "game/frame/match_clock.h"
#include "game/net/join_guard.h"
#include "game/net/join_server.h"
#include "game/net/membership.h"
#include "game/net/net_state.h"
#include "game/net/receipt_proof.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

void AskSilentPlayers() {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    // Zero must be skipped by itself: 0 % kSpectatorAskFrames is 0, so a player just heard would
    // be asked on every pass.
    if (p == nullptr || !p->remote || p->control == kBotControl || p->silentframes == 0 ||
        p->silentframes % kSpectatorAskFrames != 0)
      continue;
    AskForProof(p->ip.Str(), p->port);
  }
}

}  // namespace

void PeerProved(const std::string& address, uint16_t port) {
  if (NetworkRole() != NetRole::kServer) return;
  JoinGuardNoteProven(address);
  const int at = SpectatorAt(address, port);
  if (at >= 0) Net().Spectators[static_cast<size_t>(at)].silentframes = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p != nullptr && p->remote && p->port == port && p->ip.View() == address) MarkHeard(*p);
  }
  AdmitHeldJoin(address, port);
}

void AskSpectator(const TSpectator& s) { AskForProof(s.address, s.port); }

void WatchSpectators() {
  auto& list = Net().Spectators;
  for (size_t i = 0; i < list.size();) {
    TSpectator& s = list[i];
    // Stops at the top of 16 bits, since wrapping to 0 would make a silent spectator look just
    // heard.
    if (s.silentframes < UINT16_MAX) ++s.silentframes;
    if (s.silentframes > kSilentDropFrames) {
      // The index stays where it is, because the next spectator moves into the freed place.
      TakeOutSpectator(i, s.name);
      continue;
    }
    if (s.silentframes % kSpectatorAskFrames == 0) AskSpectator(s);
    ++i;
  }
  AskSilentPlayers();
  ExpireHeldJoins();
}

}  // namespace vrl
