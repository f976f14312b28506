// A server's watch over its spectators. A spectator sends nothing of its
// own while it watches, so the server asks it now and then: an empty
// acknowledged bundle (count 0), which every peer acknowledges and which
// delivers nothing. A spectator is heard whenever it acknowledges a
// datagram the server sent it lately; one that is not heard for as long as
// a silent player is kept has gone (killed, its network lost, or never
// there: a join sent in another address's name) and is taken off the list
// with the line a leaving spectator gets.
//
// Until its first acknowledgement a new spectator gets only its join
// answer, the answer's resends and the questions: nothing sent to all, no
// player states. So a forged join costs its address a few small datagrams
// for some seconds, not the match's whole stream for as long as the
// server runs.
#pragma once
#include <cstdint>
#include <string>

#include "game/net/net_state.h"

namespace vrl {

// Frames between two questions to a spectator that has acknowledged
// nothing in the meantime.
inline constexpr uint16_t kSpectatorAskFrames = 50;

// Whether the spectator gets what the server sends to all.
inline bool SpectatorReceives(const TSpectator& s) { return !s.awaiting_ack; }
// Server: an acknowledgement from address:port of a datagram sent there
// lately, its key (crc, size): the spectator there, if any, is heard and
// receives from now on. A new spectator is heard first by acknowledging
// its answer: an acknowledgement of the question alone, whose bytes anyone
// knows, does not count for it (unless `net_guaranteed` 0 sends answers
// unacknowledged).
void SpectatorAcknowledged(const std::string& address, uint16_t port, uint32_t crc, uint8_t size);
// Sends the question (the empty acknowledged bundle) to the spectator.
void AskSpectator(const TSpectator& s);
// Server, once per game frame: every spectator's silence grows by one
// frame; a spectator silent for a second is asked again, one silent for
// longer than a silent player is kept is taken off the list.
void WatchSpectators();

}  // namespace vrl
