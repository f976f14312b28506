// The network role of this program: a local game, the server of a network
// game, or one of its clients. The byte values are what a demo's record
// information row stores and what the console and the plug-in show.
#pragma once
#include <cstdint>

namespace vrl {

enum class NetRole : uint8_t { kLocal = 0, kServer = 1, kClient = 2 };

// Whether the role runs the match's rules itself: a local game or a server,
// not a client (nor a byte that names no role).
constexpr bool RunsRules(NetRole role) { return role == NetRole::kLocal || role == NetRole::kServer; }

// The role as the byte a record or a printed line carries.
constexpr uint8_t RoleByte(NetRole role) { return static_cast<uint8_t>(role); }

}  // namespace vrl
