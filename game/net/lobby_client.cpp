/*
 * Drives one stream to the lobby from a per-frame poll, with the connection's state in a single
 * static record. LobbyConnect opens the stream; PollLobby then runs the idle timer, reports a
 * noted failure, moves the connect along, writes waiting requests and reads replies. Send queues
 * each request and has Flush write it at once, leaving what the socket does not take for later
 * polls. Reply bytes pass through the splitter to LobbyDispatch. Failures met in Send or
 * LobbyConnect wait for the next poll, since errors are thrown only from there.
 */
#include "game/net/lobby_client.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "common/game_math.h"
#include "game/console/console_exec.h"
#include "game/frame/frame_state.h"
#include "game/net/connect.h"
#include "game/net/lan_discovery.h"
#include "game/net/lobby_framing.h"
#include "game/net/match_settings.h"
#include "game/net/membership.h"
#include "game/net/net_menu_port.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/socket_errors.h"
#include "game/net/udp_socket.h"
#include "game/platform/power_timer.h"
#include "game/world/map/map_grid.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr uint8_t kLobbyConnecting = 1;
constexpr uint8_t kLobbyConnected = 2;
constexpr uint8_t kLobbyFailed = 3;
constexpr uint8_t kMultiplayerPage = 8;
constexpr size_t kReadBlock = 4096;
// With the block size above, one poll reads at most 16 x 4096 = 65536 bytes, so a fast sender
// cannot hold up the frame.
constexpr int kReadsPerPoll = 16;
constexpr size_t kMaxArgument = 255;

// A null stream means closed; a stream with connected false means the connect is still in
// progress. Connected is never true without a stream, which lets Flush and ReadStep test only the
// flag before they use the stream.
struct LobbyConnection {
  std::unique_ptr<ByteStream> stream;
  bool connected = false;
  std::string peer;  // address:port, for messages
  uint32_t connect_deadline = 0;
  LobbySplitter splitter;
  std::string outgoing;
  // A failure met outside the poll, thrown by the next poll; before it, the
  // line that tells a connection which could not be made.
  std::string pending_error;
  std::string pending_line;
  // The keep-alive timer: it runs from the first poll on.
  bool idle_started = false;
  uint32_t next_idle = 0;
  uint8_t idle_countdown = kLobbyIdleStart;
  // A version request was sent and its answer has not come.
  bool version_asked = false;
};

LobbyConnection& Lobby() {
  static LobbyConnection c;
  return c;
}

std::function<std::unique_ptr<ByteStream>()>& StreamFactory() {
  static std::function<std::unique_ptr<ByteStream>()> factory;
  return factory;
}

// The errors of a made connection as the exception handler knows them: a
// lost connection carries a number from 10050 on.
std::string LobbyErrorText(int error_number) {
  const char* marker = nullptr;
  switch (error_number) {
    case ENETDOWN:
      marker = "Socket Error 10050";
      break;
    case ENETRESET:
      marker = "Socket Error 10052";
      break;
    case ECONNABORTED:
      marker = "Socket Error 10053";
      break;
    case ECONNRESET:
      marker = "Socket Error 10054";
      break;
    case ENOTCONN:
      marker = "Socket Error 10057";
      break;
    case EPIPE:
    case ESHUTDOWN:
      marker = "Socket Error 10058";
      break;
    default:
      return SocketErrorText(error_number, "lobby " + Lobby().peer);
  }
  return std::string(marker) + ": " + SocketErrorText(error_number, "lobby " + Lobby().peer);
}

// The connection is gone: the socket closed, its bytes dropped.
void DropConnection() {
  auto& c = Lobby();
  if (c.stream) c.stream->Close();
  c.stream.reset();
  c.connected = false;
  c.splitter.Clear();
  c.outgoing.clear();
  c.version_asked = false;
}

// A made connection failed: closed, the lobby idle, the error noted for
// the exception handler.
std::string LostConnection(int error_number) {
  std::string text = LobbyErrorText(error_number);
  DropConnection();
  Net().LobbyState = 0;
  Net().StartInLobby = 0;
  return text;
}

