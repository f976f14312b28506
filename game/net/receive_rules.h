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

#include "game/net/net_helpers.h"
#include "game/protocol/net_role.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"

namespace vrl {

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
  // Passes the sender filter (`pr`) while the menu is shown and from
  // unknown senders: the catalogue's Unfiltered kinds.
  bool passes_sender_filter = false;
};

// The rule of a kind 0..kLastMessageKind.
const ReceiveRule& RuleOf(uint8_t kind);

// Whether the message may be handled here, from this sender, in this role,
// before its fields are read: its kind, its sender and its least size.
// False with the reason why not.
bool MessageAcceptable(const uint8_t* message, size_t length, const std::string& address, uint16_t port, NetRole role,
                       std::string& reason);

namespace receive_detail {

// Reads a fixed layout field by field into the struct and stops at the
// first field that fails, naming it; map cells are held to the loaded map.
struct FieldCheck {
  ByteReader& r;
  std::string& reason;
  bool ok = true;
  template <class T, class C>
  void operator()(T& value, C, const char* name) {
    if (!ok) return;
    if (!C::Get(r, value)) {
      ok = false;
      if (r.Failed()) reason = "message too short";
      else if constexpr (C::kCheck == field::Check::Finite || C::kCheck == field::Check::PackedVelocity)
        reason = std::string("field ") + name + " not a finite value in range";
      else reason = std::string("field ") + name + " out of range";
      return;
    }
    if constexpr (requires { C::kMapAxis; }) {
      const auto& g = Grid();
      const int cells = C::kMapAxis == field::MapAxis::Column ? g.bricks_x : g.bricks_y;
      if (static_cast<int64_t>(value) >= cells) {
        ok = false;
        reason = std::string("field ") + name + " outside the map";
      }
    }
  }
};

}  // namespace receive_detail

// Reads a whole message into its struct, every field checked: false with
// the reason (the field that is short, out of range, not finite or outside
// the map; a variable layout that does not read is "malformed text").
template <class M>
bool ReadReceivedMessage(const uint8_t* message, size_t length, M& out, std::string& reason) {
  if constexpr (FixedLayout<M>) {
    ByteReader r(message + 1, length - 1);
    receive_detail::FieldCheck check{r, reason};
    M::VisitFields(out, check);
    return check.ok;
  } else {
    if (DecodeMessage(message, length, out)) return true;
    reason = "malformed text";
    return false;
  }
}

}  // namespace vrl
