#include "game/net/receive_rules.h"

#include <array>
#include <cstring>

#include "game/net/net_helpers.h"
#include "game/protocol/protocol.h"
#include "game/world/map_grid.h"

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
  return Receiver::Nobody;
}

constexpr uint8_t kSenderFilterPass[] = {0x01, 0x02, 0x14, 0x15, 0x17, 0x20, 0x21, 0x22, 0x25,
                                         0x26, 0x47, 0x48, 0x49, 0x4E, 0x52, 0x54, 0x55};

// Reads a fixed layout field by field and stops at the first field that
// fails, naming it; map cells are held to the loaded map.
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
    if constexpr (C::kCheck == field::Check::Range) {
      const bool column = std::strcmp(name, "column") == 0, row = std::strcmp(name, "row") == 0;
      const auto& g = Grid();
      if ((column && static_cast<int64_t>(value) >= g.bricks_x) || (row && static_cast<int64_t>(value) >= g.bricks_y)) {
        ok = false;
        reason = std::string("field ") + name + " outside the map";
      }
    }
  }
};

template <class M>
bool FieldsOk(const uint8_t* message, size_t length, std::string& reason) {
  M m{};
  if constexpr (FixedLayout<M>) {
    ByteReader r(message + 1, length - 1);
    FieldCheck check{r, reason};
    M::VisitFields(m, check);
    return check.ok;
  } else {
    if (DecodeMessage(message, length, m)) return true;
    reason = "malformed text";
    return false;
  }
}

std::array<ReceiveRule, kLastMessageKind + 1> MakeRules() {
  std::array<ReceiveRule, kLastMessageKind + 1> rules{};
  for (const MessageRow& row : kMessageRows) {
    if (row.kind > kLastMessageKind) continue;
    ReceiveRule& rule = rules[row.kind];
    rule.receiver = ReceiverOf(row.direction);
    rule.min_bytes = row.min_bytes;
    VisitMessageKind(row.kind, [&rule]<class M>(std::type_identity<M>) { rule.fields_ok = &FieldsOk<M>; });
  }
  for (uint8_t kind : kSenderFilterPass) rules[kind].passes_sender_filter = true;
  return rules;
}

}  // namespace

const ReceiveRule& RuleOf(uint8_t kind) {
  static const std::array<ReceiveRule, kLastMessageKind + 1> rules = MakeRules();
  return rules[kind <= kLastMessageKind ? kind : 0];
}

bool MessageAcceptable(const uint8_t* message, size_t length, const std::string& address, uint16_t port, NetRole role,
                       std::string& reason) {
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
      if (role == NetRole::kClient && !IsServerEndpoint(address, port)) {
        reason = "not from the server's address and port";
        return false;
      }
      break;
  }
  if (length < rule.min_bytes) {
    reason = "message too short";
    return false;
  }
  if (rule.fields_ok != nullptr && !rule.fields_ok(message, length, reason)) return false;
  return true;
}

}  // namespace vrl