// Can run from any request, not just from the poll, so a failure is noted in pending_error rather
// than thrown. LostConnection also clears connected, which keeps the ReadStep that follows in
// PollLobby off the closed stream.
void Flush() {
  auto& c = Lobby();
  while (c.connected && !c.outgoing.empty()) {
    int error = 0;
    const long n = c.stream->Write(reinterpret_cast<const uint8_t*>(c.outgoing.data()), c.outgoing.size(), error);
    if (n < 0) {
      c.pending_error = LostConnection(error);
      return;
    }
    if (n == 0) return;
    c.outgoing.erase(0, static_cast<size_t>(n));
  }
}

// "?" + letter + argument + CR LF, as one piece; nothing while the
// connection is not made. The argument loses the bytes that would end the
// request early.
void Send(char letter, std::string_view argument = {}) {
  auto& c = Lobby();
  if (!c.connected) return;
  std::string line = "?";
  line.push_back(letter);
  for (char ch : argument.substr(0, kMaxArgument))
    if (ch != '\r' && ch != '\n' && ch != '\0') line.push_back(ch);
  line += "\r\n";
  // A request that does not fit is dropped whole, so no cut line enters the buffer. Send('m',
  // "e1") adds "?me1" and CR LF, 6 bytes.
  if (c.outgoing.size() + line.size() > kMaxLobbyOutgoing) return;
  c.outgoing += line;
  Flush();
}

// The connect event: the lobby list's screen, then what the command line
// asked for.
void Connected() {
  auto& net = Net();
  Net().LobbyState = kLobbyConnected;
  net.MultiplayerScreen = kLobbyListScreen;
  net.RefreshAllowed = 1;
  if (Net().StartInLobby) {
    if (!Net().LobbyStartMap.empty()) {
      const std::string map = std::exchange(Net().LobbyStartMap, {});
      ConsoleExecuteLineQuiet("map " + map);
      // Reads the map name and slot count of the game as it stands, so it must follow the map
      // command.
      LobbyRegisterThisServer();
      Net().StartInLobby = 0;
      return;
    }
    if (!Net().LobbyStartConnect.empty()) {
      const std::string address = std::exchange(Net().LobbyStartConnect, {});
      ConnectCommand(address);
      LobbyRequestInvite(address);
      ControlFrame().AwaitingGameState = 1;
      Net().StartInLobby = 0;
      return;
    }
    NetToMenu().GoToMenuPage(kMultiplayerPage);
    Net().LobbyState = kLobbyConnected;
    net.MultiplayerScreen = kLobbyListScreen;
    net.RefreshAllowed = 1;
    Net().StartInLobby = 0;
  }
  LobbyAskVersion();
}

// The lobby closed the connection.
void Disconnected() {
  auto& f = Frame();
  const bool was_connected = Net().LobbyState == kLobbyConnected;
  DropConnection();
  // Only a player on the multiplayer page of the menu is told; anywhere else the state is reset
  // without a message.
  if (was_connected && f.InMenu && NetToMenu().MenuPage() == kMultiplayerPage) {
    NetToMenu().SetMenuPage(0);
    ShowMessageBox("Disconnected", "Disconnected from ORBANA", "");
  }
  Net().StartInLobby = 0;
  Net().LobbyState = 0;
}

// The first poll only sets the timer. From a countdown of 6, six ticks of 10 s bring it to 0 and
// the seventh sends, 70 s after that first poll; the restart at 5 makes the following ones 60 s
// apart. The timer runs without a connection too, where Send drops the request.
void IdleTimer(uint32_t now) {
  auto& c = Lobby();
  if (!c.idle_started) {
    c.idle_started = true;
    c.next_idle = now + kLobbyIdleMs;
    return;
  }
  // A clock that jumped far ahead fires once, not once per missed tick.
  if (TickDiff(now, c.next_idle) > static_cast<int32_t>(10 * kLobbyIdleMs)) c.next_idle = now;
  while (TickReached(now, c.next_idle)) {
    c.next_idle += kLobbyIdleMs;
    if (c.idle_countdown > 0) {
      --c.idle_countdown;
    } else {
      LobbyKeepAlive();
      c.idle_countdown = kLobbyIdleStart - 1;
    }
  }
}

// The line of a connection to the lobby that could not be made: the
// lobby's address and port, and why.
std::string ConnectFailedLine(const std::string& reason) {
  return "ORBANA: could not connect to the lobby at " + Lobby().peer + ": " + reason + ".";
}

