/*
 * Sorts the sender of a reliable bundle by the program's current role: a client matches address
 * and port against its server and a pending connect, a server against its player slots and
 * spectators. The bundle's contents are read only when a server finds no such match.
 */
#include "game/net/acknowledged_senders.h"

#include "game/net/membership.h"
#include "game/net/net_helpers.h"
#include "game/protocol/protocol.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Whether a message of this kind asks a server to be let in.
bool AsksToJoin(uint8_t kind) { return kind == MMP_JOINREQUEST || kind == MMP_NEWPLAYER || kind == MMP_SPECTATORJOIN; }

bool BundleAsksToJoin(const uint8_t* d, size_t size) {
  bool asks = false;
  ForEachBundleEntry(d, size, [&](const uint8_t* message, size_t length) {
    // One joining message anywhere in the bundle is enough. The length test comes first because an
    // empty entry has no kind byte to read.
    if (length > 0 && AsksToJoin(message[0])) asks = true;
  });
  return asks;
}

}  // namespace

BundleSender BundleSenderOf(const uint8_t* d, size_t size, const std::string& address, uint16_t port) {
  switch (NetworkRole()) {
    case NetRole::kClient:
      if (IsServerEndpoint(address, port) || IsConnectEndpoint(address, port)) return BundleSender::kPeer;
      return BundleSender::kNobody;
    case NetRole::kServer:
      if (SlotOfSender(address, port) >= 0 || SpectatorAt(address, port) >= 0) return BundleSender::kPeer;
      return BundleAsksToJoin(d, size) ? BundleSender::kStranger : BundleSender::kNobody;
    default:
      return BundleSender::kNobody;
  }
}

}  // namespace vrl
