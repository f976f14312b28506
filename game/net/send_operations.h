// The five send operations: each decides the destinations of one message
// from the network role, the player slots and the spectator list, applies
// the reliability switch (`net_guaranteed` 0 makes every message plain) and
// queues one copy per destination: the spectators in list order, then the
// player slots 0..7, then (a client) the server.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace vrl {

struct Tplayer;

// Server: every spectator that has shown it receives (spectator_watch.h),
// then every remote player not at "127.0.0.1".
// Client: the same players (after an error line: a client should not send
// to all), then the server unless one of them is at the server's address.
void BNETSendData2All(const uint8_t* data, size_t length, bool reliable);
// Server: as BNETSendData2All, except the player at exactly address:port.
void BNETSend_SV_Data2All_Except(const std::string& address, uint16_t port, const uint8_t* data, size_t length,
                                 bool reliable);
// One address and port; nothing for "127.0.0.1".
void BNETSendData2IP_(const std::string& address, uint16_t port, const uint8_t* data, size_t length, bool reliable);
// Server: a remote player's address and port.
void BNETSendData2PlayerEx(const Tplayer& player, const uint8_t* data, size_t length, bool reliable);
// The server (ServerAddress:ServerPort).
void BNETSendData2HOST(const uint8_t* data, size_t length, bool reliable);

// Queues one copy: a destination without "." is warned about and used.
void EnqueueDatagramMessage(uint8_t reliable, const uint8_t* data, size_t length, uint16_t port,
                            const std::string& address);

// Fills the net port's transport (net_port.h) with these operations and
// the rebroadcast, so that every message sent through event_out.h leaves
// by them.
void InstallNetTransport();

}  // namespace vrl
