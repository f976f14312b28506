#include "game/net/net_services.h"

#include <cstring>

#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/frame/frame_state.h"
#include "game/net/connect.h"
#include "game/net/final_statistics.h"
#include "game/net/host_addresses.h"
#include "game/net/join_guard.h"
#include "game/net/join_server.h"
#include "game/net/lan_discovery.h"
#include "game/net/leave_game.h"
#include "game/net/lobby_client.h"
#include "game/net/match_flow_handlers.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/net_state.h"
#include "game/net/player_sync.h"
#include "game/net/receipt_proof.h"
#include "game/net/reliable_delivery.h"
#include "game/net/remote_console.h"
#include "game/net/socket_errors.h"
#include "game/net/udp_endpoint.h"
#include "game/net/votes.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

// A socket bound to this host's address (VRL_BIND, or every interface) and
// `port`; 0 or the POSIX error.
int OpenSocket(uint16_t port, std::unique_ptr<PosixUdpSocket>& out) {
  auto socket = std::make_unique<PosixUdpSocket>();
  const int error = socket->Open(Net().BindAddress, port);
  if (error == 0) out = std::move(socket);
  return error;
}

// The game port's socket, opened now when there is none yet (the copy that
// held the port when this one started may have quit); 0 or the POSIX error.
int OpenGameSocketIfNone() {
  auto& e = UdpEndpoint();
  if (e.Socket() != nullptr) return 0;
  const uint16_t port = Net().GamePort;
  std::unique_ptr<PosixUdpSocket> socket;
  const int error = OpenSocket(port, socket);
  if (error != 0) return error;
  e.Attach(std::move(socket));
  e.LocalPort = port;
  return 0;
}

}  // namespace

void StartNetwork() {
  NewClientId();
  auto& e = UdpEndpoint();
  e.LocalPort = Net().GamePort;
  std::unique_ptr<PosixUdpSocket> socket;
  if (const int error = OpenSocket(e.LocalPort, socket); error != 0)
    e.NoteError(SocketErrorText(error, "port " + std::to_string(e.LocalPort)));
  else e.Attach(std::move(socket));
  e.SetActive(1);
  if (Net().NoNet) return;
  const std::string& bind = Net().BindAddress;
  const std::vector<std::string> addresses = bind.empty() ? HostInterfaceAddresses() : std::vector{bind};
  Net().LocalAddressText = FirstAddress(addresses);
  Net().HostAddressText = LastAddress(addresses);
}

bool ServerCanHost() {
  const int error = OpenGameSocketIfNone();
  if (error == 0) return true;
  const uint16_t port = Net().GamePort;
  const std::string reason = std::strerror(error);
  // Said even from a quiet line such as the command line's +map.
  ConsolePrintForced("^1Can't create game: port " + std::to_string(port) + " cannot be opened (" + reason + ").");
  ShowMessageBox("Can't create game", "Port " + std::to_string(port) + " cannot be opened:", reason);
  PlayErrorSound();
  return false;
}

bool LanSearchCanSend() {
  auto& net = Net();
  const int error = OpenGameSocketIfNone();
  net.LanSearchRefusal.clear();
  if (error == 0) return true;
  net.LanSearchRefusal =
      "LAN search: port " + std::to_string(net.GamePort) + " cannot be opened (" + std::strerror(error) + ").";
  ConsolePrint("^1" + net.LanSearchRefusal);
  return false;
}

void ServerStartListening() { UdpEndpoint().SetActive(1); }

bool SetLocalPort(uint16_t port) {
  auto& e = UdpEndpoint();
  // The port the socket holds already: a second socket on it would be
  // refused as taken.
  if (e.Socket() != nullptr && port == e.LocalPort) {
    Net().GamePort = port;
    return true;
  }
  std::unique_ptr<PosixUdpSocket> socket;
  if (const int error = OpenSocket(port, socket); error != 0) {
    e.NoteError(SocketErrorText(error, "port " + std::to_string(port)));
    return false;
  }
  e.Attach(std::move(socket));
  e.LocalPort = port;
  Net().GamePort = port;
  return true;
}

void EndNetwork() {
  FlushQueue();
  OutgoingQueue().clear();
  EndReliableDelivery();
  ForgetAllProofs();  // every player and spectator is gone
  ClearHeldJoins();
  EndMembership();
  ClearVote();
  ResetClientWarmup();  // the countdown of the ended game is forgotten
  ForgetFinalStatistics();
  Net().LobbyState = 0;
  LobbyClose();
}

void NetworkFrame() {
  ConnectDeadlineCheck();
  HeldMatchEndFrame();
  FlushQueue();
}

void ServerPortNotice() {
  const uint16_t port = UdpEndpoint().LocalPort;
  if (LobbyOpen()) {
    if (port != kDefaultGamePort) {
      ConsolePrint("^5You are not able to change port at Orbana, your port forced to: 29991");
      SetLocalPort(kDefaultGamePort);
    }
    return;
  }
  // The word itself, so the addresses print as the typed word prints them.
  auto& c = Console();
  c.NoHistory = 1;
  c.NoEcho = 1;
  ConsoleExecuteLine("ipaddress");
  c.NoHistory = 0;
  c.NoEcho = 0;
  if (port != kDefaultGamePort) ConsolePrint("^5Port: " + std::to_string(port));
}

NetTraffic TrafficFigures() {
  const auto& e = UdpEndpoint();
  return NetTraffic{e.RateIn, e.RateOut, static_cast<int32_t>(AcknowledgementListSize())};
}

const char* HostAddressTextValue() { return Net().HostAddressText.c_str(); }

void UseSocketForTests(std::unique_ptr<DatagramSocket> socket) {
  auto& e = UdpEndpoint();
  e.Attach(std::move(socket));
  e.SetActive(1);
}

void ResetNetwork() {
  ResetUdpEndpoint();
  OutgoingQueue().clear();
  ClearReliableLists();
  ClearMessageHandlers();
  ClearJoinGuard();
  ClearProofs();
  ClearHeldJoins();
  ClearRconGuard();
  ClearLanGuard();
  ClearVote();
  ResetNetState();
  ResetPlayerSync();
  ResetClientWarmup();
  ForgetFinalStatistics();
  ResetLobbyClient();
}

}  // namespace vrl
