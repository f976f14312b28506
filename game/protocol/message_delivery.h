// How a message is delivered, read from its row's delivery column
// (net_messages.def): whether a copy leaves acknowledged or plain, and
// whether a broadcast goes out once more later. Every send takes its
// choice from here; only the kinds whose row says BySender let the sending
// site choose.
#pragma once
#include <cstdint>

#include "game/protocol/protocol.h"
#include "game/protocol/wire_values.h"

namespace vrl {

// The row's delivery of a kind, at compile time.
constexpr Delivery DeliveryOfKind(uint8_t kind) {
  for (const MessageRow& row : kMessageRows)
    if (row.kind == kind) return row.delivery;
  return Delivery::None;
}
template <class M>
inline constexpr Delivery kDeliveryOf = DeliveryOfKind(M::kKind);

// The site's choice for a kind whose row says BySender.
enum class SendAs : uint8_t { kReliable, kPlain };

template <class M>
concept SenderChooses = kDeliveryOf<M>
== Delivery::BySender;
template <class M>
concept RowChooses = kDeliveryOf<M>
!= Delivery::BySender&& kDeliveryOf<M> != Delivery::NotSent&& kDeliveryOf<M> != Delivery::None;

// Which way a copy goes: a server's own message (to all, to one client or
// joiner, to a team), a client's own message to its server, or a server
// passing a client's message on to the others.
enum class SendLeg : uint8_t { kFromServer, kFromClient, kRelay };

// The time-warning kind sent acknowledged; the others leave plain.
inline constexpr uint8_t kAcknowledgedTimeWarning = 0;

// Whether the copy leaves acknowledged.
template <RowChooses M>
constexpr bool SentReliable(const M& msg, SendLeg leg) {
  (void)msg;
  (void)leg;
  constexpr Delivery d = kDeliveryOf<M>;
  if constexpr (d == Delivery::Plain) return false;
  else if constexpr (d == Delivery::ReliableRelayedPlain) return leg != SendLeg::kRelay;
  else if constexpr (d == Delivery::PlainRelayedReliable) return leg == SendLeg::kRelay;
  else if constexpr (d == Delivery::ReliableFromServerPlainFromClient) return leg != SendLeg::kFromClient;
  else if constexpr (d == Delivery::ReliableFirstWarningOnly) {
    static_assert(
        requires { msg.warning; }, "a kind acknowledged by its warning carries one");
    return msg.warning == kAcknowledgedTimeWarning;
  } else {
    static_assert(d == Delivery::Reliable || d == Delivery::ReliableTwice || d == Delivery::ReliableTwiceAtStart);
    return true;
  }
}

// Whether a server's broadcast of it goes to all once more 1200 ms later
// (an event no client may miss).
template <RowChooses M>
constexpr bool SentAgainLater(const M& msg) {
  (void)msg;
  constexpr Delivery d = kDeliveryOf<M>;
  if constexpr (d == Delivery::ReliableTwice) return true;
  else if constexpr (d == Delivery::ReliableTwiceAtStart) {
    static_assert(
        requires { msg.mode; }, "a kind sent twice at its start carries the mode");
    return msg.mode == kMatchStarts;
  } else {
    return false;
  }
}

}  // namespace vrl
