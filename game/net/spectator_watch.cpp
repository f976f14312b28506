#include "game/net/spectator_watch.h"

#include "game/frame/frame_state.h"
#include "game/frame/match_clock.h"
#include "game/net/membership.h"
#include "game/net/message_queue.h"
#include "game/net/reliable_delivery.h"
#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"

namespace vrl {

void SpectatorAcknowledged(const std::string& address, uint16_t port) {
  const int at = SpectatorAt(address, port);
  if (at < 0) return;
  TSpectator& s = Net().Spectators[static_cast<size_t>(at)];
  s.awaiting_ack = false;
  s.silentframes = 0;
}

void AskSpectator(const TSpectator& s) {
  const uint8_t question[kBundleHeaderBytes] = {kReliableBundle, 0, static_cast<uint8_t>(kBundleHeaderBytes)};
  uint32_t ip = 0;
  if (!ParseDottedAddress(s.address, ip)) return;
  UdpEndpoint().Send(question, sizeof question, s.address, s.port);
  // Its acknowledgement is then one of a datagram sent there lately.
  Reliable().RecentlySent.Add(
      DatagramKey{DatagramCrc(question, sizeof question), static_cast<uint8_t>(sizeof question), ip, s.port},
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
