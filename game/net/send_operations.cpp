/*
 * Turns one outgoing message into queued copies. Each operation settles the reliable flag through
 * Masked, picks its destinations and hands the bytes to EnqueueDatagramMessage, which passes them
 * to QueueMessage; no socket is touched here. The two mass operations share
 * SendToSpectatorsAndPlayers and differ only in the player left out and the address watched for.
 * InstallNetTransport makes the operations callable through the pointers of the net port.
 */
#include "game/net/send_operations.h"

#include "game/net/message_queue.h"
#include "game/net/net_helpers.h"
#include "game/net/net_state.h"
#include "game/net/reliable_delivery.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

uint8_t Masked(bool reliable) { return reliable && Vars().net_guaranteed != 0 ? 1 : 0; }

// Compares the exact text, so "localhost" or another loopback address is not recognised.
bool IsLoopbackText(std::string_view address) { return address == "127.0.0.1"; }

// The spectators (those that have shown they receive), then the remote
// players not at "127.0.0.1" (but the one at except_address:except_port
// when given); true when one of the players is at `watch_address`.
bool SendToSpectatorsAndPlayers(const uint8_t* data, size_t length, uint8_t reliable, const std::string* except_address,
                                uint16_t except_port, const std::string* watch_address) {
  // The exception and the watched address concern players only: each spectator in the list gets a
  // copy.
  for (const TSpectator& s : Net().Spectators) EnqueueDatagramMessage(reliable, data, length, s.port, s.address);
  bool watched = false;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr || !p->remote || IsLoopbackText(p->ip.View())) continue;
    // Address and port must both match, so of two players behind one address only the one at the
    // given port is left out.
    if (except_address != nullptr && p->ip == std::string_view(*except_address) && p->port == except_port) continue;
    if (watch_address != nullptr && p->ip == std::string_view(*watch_address)) watched = true;
    EnqueueDatagramMessage(reliable, data, length, p->port, p->ip.Str());
  }
  return watched;
}

}  // namespace

void EnqueueDatagramMessage(uint8_t reliable, const uint8_t* data, size_t length, uint16_t port,
                            const std::string& address) {
  if (IsInvalidAddress(address)) ConsolePrint("wrong data trying to be sended to: " + address);
  QueueMessage(data, length, address, reliable, port);
}

void BNETSendData2All(const uint8_t* data, size_t length, bool reliable) {
  const uint8_t r = Masked(reliable);
  if (NetworkRole() == NetRole::kClient) {
    // The first byte is read for the error line, so an empty message must not get there. The error
    // does not stop the sending.
    if (length > 0)
      ConsolePrint("^1ERROR: Client sending mass message: " + std::to_string(data[0]) + ". REPORT PLEASE.");
    const std::string& server = Net().ServerAddress;
    // Spectators are a server's list: a client has none.
    if (!SendToSpectatorsAndPlayers(data, length, r, nullptr, 0, &server))
      EnqueueDatagramMessage(r, data, length, Net().ServerPort, server);
    return;
  }
  SendToSpectatorsAndPlayers(data, length, r, nullptr, 0, nullptr);
}

void BNETSend_SV_Data2All_Except(const std::string& address, uint16_t port, const uint8_t* data, size_t length,
                                 bool reliable) {
  SendToSpectatorsAndPlayers(data, length, Masked(reliable), &address, port, nullptr);
}

void BNETSendData2IP_(const std::string& address, uint16_t port, const uint8_t* data, size_t length, bool reliable) {
  if (IsLoopbackText(address)) return;
  EnqueueDatagramMessage(Masked(reliable), data, length, port, address);
}

void BNETSendData2PlayerEx(const Tplayer& player, const uint8_t* data, size_t length, bool reliable) {
  // Any other role, or a player on this machine, makes the call do nothing, without a message.
  if (NetworkRole() != NetRole::kServer || !player.remote) return;
  EnqueueDatagramMessage(Masked(reliable), data, length, player.port, player.ip.Str());
}

void BNETSendData2HOST(const uint8_t* data, size_t length, bool reliable) {
  EnqueueDatagramMessage(Masked(reliable), data, length, Net().ServerPort, Net().ServerAddress);
}

// Fills the shared NetPort() table; calling it again stores the same pointers. The rebroadcast
// entry leads to the list in reliable_delivery.cpp, whose tick comes back through
// BNETSendData2All.
void InstallNetTransport() {
  auto& port = NetPort();
  port.SendToAll = &BNETSendData2All;
  port.SendToHost = &BNETSendData2HOST;
  port.SendToPlayer = &BNETSendData2PlayerEx;
  port.SendToAddress = &BNETSendData2IP_;
  port.SendToAllExcept = &BNETSend_SV_Data2All_Except;
  port.ScheduleRebroadcast = &ScheduleRebroadcast;
}

}  // namespace vrl
