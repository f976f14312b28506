/*
 * Tells who a sender is by comparing its address text with the server fields in Net(), the
 * spectators and the player slots, and counts slots by kind. The endpoint checks build on
 * IsServerAddress and differ in the port they demand. Matching is on exact text, so the same host
 * written another way is a stranger. The sender checks and the counts read the live state at each
 * call and keep nothing.
 */
#include "game/net/net_helpers.h"

#include "game/net/net_state.h"
#include "game/protocol/protocol.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"

namespace vrl {

bool IsValidAddress(std::string_view text) {
  if (text.size() <= 6) return false;
  int dots = 0;
  for (char c : text) {
    if (c == '.') ++dots;
    // The cast keeps bytes above 127 from turning negative where char is signed, which would let
    // them pass. "1.2.3.4.5" fails at its fourth dot.
    if (dots > 3 || static_cast<unsigned char>(c) >= 'A') return false;
  }
  return dots > 2;
}

bool IsInvalidAddress(std::string_view text) { return text.find('.') == std::string_view::npos; }

bool IsServerAddress(std::string_view address) { return address == Net().ServerAddress; }

bool IsServerEndpoint(std::string_view address, uint16_t port) {
  return IsServerAddress(address) && port == Net().ServerPort;
}

bool IsConnectEndpoint(std::string_view address, uint16_t port) {
  const auto& net = Net();
  return net.ConnectPending != 0 && port == net.ConnectPort && IsServerAddress(address);
}

bool IsJoinAnswerFromConnectPort(uint8_t kind, std::string_view address, uint16_t port) {
  return kind == MMP_JOINANSWER && IsConnectEndpoint(address, port);
}

bool IsKnownAddress(std::string_view address) {
  if (address == "127.0.0.1") return true;
  // A client always knows its server, also one that holds no player slot
  // (a dedicated server).
  if (NetworkRole() == NetRole::kClient && IsServerAddress(address)) return true;
  // A server's spectators speak to it as its players do.
  for (const TSpectator& s : Net().Spectators)
    if (s.address == address) return true;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p != nullptr && p->ip == address) return true;
  }
  return false;
}

uint8_t RemoteHumanCount() {
  uint8_t n = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    // A bot marked remote is left to BotCount, so no slot counts in both.
    if (p != nullptr && p->remote && p->control != kBotControl) ++n;
  }
  return n;
}

uint8_t BotCount() {
  uint8_t n = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p != nullptr && p->control == kBotControl) ++n;
  }
  return n;
}

}  // namespace vrl
