// Finding games on the local network: a broadcast query that every server
// answers with a row of the server list, a ping of each new row, the
// list's sorting by column, and invitations from a server to a player at
// a known address. Servers answer queries and pings only a few times a
// second per sender, so a forged sender cannot turn them on a victim.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vrl {

// Fields of a server list row.
enum ServerRowField { kRowHost, kRowMap, kRowGameType, kRowPlayers, kRowMax, kRowAddress, kRowPingSent, kRowPing };

inline constexpr int kLanAnswersPerWindow = 10;
inline constexpr uint32_t kLanWindowMs = 1000;
inline constexpr size_t kLanGuardAddresses = 256;
// Answers to queries and pings from all senders together, per second.
inline constexpr int kLanAnswersPerSecond = 100;
// Invitations sent on the lobby's word, and invitations and receipts
// received: one per address in each window, and a few a second in all.
inline constexpr uint32_t kInviteWindowMs = 5000;
inline constexpr int kInvitesPerSecond = 4;
inline constexpr size_t kInviteGuardAddresses = 256;
// A list longer than this takes no more rows.
inline constexpr size_t kMaxServerRows = 256;

// The dotted address up to its third "." followed by "255"; a text with
// fewer dots comes back whole.
std::string BroadcastAddress(std::string_view address);
// Puts a server's row (fields 0 to 5) into the list. A row whose address
// is already listed replaces that row's fields 0 to 5, its ping fields
// kept; a new address is appended while the list has room. A row whose
// address is no unicast server address is refused.
enum class RowTaken { kAdded, kUpdated, kRefused };
RowTaken TakeServerRow(std::vector<std::string> row);
void LanBroadcastQuery();
void SendServerQuery(const std::string& address);
void SendServerInfo(const std::string& address, uint16_t port);
void PingNextServer();
void ServerPongReceived(const std::string& address);
// Reorders the list by a column: players (3) most first, ping (7) least
// first, any other column as text ignoring case.
void SortServerRows(int column);
void IpInviteCommand(const std::string& text);
// Whether the lobby's request to invite the address is taken now (and
// counts it); a burst of refused ones leaves one console line.
bool LobbyInviteAllowed(const std::string& address);

// The words ipinvite and scan, and the handlers of the discovery kinds.
void RegisterLanDiscovery();
// Forgets the answer and invitation allowances.
void ClearLanGuard();

}  // namespace vrl
