// The network subsystem's globals: the server a client talks to, this
// program's own port, the receive filter and trace switches, the spectator
// list of a server. One instance, reset by ResetNetState.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

inline constexpr uint16_t kDefaultGamePort = 29991;

struct TSpectator {
  std::string name;     // at most 30 characters
  std::string address;  // at most 15 characters
  uint16_t port = 0;
};

struct NetState {
  std::string ServerAddress = "127.0.0.1";  // the server of a client
  uint16_t ServerPort = kDefaultGamePort;
  uint16_t GamePort = kDefaultGamePort;  // this program's port (sv_port)
  uint8_t pr = 1;                        // drop messages from unknown senders
  uint8_t ps = 0;                        // trace received messages
  std::vector<TSpectator> Spectators;    // a server's remote spectators
};

NetState& Net();
// The scoreboard's view of the spectator list: its length, and the name of
// an entry ("" past the end).
size_t SpectatorCount();
const char* SpectatorName(size_t index);
// Tests: the state of a fresh start (the endpoint, the lists and the
// message handlers are reset by their own routines).
void ResetNetState();

}  // namespace vrl
