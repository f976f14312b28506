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
inline constexpr size_t kLanGuardAddresses = 64;
// A list longer than this takes no more rows.
inline constexpr size_t kMaxServerRows = 256;

// The dotted address up to its third "." followed by "255"; a text with
// fewer dots comes back whole.
std::string BroadcastAddress(std::string_view address);
void LanBroadcastQuery();
void SendServerQuery(const std::string& address);
void SendServerInfo(const std::string& address, uint16_t port);
void PingNextServer();
void ServerPongReceived(const std::string& address);
// Reorders the list by a column: players (3) most first, ping (7) least
// first, any other column as text ignoring case.
void SortServerRows(int column);
void IpInviteCommand(const std::string& text);

// The words ipinvite and scan, and the handlers of the discovery kinds.
void RegisterLanDiscovery();
void ClearLanGuard();

}  // namespace vrl
