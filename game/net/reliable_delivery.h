// Acknowledged delivery: a copy of every reliable datagram this program
// sends is kept and sent again after a delay derived from the peer's ping
// until that peer acknowledges it or the resends (`snaps`) run out; every
// reliable datagram received is acknowledged, and one already delivered is
// not delivered again. Datagrams are told apart by the CRC-32 and length of
// their bytes, and always together with the peer: an acknowledgement ends
// only the entry sent to the address and port it came from, and a mark of
// a delivered datagram covers only datagrams from the same peer.
//
// Also the rebroadcast: a few important messages go to all once more
// 1200 ms after their first broadcast.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "game/net/key_window.h"
#include "game/protocol/datagram_framing.h"

namespace vrl {

// Resends reach at most this many (snaps' range ends at 8) and are only
// kept for peers whose resend delay is at most kMaxRecordedDelay; a mark of
// a delivered datagram lasts past the last resend its sender can make.
inline constexpr uint32_t kMaxRecordedDelay = 600;
inline constexpr uint32_t kMarkLifetime = 8 * kMaxRecordedDelay + 1200;
// The bounds of the lists: datagrams awaiting an acknowledgement, marks of
// datagrams delivered from peers of the session and from strangers asking
// to join (each in all and per sending address), messages waiting to be
// broadcast again.
inline constexpr size_t kMaxAwaiting = 2048;
inline constexpr size_t kMaxMarks = 16384;
inline constexpr size_t kMaxMarksPerAddress = 4096;
inline constexpr size_t kMaxStrangerMarks = 4096;
inline constexpr size_t kMaxStrangerMarksPerAddress = 256;
inline constexpr size_t kMaxRebroadcasts = 256;

// One datagram sent and awaiting its acknowledgement.
struct TAPLentry {
  uint8_t active = 1;
  uint8_t retries = 0;  // resends left
  uint32_t due = 0;     // FrameTime at which it is looked at next
  std::string address;
  uint16_t port = 0;
  uint32_t ip = 0;  // the address, network order
  uint8_t data[256] = {};
  uint16_t size = 0;
  uint32_t crc = 0;
};

struct TRebroadcastEntry {
  uint8_t active = 1;
  uint32_t due = 0;
  uint8_t data[256] = {};
  uint16_t length = 0;
};

struct ReliableState {
  std::vector<TAPLentry> ReliableList;  // in order of sending
  // Marks of delivered datagrams: the peers' own, and apart from them
  // those of strangers' bundles that ask to join, so that strangers,
  // however many, never take the peers' places. A stranger whose share
  // of its room is taken is refused like a peer; one that finds the room
  // full with the others' marks is delivered without a mark, so that a
  // newcomer still gets in: a join taken twice is answered within the
  // join limits and otherwise ignored.
  KeyWindow Delivered{kMaxMarks, kMaxMarksPerAddress};
  KeyWindow StrangersDelivered{kMaxStrangerMarks, kMaxStrangerMarksPerAddress};
  // Reliable datagrams sent lately, per peer: a new one that would be
  // byte-identical to one of them is made to differ (see FlushQueue), so
  // the peer does not take it for a resend.
  KeyWindow RecentlySent{kMaxMarks, kMaxMarks};
  std::vector<TRebroadcastEntry> RebroadcastList;
};
ReliableState& Reliable();
// A game's end ("disconnect"): the lists are emptied, but the memory of
// what was sent lately stays, so that a game begun again at once with the
// same peer does not repeat a datagram the peer still holds for delivered
// (a spectator's leave, say, equal to the one of the game before).
void EndReliableDelivery();
// Empties every list, that memory too (tests).
void ClearReliableLists();

// CRC-32 of a datagram's bytes, register started at 0xFFFFFFFF, no final
// inversion.
uint32_t DatagramCrc(const uint8_t* data, size_t size);

// Keeps a copy of a reliable datagram just sent (unless snaps is 0, the
// peer's resend delay is above kMaxRecordedDelay, or the list is full: then
// it was sent once).
void AddReliableEntry(const uint8_t* data, size_t size, const std::string& address, uint16_t port);
// The acknowledgement a receiver sends of a reliable datagram.
AckDatagram AckOf(const uint8_t* datagram, size_t size);
// Sends the acknowledgement of (crc, size) to address:port at once.
void SendAck(uint32_t crc, uint8_t size, const std::string& address, uint16_t port);
// An acknowledgement from address:port: the first live entry sent there
// with that key is done.
void AckReceived(uint32_t crc, uint8_t size, const std::string& address, uint16_t port);
// Resends what is due; forgets entries whose resends ran out and marks
// whose time is up. Run first by every FlushQueue.
void ResendPending();
// Milliseconds between resends to a peer: twice the player's ping held to
// 150..1500 (a server looks the peer up by address and port, a client takes
// its own player), else 400.
uint16_t ResendDelay(const std::string& address, uint16_t port);
// The entries awaiting acknowledgement and the marks of delivered
// datagrams together (the HUD's "APL:").
size_t AcknowledgementListSize();

// A message to be broadcast once more 1200 ms from now (dropped when the
// list is full); sends what is due. RebroadcastTick runs second in every
// FlushQueue.
void ScheduleRebroadcast(const uint8_t* data, size_t length);
void RebroadcastTick();

}  // namespace vrl
