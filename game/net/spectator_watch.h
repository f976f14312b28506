// A server's watch over its spectators and remote players. A spectator
// sends nothing of its own while it watches, and what a player sends can
// be forged from its address, so the server asks each of them now and
// then: a question carrying a proof entry (receipt_proof.h), which every
// peer acknowledges and which delivers nothing. A spectator or player is
// heard only when it proves it receives; a spectator not heard for as long
// as a silent player is kept has gone (killed, or its network lost) and is
// taken off the list with the line a leaving spectator gets; a player is
// dropped by the server's time-out.
#pragma once
#include <cstdint>
#include <string>

#include "game/net/net_state.h"

namespace vrl {

// Frames of silence between two questions to a peer.
inline constexpr uint16_t kSpectatorAskFrames = 50;

// Server: address:port has just proven it receives: the spectator and the
// remote player there, if any, are heard, and a join waiting for that
// proof is taken.
void PeerProved(const std::string& address, uint16_t port);
// Sends the question to the spectator.
void AskSpectator(const TSpectator& s);
// Server, once per game frame: every spectator's silence grows by one
// frame; a spectator or remote player silent for a multiple of a second is
// asked again, a spectator silent for longer than a silent player is kept
// is taken off the list.
void WatchSpectators();

}  // namespace vrl