// A connection that could not be made, met outside the poll: its line and
// its error wait for the next poll.
void ConnectFailedLater(const std::string& reason, std::string error_text) {
  auto& c = Lobby();
  c.pending_line = ConnectFailedLine(reason);
  c.pending_error = std::move(error_text);
}

void ConnectStep(uint32_t now) {
  auto& c = Lobby();
  int error = 0;
  const StreamState state = c.stream->Poll(error);
  if (state == StreamState::kConnected) {
    // Set before Connected runs, since Send drops requests while the flag is false.
    c.connected = true;
    Connected();
    return;
  }
  if (state == StreamState::kConnecting && !TickReached(now, c.connect_deadline)) return;
  // Still connecting past the deadline, so a time-out is supplied as the reason for both messages.
  if (state == StreamState::kConnecting) error = ETIMEDOUT;
  const std::string text = SocketErrorText(error, "lobby " + c.peer);
  ConsolePrint(ConnectFailedLine(std::strerror(error)));
  DropConnection();
  Net().LobbyState = kLobbyFailed;
  throw SocketError(text);
}

// The lobby's stream ended or broke its framing.
void EndOfStream() {
  const std::string rest = Lobby().splitter.TakeRest();
  if (!rest.empty()) LobbyDispatch(rest);
  // Dispatching the last reply may already have closed the connection; then there is nothing left
  // to end.
  if (Lobby().stream) Disconnected();
}

// The flag is tested before each read because a reply just handled can close the connection. A
// read of 0 bytes is the end of the stream, and EAGAIN means nothing more has come yet. Errors are
// thrown directly, as this runs inside the poll.
void ReadStep() {
  auto& c = Lobby();
  uint8_t block[kReadBlock];
  for (int i = 0; i < kReadsPerPoll && c.connected; ++i) {
    int error = 0;
    const long n = c.stream->Read(block, sizeof block, error);
    if (n == 0) {
      EndOfStream();
      return;
    }
    if (n < 0) {
      if (error == EAGAIN) return;
      throw SocketError(LostConnection(error));
    }
    LobbyReceive(block, static_cast<size_t>(n));
  }
}

void CmdQver(const ConsoleLine&) { LobbyAskVersion(); }
void CmdQnum(const ConsoleLine&) { LobbyAskClients(); }
void CmdProxy(const ConsoleLine& line) { LobbyRequestInvite(line.word1); }

}  // namespace

void UseLobbyStreamForTests(std::function<std::unique_ptr<ByteStream>()> factory) {
  StreamFactory() = std::move(factory);
}

// Starts the connect and returns without its result, which ConnectStep finds on later polls. A
// failure met here leaves LobbyState at connecting until PollLobby prints the line, sets it to
// failed and throws. The peer text is made before the checks because their error texts quote it.
void LobbyConnect() {
  auto& c = Lobby();
  Net().LobbyState = kLobbyConnecting;
  if (c.stream) return;
  c.peer = (Net().LobbyAddress.empty() ? std::string("(no address)") : Net().LobbyAddress) + ":" +
           std::to_string(Net().LobbyPort);
  uint32_t address = 0;
  if (!ParseDottedAddress(Net().LobbyAddress, address)) {
    ConnectFailedLater("the address is not a dotted IPv4 address",
                       LookupErrorText(Net().LobbyAddress.empty() ? "(no lobby address)" : Net().LobbyAddress));
    return;
  }
  // Checked before the cast to 16 bits, which would turn 65537 into port 1.
  if (Net().LobbyPort < 1 || Net().LobbyPort > 65535) {
    ConnectFailedLater("the port is not one from 1 to 65535", SocketErrorText(EADDRNOTAVAIL, "lobby " + c.peer));
    return;
  }
  c.stream = StreamFactory() ? StreamFactory()() : std::make_unique<PosixTcpStream>();
  if (const int error = c.stream->Connect(address, static_cast<uint16_t>(Net().LobbyPort)); error != 0) {
    c.stream.reset();
    ConnectFailedLater(std::strerror(error), SocketErrorText(error, "lobby " + c.peer));
    return;
  }
  c.connect_deadline = GetTickCount() + kLobbyConnectTimeoutMs;
}

// The noted failure goes too, so a connection closed on purpose does not throw at the next poll.
void LobbyClose() {
  DropConnection();
  Lobby().pending_error.clear();
  Lobby().pending_line.clear();
}

