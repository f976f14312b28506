/*
 * Holds the single NetState, built on the first Net() call, and the small operations on its ports,
 * spectators and bans.
 */
#include "game/net/net_state.h"

#include <arpa/inet.h>

#include "common/text_words.h"
#include "game/world/ports/console_print.h"

namespace vrl {

NetState& Net() {
  static NetState state;
  return state;
}

// Assigned in place, so references to the state stay valid while pointers into its strings and
// lists do not.
void ResetNetState() { Net() = NetState{}; }

void UseGamePort(uint16_t port) {
  auto& net = Net();
  net.GamePort = net.ServerPort = net.ConnectPort = port;
}

size_t SpectatorCount() { return Net().Spectators.size(); }

const char* SpectatorName(size_t index) {
  const auto& list = Net().Spectators;
  return index < list.size() ? list[index].name.c_str() : "";
}

namespace {
bool IsDottedAddress(const std::string& a) {
  in_addr addr{};
  return a.size() <= 15 && inet_pton(AF_INET, a.c_str(), &addr) == 1;
}
}  // namespace

bool IsBanned(const std::string& address) {
  for (const auto& b : Net().BanList)
    if (SameText(b, address)) return true;
  return false;
}

bool AddBan(const std::string& address) {
  if (!IsDottedAddress(address)) return false;
  if (IsBanned(address)) {
    ConsolePrint("^3" + address + " ^7 already banned.");
    // True here too, since the address is banned either way.
    return true;
  }
  Net().BanList.push_back(address);
  return true;
}

}  // namespace vrl
