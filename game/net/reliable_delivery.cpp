/*
 * Follows sent datagrams from AddReliableEntry until AckReceived or ResendPending clears their
 * active flag, and holds messages from ScheduleRebroadcast until RebroadcastTick sends them once
 * more. All of it lives in the single ReliableState behind Reliable(), and time is FrameTime, so
 * entries move on only when the two tick functions run. Entries are flagged inactive during a walk
 * and erased after it, which keeps the loops' references valid. Acknowledgements and resends go
 * straight to UdpEndpoint, while rebroadcasts pass through BNETSendData2All.
 */
#include "game/net/reliable_delivery.h"

#include <algorithm>
#include <cstring>

#include "common/crc32.h"
#include "common/game_math.h"
#include "game/frame/frame_state.h"
#include "game/net/send_operations.h"
#include "game/net/udp_endpoint.h"
#include "game/protocol/datagram_framing.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

ReliableState& Reliable() {
  static ReliableState state;
  return state;
}

void EndReliableDelivery() {
  auto& r = Reliable();
  r.ReliableList.clear();
  r.Delivered.Clear();
  r.StrangersDelivered.Clear();
  r.RebroadcastList.clear();
}

void ClearReliableLists() {
  EndReliableDelivery();
  Reliable().RecentlySent.Clear();
}

uint32_t DatagramCrc(const uint8_t* data, size_t size) {
  return Crc32Update(0xFFFFFFFFu, data, static_cast<uint32_t>(size));
}

// A ping of 40 gives 80, raised to 150; 250 gives 500; 1000 gives 2000, cut to 1500. With the
// local role the loop never runs, so the answer is 400. A client ignores both arguments and takes
// the first player that is not remote.
uint16_t ResendDelay(const std::string& address, uint16_t port) {
  const NetRole role = NetworkRole();
  const Tplayer* found = nullptr;
  for (int slot = 0; slot < kMaxPlayers && found == nullptr && role != NetRole::kLocal; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    if (role == NetRole::kServer && p->ip == std::string_view(address) && p->port == port) found = p;
    if (role == NetRole::kClient && !p->remote) found = p;
  }
  if (found == nullptr) return 400;
  return static_cast<uint16_t>(std::clamp(found->ping * 2, 150, 1500));
}

void AddReliableEntry(const uint8_t* data, size_t size, const std::string& address, uint16_t port) {
  auto& r = Reliable();
  const uint8_t snaps = Vars().snaps;
  // The size test protects the fixed 256-byte buffer that memcpy fills below. Every refusal comes
  // before emplace_back, so a half-filled entry never enters the list.
  if (snaps == 0 || size == 0 || size > sizeof(TAPLentry::data)) return;
  const uint16_t delay = ResendDelay(address, port);
  // A ping of 300 gives a delay of 600 and is still recorded; 301 gives 602 and is not.
  if (delay > kMaxRecordedDelay || r.ReliableList.size() >= kMaxAwaiting) return;
  uint32_t ip = 0;
  if (!ParseDottedAddress(address, ip)) return;
  TAPLentry& e = r.ReliableList.emplace_back();
  // Counts resends only, the first sending not included: with 3, ResendPending sends the copy
  // three more times.
  e.retries = snaps;
  e.due = Frame().FrameTime + delay;
  e.address = address;
  e.port = port;
  e.ip = ip;
  std::memcpy(e.data, data, size);
  e.size = static_cast<uint16_t>(size);
  e.crc = DatagramCrc(data, size);
}

AckDatagram AckOf(const uint8_t* datagram, size_t size) {
  return AckDatagram{.crc = DatagramCrc(datagram, size), .size = static_cast<uint8_t>(size)};
}

void SendAck(uint32_t crc, uint8_t size, const std::string& address, uint16_t port) {
  uint8_t ack[AckDatagram::kSize];
  const size_t bytes = EncodeDatagram(AckDatagram{.crc = crc, .size = size}, ack);
  UdpEndpoint().Send(ack, bytes, address, port);
}

// Only the flag is cleared here; ResendPending erases the entry later. Because ended entries are
// skipped, a second acknowledgement with the same key ends the next identical entry, not the same
// one again.
void AckReceived(uint32_t crc, uint8_t size, const std::string& address, uint16_t port) {
  for (TAPLentry& e : Reliable().ReliableList)
    if (e.active && e.crc == crc && e.size == size && e.port == port && e.address == address) {
      e.active = 0;
      return;
    }
}

void ResendPending() {
  auto& r = Reliable();
  const uint32_t now = Frame().FrameTime;
  for (TAPLentry& e : r.ReliableList) {
    if (!e.active || !TickAfter(now, e.due)) continue;
    if (e.retries > 0) --e.retries;
    if (e.retries == 0) e.active = 0;
    // The last resend leaves on the pass that ends the entry.
    UdpEndpoint().Send(e.data, e.size, e.address, e.port);
    // The delay is worked out again from the present ping, so it may now exceed kMaxRecordedDelay;
    // that limit is tested only when the entry is made.
    e.due = now + ResendDelay(e.address, e.port);
    if (Vars().net_showbandwidth == 1)
      ConsolePrint("Doing Anti Packet Lost [resended] [" + std::to_string(FirstMessageKind(e.data, e.size)) + "]");
  }
  // Removes both the entries that ran out above and those AckReceived ended since the last pass.
  std::erase_if(r.ReliableList, [](const TAPLentry& e) { return !e.active; });
  r.Delivered.Expire(now);
  r.StrangersDelivered.Expire(now);
  r.RecentlySent.Expire(now);
}

size_t AcknowledgementListSize() {
  const auto& r = Reliable();
  return r.ReliableList.size() + r.Delivered.Size() + r.StrangersDelivered.Size();
}

void ScheduleRebroadcast(const uint8_t* data, size_t length) {
  auto& list = Reliable().RebroadcastList;
  if (length == 0 || length > sizeof(TRebroadcastEntry::data) || list.size() >= kMaxRebroadcasts) return;
  TRebroadcastEntry& e = list.emplace_back();
  e.due = Frame().FrameTime + 1200;
  std::memcpy(e.data, data, length);
  e.length = static_cast<uint16_t>(length);
}

void RebroadcastTick() {
  auto& list = Reliable().RebroadcastList;
  const uint32_t now = Frame().FrameTime;
  for (TRebroadcastEntry& e : list) {
    if (!e.active || !TickAfter(now, e.due)) continue;
    // Destinations are chosen now, not when the message was scheduled, so a player who joined in
    // between gets it too.
    BNETSendData2All(e.data, e.length, true);
    e.active = 0;
  }
  std::erase_if(list, [](const TRebroadcastEntry& e) { return !e.active; });
}

}  // namespace vrl