bool LobbyOpen() { return Lobby().stream != nullptr; }
bool LobbyConnected() { return Lobby().connected; }

// The idle timer comes first, so a keep-alive that fails to send is reported in this same pass.
// The noted error is taken out before the throw and so is thrown once. LobbyState becomes failed
// only if it was still connecting; for a connection that was made, LostConnection has already set
// it to 0.
void PollLobby(uint32_t now) {
  auto& c = Lobby();
  IdleTimer(now);
  if (!c.pending_error.empty()) {
    const std::string text = std::exchange(c.pending_error, {});
    if (!c.pending_line.empty()) ConsolePrint(std::exchange(c.pending_line, {}));
    if (Net().LobbyState == kLobbyConnecting) Net().LobbyState = kLobbyFailed;
    throw SocketError(text);
  }
  if (!c.stream) return;
  if (!c.connected) ConnectStep(now);
  Flush();
  ReadStep();
}

void LobbyReceive(const uint8_t* data, size_t size) {
  auto& c = Lobby();
  // The splitter goes on through the same block, so after a reply that closed the connection it
  // must be told to stop. DropConnection alone does not do this, as Clear resets the stop flag.
  if (c.splitter.Feed(data, size, [](std::string_view reply) {
        LobbyDispatch(reply);
        if (!LobbyConnected()) Lobby().splitter.Stop();
      }))
    return;
  ConsolePrint("ORBANA: the lobby at " + c.peer + " sent a reply longer than " + std::to_string(kMaxLobbyReply) +
               " bytes; connection closed.");
  Disconnected();
}

uint8_t LobbyIdleCountdown() { return Lobby().idle_countdown; }

void LobbyAskVersion() {
  Net().RefreshAllowed = 0;
  if (!Lobby().connected) return;
  Send('V');
  Lobby().version_asked = true;
}

bool LobbyTakeVersionAnswer() { return std::exchange(Lobby().version_asked, false); }

void RefreshServerList() {
  auto& net = Net();
  if (net.MultiplayerScreen == kLanListScreen) {
    if (LanSearchCanSend()) LanBroadcastQuery();
    return;
  }
  if (!LobbyOpen()) {
    ConsolePrint("ORBANA: Cannot execute command.. Not connected");
    return;
  }
  // Open but still connecting: the list is kept, as no request could go out to refill it.
  if (Net().LobbyState != kLobbyConnected) return;
  net.RefreshAllowed = 0;
  net.ServerList.clear();
  net.ServerListTop = 0;
  Send('G');
}

// One entry takes six requests, in the order R, N, m, C, M, P; small m carries the map and capital
// M the player limit.
void LobbyRegisterServer(const std::string& name, const std::string& map, int players, int max_players, int gametype) {
  Send('R');
  LobbySetName(name);
  Send('m', map);
  LobbySetPlayers(players);
  Send('M', std::to_string(max_players));
  LobbySetGameType(gametype);
}

void LobbySetName(const std::string& name) { Send('N', name); }

void LobbySetMap(const std::string& map, uint8_t gametype) {
  Send('m', map);
  LobbySetGameType(gametype);
}

void LobbySetGameType(int gametype) { Send('P', std::to_string(gametype)); }
void LobbySetPlayers(int count) { Send('C', std::to_string(count)); }

void LobbySetMaxPlayers(int value) {
  SendServerOptions();
  Send('M', std::to_string(value));
}

void LobbyAskClients() { Send('S'); }
void LobbyKeepAlive() { Send('K'); }
void LobbyRequestInvite(const std::string& address) { Send('X', address); }
void LobbyPlayerCount() { LobbySetPlayers(OccupiedSlotCount()); }

void LobbyRegisterThisServer() {
  const auto& v = Vars();
  LobbyRegisterServer(v.sv_hostname.Str(), MapInfo().MapFileName.Str(), OccupiedSlotCount(), v.sv_maxplayers,
                      v.gametype);
}

void RegisterLobbyWords() {
  RegisterConsoleCommand("qver", CmdQver);
  RegisterConsoleCommand("qnum", CmdQnum);
  RegisterConsoleCommand("proxy", CmdProxy);
}

// The fresh record also restarts the idle timer and forgets noted failures. The stream factory
// lives outside the record and stays.
void ResetLobbyClient() {
  DropConnection();
  Lobby() = LobbyConnection{};
}

}  // namespace vrl
