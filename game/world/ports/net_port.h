// What the world, the frame and the console ask of the network and lobby
// subsystem (game/net), which sits above all three: one port, declared in
// the lowest layer that calls it. The network's installer (game/wiring,
// InstallNetServices) fills it; an empty entry does nothing and a query
// gives the value in brackets, so the layers below run alone in tests.
// ResetWorldServices() empties it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/service_entry.h"
#include "game/protocol/fixed_layouts.h"

namespace vrl {

struct Tplayer;

// The endpoint's rates in bytes per second over the last 500 ms and the
// number of entries of its acknowledgement list.
struct NetTraffic {
  int32_t rate_in = 0;
  int32_t rate_out = 0;
  int32_t awaiting = 0;
};

struct NetPortTable {
  static constexpr const char* kTableName = "NetPort";

  // The transport, reached through event_out.h: whole messages, kind byte
  // first, as EncodeMessage (protocol.h) writes them; to all clients, to
  // the server, to one remote player's own address (server only), to one
  // address and port (a joining client, a LAN peer), to all but one sender
  // (a server relaying a client's message); a message sent to all once
  // more 1200 ms later.
  VRL_SERVICE(void(const uint8_t* msg, size_t len, bool acknowledged), SendToAll);
  VRL_SERVICE(void(const uint8_t* msg, size_t len, bool acknowledged), SendToHost);
  VRL_SERVICE(void(const Tplayer& player, const uint8_t* msg, size_t len, bool acknowledged), SendToPlayer);
  VRL_SERVICE(void(const std::string& ip, uint16_t port, const uint8_t* msg, size_t len, bool acknowledged),
              SendToAddress);
  VRL_SERVICE(void(const std::string& ip, uint16_t port, const uint8_t* msg, size_t len, bool acknowledged),
              SendToAllExcept);
  VRL_SERVICE(void(const uint8_t* msg, size_t len), ScheduleRebroadcast);
  VRL_SERVICE(void(), SendMatchSettings);  // MMP_MATCHSETTINGS to all

  // Ending a game: the queue is sent, then it and the lists of acknowledged
  // delivery are emptied.
  VRL_SERVICE(void(), EndNetwork);
  // Ending a game, before its players are removed: the leave message (a
  // server's to all, a client's to its server) and a new join token.
  VRL_SERVICE(void(), LeaveGame);
  // A server's new game: its addresses and port are told (or, with the
  // lobby, the port is forced to the lobby's).
  VRL_SERVICE(void(), ServerPortNotice);
  // The HUD's bandwidth lines. [zeros]
  VRL_SERVICE(NetTraffic(), Traffic, NetTraffic{});
  // Server: the remote spectators, for the scoreboard: how many [0], and
  // the name of one 0..count-1 [""].
  VRL_SERVICE(size_t(), SpectatorCount, 0);
  VRL_SERVICE(const char*(size_t index), SpectatorName, "");
  // A server's game about to start: whether this program can host it (its
  // endpoint has a socket, opened again now when it could not be at
  // start). When it cannot, the player has been told why on the screen and
  // the console. [true]
  VRL_SERVICE(bool(), ServerCanHost, true);
  // A game starting: the server listens, a client asks to join
  // (MMP_NEWPLAYER or MMP_SPECTATORJOIN).
  VRL_SERVICE(void(), ServerStartListening);
  VRL_SERVICE(void(), SendJoinRequest);
  // Client: the warm-up second the server last sent. [0]
  VRL_SERVICE(int32_t(), ServerCountdown, 0);
  VRL_SERVICE(const char*(), HostAddressText, "");  // [""]
  // Server: a player dropped by time-out is remembered (name, model, frags)
  // for a return; a new game forgets them.
  VRL_SERVICE(void(const std::string& name, const std::string& model, int32_t frags), RememberDroppedPlayer);
  VRL_SERVICE(void(), ClearDroppedPlayers);
  // Server: the remote player in a slot has been silent too long: the
  // clients are told, and it is taken out as one who left.
  VRL_SERVICE(void(int slot), DropPlayerByTimeout);

  // Server: the running vote; its tally once a second.
  VRL_SERVICE(bool(), VoteActive, false);  // [false]
  VRL_SERVICE(void(), VoteFrame);
  // Server: the vote line's time is up.
  VRL_SERVICE(void(), CancelVote);

  // The lobby: whether this server is announced [false]; its entry's player
  // count (the game's own count), player limit, host name, map and game
  // type.
  VRL_SERVICE(bool(), LobbyActive, false);
  VRL_SERVICE(void(), LobbyPlayerCount);
  VRL_SERVICE(void(int value), LobbySetMaxPlayers);
  VRL_SERVICE(void(const std::string& name), LobbySetName);
  VRL_SERVICE(void(const std::string& map, uint8_t gametype), LobbySetMap);
};
NetPortTable& NetPort();

// Client: the warm-up second the server last sent; 0 without one.
int32_t ServerCountdown();

}  // namespace vrl
