/*
 * Decides from a message's kind, sender and length whether it may go on to have its fields read.
 * The message catalogue is turned once into a table indexed by kind, and MessageAcceptable looks
 * the kind up there, then tests role and sender before the least size.
 */
#include "game/net/receive_rules.h"

#include <array>

namespace vrl {

namespace {

Receiver ReceiverOf(Direction d) {
  switch (d) {
    case Direction::ToClients:
    case Direction::ToJoiner:
    case Direction::ToClientsAndJoiner:
    case Direction::ToOneClient:
      return Receiver::ClientFromServer;
    case Direction::ToServer:
    case Direction::ToServerRelayed:
      return Receiver::Server;
    case Direction::Both:
      return Receiver::EitherSide;
    case Direction::Lan:
      return Receiver::Anyone;
    case Direction::None:
      break;
  }
  // Reached for Direction::None, and for a value outside the enumeration.
  return Receiver::Nobody;
}

std::array<ReceiveRule, kLastMessageKind + 1> MakeRules() {
  // A kind without a catalogue row keeps the defaults: receiver Nobody and a least size of 1.
  std::array<ReceiveRule, kLastMessageKind + 1> rules{};
  for (const MessageRow& row : kMessageRows) {
    ReceiveRule& rule = rules[row.kind];
    rule.receiver = ReceiverOf(row.direction);
    rule.min_bytes = row.min_bytes;
    rule.passes_sender_filter = row.filter == SenderFilter::Unfiltered;
  }
  return rules;
}

}  // namespace

const ReceiveRule& RuleOf(uint8_t kind) {
  static const std::array<ReceiveRule, kLastMessageKind + 1> rules = MakeRules();
  // A kind past the last gets the rule of kind 0, which keeps the index in bounds;
  // MessageAcceptable has refused such kinds before it asks.
  return rules[kind <= kLastMessageKind ? kind : 0];
}

bool MessageAcceptable(const uint8_t* message, size_t length, const std::string& address, uint16_t port, NetRole role,
                       std::string& reason) {
  // Must come first: message[0] is read next, and ReadReceivedMessage later computes length - 1,
  // which would wrap around at 0.
  if (length == 0) {
    reason = "empty message";
    return false;
  }
  const uint8_t kind = message[0];
  if (kind > kLastMessageKind) {
    reason = "unknown kind";
    return false;
  }
  const ReceiveRule& rule = RuleOf(kind);
  switch (rule.receiver) {
    case Receiver::Nobody:
    case Receiver::Anyone:
      // Neither role nor sender matters for these, but the least size below still applies.
      break;
    case Receiver::ClientFromServer:
      if (role != NetRole::kClient) {
        reason = "a server's message, not taken by a server or a local game";
        return false;
      }
      if (!IsServerEndpoint(address, port) && !IsJoinAnswerFromConnectPort(kind, address, port)) {
        reason = "a server's message from another address or port than the server's";
        return false;
      }
      break;
    case Receiver::Server:
      if (role != NetRole::kServer) {
        reason = "a client's message, only taken by a server";
        return false;
      }
      break;
    case Receiver::EitherSide:
      // A server or a local game passes here whoever the sender is.
      if (role == NetRole::kClient && !IsServerEndpoint(address, port)) {
        reason = "not from the server's address and port";
        return false;
      }
      break;
  }
  // Both lengths count the kind byte, so a least size of 1 admits a message of the kind alone.
  if (length < rule.min_bytes) {
    reason = "message too short";
    return false;
  }
  return true;
}

}  // namespace vrl
