// The lobby client: one TCP connection to the online lobby, polled once per
// frame on the main thread. It asks for the list of running servers,
// registers this server and keeps its entry current, passes invitations,
// and sends a keep-alive every minute. Replies are read as untrusted bytes:
// framed by their NUL separators with a bounded carry-over, every field
// checked before it reaches the server list.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "game/net/tcp_stream.h"

namespace vrl {

// The game version the lobby must name.
inline constexpr uint32_t kLobbyIdleMs = 10000;
inline constexpr uint8_t kLobbyIdleStart = 6;
inline constexpr uint32_t kLobbyConnectTimeoutMs = 20000;
// Requests not yet taken by the socket; past this the connection is stuck.
inline constexpr size_t kMaxLobbyOutgoing = 16384;

// Tests: the stream the next connection uses (the real TCP client when
// the factory is empty).
void UseLobbyStreamForTests(std::function<std::unique_ptr<ByteStream>()> factory);

// Opening (LobbyState 1) and closing the connection; open is switched on,
// connecting or connected.
void LobbyConnect();
void LobbyClose();
bool LobbyOpen();
bool LobbyConnected();
// Once per main-loop pass: the connect in progress, the requests waiting,
// the replies, the keep-alive timer. A socket failure is thrown as a
// SocketError for the program's exception handler.
void PollLobby(uint32_t now);
// A block of reply bytes as a read brings it.
void LobbyReceive(const uint8_t* data, size_t size);
void LobbyDispatch(std::string_view reply);
void LobbyAddGame(std::string_view entry);
uint8_t LobbyIdleCountdown();

// Requests, sent only while connected.
void LobbyAskVersion();
// True once for each version request sent: whether a version reply is the
// answer to one.
bool LobbyTakeVersionAnswer();
void RefreshServerList();
void LobbyRegisterServer(const std::string& name, const std::string& map, int players, int max_players, int gametype);
void LobbySetName(const std::string& name);
void LobbySetMap(const std::string& map, uint8_t gametype);
void LobbySetGameType(int gametype);
void LobbySetPlayers(int count);
void LobbySetMaxPlayers(int value);
void LobbyAskClients();
void LobbyKeepAlive();
void LobbyRequestInvite(const std::string& address);
// The entry's player count from the game's own slots.
void LobbyPlayerCount();
// This server's entry as the game stands.
void LobbyRegisterThisServer();

// An address a list row may be joined at: a dotted IPv4 address of one
// host (not 0/8, not 224 and up) that also passes IsValidAddress.
bool UsableServerAddress(std::string_view text);

void RegisterLobbyWords();
void ResetLobbyClient();

}  // namespace vrl
