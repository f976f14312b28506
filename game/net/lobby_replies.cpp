// The lobby's replies: one letter, an argument, one final character that
// is dropped. Every argument is checked before it is used: numbers must be
// numbers, addresses dotted addresses, names short printable text; a reply
// that fails is dropped and changes nothing.
#include <arpa/inet.h>

#include <charconv>
#include <random>

#include "game/console/end_game.h"
#include "game/frame/frame_state.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_client.h"
#include "game/net/lobby_framing.h"
#include "game/net/membership.h"
#include "game/net/net_helpers.h"
#include "game/net/net_state.h"
#include "game/net/udp_socket.h"
#include "game/platform/power_timer.h"
#include "game/protocol/wire_values.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr size_t kMaxHostName = 50;
constexpr size_t kMaxMapName = 70;
constexpr size_t kMaxAddress = 15;
constexpr size_t kMaxShownVersion = 16;
constexpr uint32_t kListSettleMs = 500;

bool Printable(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
  return true;
}

// A decimal number without sign or blanks, at most `max`.
bool ParseCount(std::string_view text, int max, int& out) {
  if (text.empty() || text.size() > 5) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size() && out >= 0 && out <= max;
}

// The version as the box may show it: printable, short.
std::string ShownVersion(std::string_view text) {
  std::string out;
  for (char c : text.substr(0, kMaxShownVersion))
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out.push_back(c);
  return out;
}

uint32_t SettleJitter() {
  static std::minstd_rand random(std::random_device{}());
  return static_cast<uint32_t>(random() % 100);
}

// Acted on only as the answer to this client's own version request: an
// unasked one could otherwise end a game at the lobby's whim.
void VersionReply(std::string_view version) {
  if (!LobbyTakeVersionAnswer()) return;
  if (version == kProtocolVersion) {
    RefreshServerList();
    return;
  }
  if (!Frame().InMenu) {
    ConsolePrint("^3ORBANA: the lobby requires another game version (" + ShownVersion(version) + "); the game ends.");
  }
  ShowMessageBox("Latest version is required for playing at ORBANA",
                 "Your VRL version (" + std::string(kProtocolVersion) + ") is outdated. Please",
                 "visit official website for latest update (" + ShownVersion(version) + ").");
  EndGameQuietly();
}

void InviteReply(std::string_view address) {
  if (!UsableServerAddress(address)) return;
  const std::string text(address);
  if (!LobbyInviteAllowed(text)) return;
  if (NetworkRole() == NetRole::kServer && OccupiedSlotCount() < Vars().sv_maxplayers) IpInviteCommand(text);
  ConsolePrint("orbana ipinvite for:" + text);
}

void ClientsReply(std::string_view number) {
  int count = 0;
  if (ParseCount(number, 99999, count)) ConsolePrint("Current orbana clients: " + std::to_string(count));
}

}  // namespace

bool UsableServerAddress(std::string_view text) {
  uint32_t address = 0;
  if (text.size() > kMaxAddress || !IsValidAddress(text) || !ParseDottedAddress(std::string(text), address))
    return false;
  // Only one host: not "this network" (0/8), nor a group or the reserved
  // block and the broadcast address (224 and up).
  const uint32_t first = ntohl(address) >> 24;
  return first != 0 && first < 224;
}

void LobbyDispatch(std::string_view reply) {
  if (reply.size() <= 1) return;
  const std::string_view argument = reply.substr(1, reply.size() - 2);
  switch (reply[0]) {
    case 'V':
      VersionReply(argument);
      break;
    case 'F':
      if (!Frame().InMenu) break;
      ShowMessageBox("Disconnected", "Orbana has reached connection limit.", "Try again later.");
      EndGameQuietly();
      break;
    case 'E':
      Net().RefreshAllowed = 1;
      Net().ScanDeadline = GetTickCount() + kListSettleMs + SettleJitter();
      break;
    case 'r':
      ConsolePrint("^3ORBANA: Your server successfully registered. Please wait for players.");
      break;
    case 'L':
      LobbyAddGame(argument);
      break;
    case 'x':
      InviteReply(argument);
      break;
    case 'S':
      ClientsReply(argument);
      break;
    default:
      break;
  }
}

void LobbyAddGame(std::string_view entry) {
  const std::string_view address = LobbyField(entry, 0), host = LobbyField(entry, 1), map = LobbyField(entry, 2),
                         type = LobbyField(entry, 3), players = LobbyField(entry, 4), max = LobbyField(entry, 5);
  if (max == "0") return;
  int gametype = 0, player_count = 0, max_players = 0;
  if (!UsableServerAddress(address) || host.size() > kMaxHostName || map.size() > kMaxMapName || !Printable(host) ||
      !Printable(map) || type.size() != 1 || !ParseCount(type, 9, gametype) ||
      !ParseCount(players, 255, player_count) || !ParseCount(max, 255, max_players))
    return;
  const RowTaken taken =
      TakeServerRow({std::string(host), std::string(map), std::to_string(gametype), std::to_string(player_count),
                     std::to_string(max_players), std::string(address)});
  if (taken == RowTaken::kAdded) PingNextServer();
}

}  // namespace vrl
