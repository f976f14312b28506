// What a received message must be before any handler sees it, one rule per
// kind made from the message catalogue (game/protocol): who may send it to
// whom (a server's kinds only to a client and only from its server's
// address and port; a client's kinds only to a server; kinds of either side
// on a client only from its server), its least size, and its fields: each
// within its range, every float finite, every map cell inside the loaded
// map. Kinds with nothing to do are accepted and do nothing.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/protocol/net_role.h"

namespace vrl {

// Message kinds run from 0x00 to this; higher kinds are dropped.
inline constexpr uint8_t kLastMessageKind = 0x62;

enum class Receiver : uint8_t {
  Anyone,            // discovery and invitations: any role, any sender
  ClientFromServer,  // a server's message: a client, from its server
  Server,            // a client's message: a server
  EitherSide,        // sent by either side: on a client, from its server
  Nobody,            // a kind with nothing to do: accepted and ignored
};

struct ReceiveRule {
  Receiver receiver = Receiver::Nobody;
  uint8_t min_bytes = 1;  // the kind byte included
  // The fields' check; null for kinds without fields. On failure `reason`
  // names the field and what is wrong with it.
  bool (*fields_ok)(const uint8_t* message, size_t length, std::string& reason) = nullptr;
  // Passes the sender filter (`pr`) while the menu is shown and from
  // unknown senders: joining, discovery, invitation, and the state a
  // joining client takes before it knows its peers.
  bool passes_sender_filter = false;
};

// The rule of a kind 0..kLastMessageKind.
const ReceiveRule& RuleOf(uint8_t kind);

// Whether the message may be handled here, from this sender, in this role
// (0 local, 1 server, 2 client). False with the reason why not.
bool MessageAcceptable(const uint8_t* message, size_t length, const std::string& address, uint16_t port, NetRole role,
                       std::string& reason);

}  // namespace vrl
