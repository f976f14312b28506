// The kind enums of the wire (MMP_) and of the demo stream (DDEMO_), made
// from net_messages.def and demo_records.def, and the words of the tables'
// direction, delivery and written columns.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/protocol/protocol_macros.h"

namespace vrl {

// A network message is at most this long, its kind byte included.
inline constexpr size_t kMaxMessageBytes = 248;

// ---- Kind enums ----

enum MessageKind : uint8_t {
#define VRL_MESSAGE(value, Name, names, ...) VRL_PROTO_ENUMERATORS(value, names)
#define VRL_MESSAGE_AS(value, Name, names, ...) VRL_PROTO_ENUMERATORS(value, names)
#define VRL_MESSAGE_VARIABLE(value, Name, names, ...) VRL_PROTO_ENUMERATORS(value, names)
#include VRL_NET_MESSAGES_DEF
};

enum RecordKind : uint8_t {
#define VRL_RECORD(value, Name, names, ...) VRL_PROTO_ENUMERATORS(value, names)
#define VRL_RECORD_AS(value, Name, names, ...) VRL_PROTO_ENUMERATORS(value, names)
#define VRL_RECORD_AS_MESSAGE(value, Name, names, ...) VRL_PROTO_ENUMERATORS(value, names)
#define VRL_RECORD_VARIABLE(value, Name, names, ...) VRL_PROTO_ENUMERATORS(value, names)
#include VRL_DEMO_RECORDS_DEF
};

// Who sends a message kind to whom, and how (the columns of the table).
enum class Direction : uint8_t {
  ToClients,
  ToJoiner,
  ToClientsAndJoiner,
  ToOneClient,
  ToServer,
  ToServerRelayed,
  Both,
  Lan,
  None,  // an ignored kind
};
enum class Delivery : uint8_t {
  Reliable,
  Plain,
  ReliableTwice,
  ReliableRelayedPlain,
  PlainRelayedReliable,
  ReliableFromServerPlainFromClient,
  BySender,
  ReliableTwiceAtStart,
  ReliableFirstWarningOnly,
  NotSent,
  None,  // an ignored kind
};
// Whether a kind passes the sender filter (`pr`): Filtered kinds are taken
// only from a known peer and not while the menu is shown.
enum class SenderFilter : uint8_t { Filtered, Unfiltered };
// Whether this program writes a record kind or only reads it.
enum class Written : uint8_t { Written, OlderDemos };

}  // namespace vrl
