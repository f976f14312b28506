// The network subsystem's globals: the server a client talks to and the
// connect in progress, this program's own port and join token, the receive
// filter and trace switches, a server's spectators and the frags it keeps
// for returning players. One instance, reset by ResetNetState.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

// The multiplayer page's screens that show a server list: the lobby's and
// the local network's.
inline constexpr uint8_t kLobbyListScreen = 1, kLanListScreen = 4;

inline constexpr uint16_t kDefaultGamePort = 29991;
// The ports a game port may be moved to (sv_port, VRL_PORT): 1024..65535,
// except 29990.
inline bool IsAllowedGamePort(int64_t port) { return port >= 1024 && port <= 65535 && port != 29990; }

struct TSpectator {
  std::string name;     // at most 30 characters
  std::string address;  // at most 15 characters
  uint16_t port = 0;
  uint16_t silentframes = 0;  // frames since it last proved it receives (spectator_watch.h)
};

// A player who left or timed out with frags, kept by a server until the
// player returns with the same name and model.
struct TDroppedPlayer {
  std::string name;   // at most 30 characters
  std::string model;  // at most 30 characters
  int32_t frags = 0;
};

struct NetState {
  std::string ServerAddress = "127.0.0.1";     // the server of a client
  uint16_t ServerPort = kDefaultGamePort;      // as learned from the join answer
  uint16_t ConnectPort = kDefaultGamePort;     // named by the last connect
  std::string LastServerAddress;               // of the last accepted join ("reconnect")
  uint8_t ConnectPending = 0;                  // a join request awaits its answer
  uint32_t ConnectDeadline = 0;                // tick count at which it is given up
  uint16_t clientid = 0;                       // this program's join token
  std::vector<TDroppedPlayer> DroppedPlayers;  // server: frags kept for a return
  uint16_t GamePort = kDefaultGamePort;        // this program's port (sv_port)
  uint8_t pr = 1;                              // drop messages from unknown senders
  uint8_t ps = 0;                              // trace received messages
  std::vector<TSpectator> Spectators;          // a server's remote spectators
  // The servers found on the local network or by the lobby, one row of
  // fields each: host, map, game type, players, maximum, address, then the
  // ping's sending time and the ping (lan_discovery.h).
  std::vector<std::vector<std::string>> ServerList;
  uint8_t MultiplayerScreen = 0;  // the multiplayer page's screen (kLanListScreen ...)
  uint32_t ScanDeadline = 0;      // tick count until which the list is being filled
  uint8_t RefreshAllowed = 0;     // the list's refresh may ask for a new list
  int32_t ServerListTop = 0;      // the first row the multiplayer page shows
  int32_t ServerListSel = 0;      // the selected row
  std::string LanSearchRefusal;   // why the last LAN search could not go out (empty: it went)

  // This host: the address the endpoint binds to (VRL_BIND; empty for
  // every interface), "+nonet" (no address look-up), and the addresses
  // found at start.
  std::string BindAddress;
  uint8_t NoNet = 0;
  std::string LocalAddressText, HostAddressText;

  // The lobby: where it is (vrlsetup.ini), the connection's state (1
  // connecting, 2 connected, 3 failed, 4 the address box open) and whether
  // the program was started to go to it ("+orbana").
  std::string LobbyAddress;
  int32_t LobbyPort = 10003;
  uint8_t LobbyState = 0;
  uint8_t StartInLobby = 0;
  // With StartInLobby: the map to host or the server to join once the
  // lobby answers (the command line's "+map" and "+connect").
  std::string LobbyStartMap, LobbyStartConnect;

  // The direct-connect history (at most six addresses) and the banned
  // addresses (memory only).
  std::vector<std::string> ConnectHistory;
  std::vector<std::string> BanList;
};

NetState& Net();
// VRL_PORT: `port` in place of the default game port, as this program's
// own port and as the one it takes a server to have until a join answer
// tells it the server's.
void UseGamePort(uint16_t port);
// The scoreboard's view of the spectator list: its length, and the name of
// an entry ("" past the end).
size_t SpectatorCount();
const char* SpectatorName(size_t index);
// The ban list: dotted IPv4 addresses held in memory for the run, compared
// ignoring case. AddBan is false (and prints nothing) for an address that
// is not a dotted IPv4 address; otherwise it adds it, or prints that it is
// already banned.
bool IsBanned(const std::string& address);
bool AddBan(const std::string& address);
// Tests: the state of a fresh start (the endpoint, the lists and the
// message handlers are reset by their own routines).
void ResetNetState();

}  // namespace vrl
