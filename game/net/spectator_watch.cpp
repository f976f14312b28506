#include "game/net/spectator_watch.h"

#include "game/frame/frame_state.h"
#include "game/frame/match_clock.h"
#include "game/net/membership.h"
#include "game/net/message_queue.h"
#include "game/net/net_state.h"
#include "game/net/reliable_delivery.h"
#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {

// An empty reliable bundle: its acknowledgement shows the spectator still
// receives.
struct Question {
  Question() { size = BundleWriter(kReliableBundle, bytes, sizeof bytes).Size(); }
  uint8_t bytes[BundleHeader::kSize];
  size_t size = 0;
};
const Question kQuestion;

bool IsQuestion(uint32_t crc, uint8_t size) {
  return size == kQuestion.size && crc == DatagramCrc(kQuestion.bytes, kQuestion.size);
}

}  // namespace

void SpectatorAcknowledged(const std::string& address, uint16_t port, uint32_t crc, uint8_t size) {
  const int at = SpectatorAt(address, port);
  if (at < 0) return;
  TSpectator& s = Net().Spectators[static_cast<size_t>(at)];
  // The question's bytes are known to all, so anyone could acknowledge it
  // in another's name; a new spectator shows it receives by acknowledging
  // its answer (unless answers travel unacknowledged).
  if (s.awaiting_ack && IsQuestion(crc, size) && Vars().net_guaranteed != 0) return;
  s.awaiting_ack = false;
  s.silentframes = 0;
}

void AskSpectator(const TSpectator& s) {
  uint32_t ip = 0;
  if (!ParseDottedAddress(s.address, ip)) return;
  UdpEndpoint().Send(kQuestion.bytes, kQuestion.size, s.address, s.port);
  // Its acknowledgement is then one of a datagram sent there lately.
  Reliable().RecentlySent.Add(
      DatagramKey{DatagramCrc(kQuestion.bytes, kQuestion.size), static_cast<uint8_t>(kQuestion.size), ip, s.port},
      Frame().FrameTime + kMarkLifetime);
}

void WatchSpectators() {
  auto& list = Net().Spectators;
  for (size_t i = 0; i < list.size();) {
    TSpectator& s = list[i];
    if (s.silentframes < UINT16_MAX) ++s.silentframes;
    if (s.silentframes > kSilentDropFrames) {
      const std::string name = s.name;
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      AnnounceSpectator(name, false);
      continue;
    }
    if (s.silentframes % kSpectatorAskFrames == 0) AskSpectator(s);
    ++i;
  }
}

}  // namespace vrl
