// The network's routines that the layers below reach through their net
// port (game/world/ports/net_port.h), and the program's start and end of the
// endpoint.
#pragma once
#include <cstdint>
#include <memory>

#include "game/world/ports/net_port.h"

namespace vrl {

class DatagramSocket;

// Start-up's network step: the endpoint on GamePort (bound to VRL_BIND when
// set), switched on, and this host's address texts (VRL_BIND's address for
// both when set; nothing with "+nonet"). A socket that cannot be opened is
// told by the first PollNetwork, and the program runs without one.
void StartNetwork();
// A server's game is about to start: true when the endpoint has a socket,
// or one can be opened on GamePort now (the port another program held at
// start may be free). Otherwise one console line and the message box
// "Can't create game" name the port and the reason, and it is false.
bool ServerCanHost();
// A server's game starts: the endpoint is on.
void ServerStartListening();
// Moves the endpoint to another port (sv_port): the new socket replaces
// the old one only once it is bound. False when it cannot be bound: the old
// socket stays, and the failure is told by the next PollNetwork. The port
// the socket is on already keeps that socket.
bool SetLocalPort(uint16_t port);
// Whether a LAN search can go out: the game port's socket, opened now when
// there is none yet (another copy held the port when this one started);
// when it cannot be opened a line says why, and LanSearchRefusal keeps it
// for the LAN page (empty after a search that went out).
bool LanSearchCanSend();
// Ending a game, the transport's share: the queue is sent, then the queue,
// the list of datagrams awaiting acknowledgement and the rebroadcasts are
// emptied and every proof of receipt is forgotten; then joining's share
// (leave_game.h, EndMembership).
void EndNetwork();
// Once per frame: a pending connect past its deadline is given up, then
// the queue is sent.
void NetworkFrame();
// A server's game starts (its state reset): with the lobby, a port other
// than 29991 is forced back to it; without, the host's addresses are
// printed ("ipaddress", neither echoed nor kept in the history) and then
// "^5Port: " + the port when it is not 29991.
void ServerPortNotice();
// The figures of the HUD's bandwidth lines.
NetTraffic TrafficFigures();
const char* HostAddressTextValue();

// Tests: a socket of the test's own in place of the real one, the
// endpoint on.
void UseSocketForTests(std::unique_ptr<DatagramSocket> socket);
// Tests: every list, the endpoint, the handlers and the state as at start.
void ResetNetwork();

}  // namespace vrl
