/*
 * Finds servers on the local network, measures their ping and handles invitations. A query brings
 * back server info, which becomes a row in the shared server list; a newly added row is pinged at
 * once, and the pongs append their times to it. Rows are plain text fields addressed by column
 * number, so their order and length matter to every function that touches them. Answers to
 * strangers, received invitations and lobby invitation requests each have a rate limit of their
 * own.
 */
#include "game/net/lan_discovery.h"

#include <algorithm>
#include <charconv>

#include "common/game_math.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_typing.h"
#include "game/frame/frame_state.h"
#include "game/net/address_rate_guard.h"
#include "game/net/connect.h"
#include "game/net/lobby_client.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/platform/power_timer.h"
#include "game/protocol/wire_values.h"
#include "game/world/map/map_grid.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Each pong that is taken appends one field to the server's row on the asking side.
constexpr int kPongsPerPing = 3;
// Pongs add fields to their row; a row stops growing here.
constexpr size_t kMaxRowFields = 16;

AddressRateGuard& AnswerGuard() {
  static AddressRateGuard guard(kLanAnswersPerWindow, kLanWindowMs, kLanGuardAddresses, kLanAnswersPerSecond);
  return guard;
}

// Queries and pings draw on the same allowance, so a sender that spends it on pings gets no server
// info either until the guard allows it again.
bool AnswerAllowed(const std::string& address, uint16_t port) {
  if (AnswerGuard().Allow(address, GetTickCount())) return true;
  TraceDrop(address, port, "answers to this address limited");
  return false;
}

// Invitations: one per address in a window of a few seconds and a few a
// second in all, so that a flood of them (forged datagrams, or a hostile
// lobby's requests) neither floods the network nor the console. The first
// refusal of a burst says so in one line; a burst ends after a window
// without refusals.
class InviteLimit {
 public:
  explicit InviteLimit(const char* refused_line)
      : guard_(1, kInviteWindowMs, kInviteGuardAddresses, kInvitesPerSecond), refused_line_(refused_line) {}

  bool Allow(const std::string& address) {
    const uint32_t now = GetTickCount();
    if (guard_.Allow(address, now)) return true;
    // The unsigned difference stays right when the tick counter wraps. Since last_refusal_ moves
    // with every refusal, a steady flood prints one line, however long it lasts.
    if (!refusing_ || now - last_refusal_ >= kInviteWindowMs) ConsolePrint(refused_line_);
    refusing_ = true;
    last_refusal_ = now;
    return false;
  }
  void Clear() {
    guard_.Clear();
    // last_refusal_ may keep its old value, because it is read only while refusing_ is true.
    refusing_ = false;
  }

 private:
  AddressRateGuard guard_;
  const char* refused_line_;
  bool refusing_ = false;
  uint32_t last_refusal_ = 0;
};

InviteLimit& ReceivedInvites() {
  static InviteLimit limit("^3ipinvite: invitations arrive too fast; some are ignored.");
  return limit;
}

InviteLimit& LobbyInvites() {
  static InviteLimit limit("^3ORBANA: invitation requests arrive too fast; some are ignored.");
  return limit;
}

bool LanListShown() { return Frame().InMenu && Net().MultiplayerScreen == kLanListScreen; }

// The whole text must be a number: for "12a" from_chars stops after 12 and the result is false. As
// out may already have been written by then, callers use it only on true.
bool ParseNumber(std::string_view text, int64_t& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// A row may be shorter than the column asked for, so a missing field reads as empty. The reference
// points into the row and must not be kept across a change to it.
const std::string& Field(const std::vector<std::string>& row, size_t i) {
  static const std::string kEmpty;
  return i < row.size() ? row[i] : kEmpty;
}

int64_t PlayersKey(const std::vector<std::string>& row) {
  int64_t n = 0;
  return ParseNumber(Field(row, kRowPlayers), n) ? n : 0;
}

// A row without a ping, or with the "XXX" of a full server, counts as 999 and so sorts to the end.
int64_t PingKey(const std::vector<std::string>& row) {
  int64_t n = 0;
  return ParseNumber(Field(row, kRowPing), n) ? n : 999;
}

void OnLanQuery(const LanQueryMsg&, const Sender& from) {
  if (NetworkRole() != NetRole::kServer || !AnswerAllowed(from.address, from.port)) return;
  SendServerInfo(from.address, from.port);
}

void OnLanInfo(const LanInfoMsg& msg, const Sender& from) {
  // Taken whenever the LAN list shows, also once its scan has ended: a
  // server that answers late still gets its row. A sender has one row at
  // most and the list a fixed number of them.
  if (msg.magic != kNetMagic || !LanListShown()) return;
  // The fields must stand in the order of the row's column numbers, with the address last, since
  // the other functions find them by index.
  const RowTaken taken =
      TakeServerRow({std::string(msg.hostname.View()), std::string(msg.map.View()), std::to_string(msg.gametype),
                     std::to_string(msg.players), std::to_string(msg.max_players), from.address});
  if (taken != RowTaken::kAdded) return;
  // The first server found sets the scan to end one second from now; later ones leave the deadline
  // alone.
  if (Net().ServerList.size() == 1) Net().ScanDeadline = GetTickCount() + 1000;
  // Must follow the adding of the row, as only the last row of the list is pinged.
  PingNextServer();
}

void OnLanPing(const LanPingMsg&, const Sender& from) {
  if (!AnswerAllowed(from.address, from.port)) return;
  for (int i = 0; i < kPongsPerPing; ++i) SendToAddress(from.address, from.port, LanPongMsg{});
}

void OnLanPong(const LanPongMsg&, const Sender& from) {
  if (LanListShown() || LobbyOpen()) ServerPongReceived(from.address);
}

void OnInvite(const InviteMsg& msg, const Sender& from) {
  // Checked before the kind is looked at, so confirmations of our own invitations count against
  // the limit too.
  if (!ReceivedInvites().Allow(from.address)) return;
  // The two confirmation kinds return without a reply; otherwise two programs would go on
  // answering each other.
  if (msg.kind == kInviteReceivedInMenu) {
    ConsolePrint("^2ipinvite: " + from.address + " has received your invitation.");
    return;
  }
  if (msg.kind == kInviteReceivedInGame) {
    ConsolePrint("^2ipinvite: " + from.address + " already playing somewhere... and dont see your invitation");
    return;
  }
  // Read once, so that the reply tells the state in which the invitation arrived, whatever
  // ConnectCommand does to it.
  const bool in_menu = Frame().InMenu != 0;
  if (in_menu) {
    Net().ServerPort = from.port;
    if (Vars().c_autoconnectoninvite == 1) {
      ConnectCommand(from.address);
    } else {
      ConsolePrint("^2You have received invite from " + from.address + ". Type \"connect " + from.address +
                   "\" to joingame.");
      if (!Frame().ConsoleOpen) ToggleConsole();
    }
  }
  SendToAddress(from.address, from.port, InviteMsg{.kind = in_menu ? kInviteReceivedInMenu : kInviteReceivedInGame});
}

void CmdIpInvite(const ConsoleLine& line) { IpInviteCommand(line.word1.substr(0, 255)); }

void CmdScan(const ConsoleLine& line) {
  if (!line.word1.empty() && LanSearchCanSend()) SendServerQuery(line.word1);
}

}  // namespace

std::string BroadcastAddress(std::string_view address) {
  size_t dots = 0;
  for (size_t i = 0; i < address.size(); ++i) {
    if (address[i] == '.' && ++dots == 3) return std::string(address.substr(0, i + 1)) + "255";
  }
  return std::string(address);
}

RowTaken TakeServerRow(std::vector<std::string> row) {
  // A row must reach at least up to the ping fields; anything beyond them is cut off next, so a
  // caller cannot set the ping itself.
  if (row.size() < kRowPingSent || !UsableServerAddress(row[kRowAddress])) return RowTaken::kRefused;
  row.resize(kRowPingSent);
  auto& list = Net().ServerList;
  // An address has one row, and new information overwrites it in place. The copy fits because rows
  // are stored with kRowPingSent fields and the functions below never cut them shorter.
  for (std::vector<std::string>& listed : list) {
    if (Field(listed, kRowAddress) != row[kRowAddress]) continue;
    // The ping fields stay: the server has been pinged already.
    std::copy(row.begin(), row.end(), listed.begin());
    return RowTaken::kUpdated;
  }
  // Tested after the search, so a full list still takes news of the servers it already shows.
  if (list.size() >= kMaxServerRows) return RowTaken::kRefused;
  list.push_back(std::move(row));
  return RowTaken::kAdded;
}

void LanBroadcastQuery() {
  const LanQueryMsg query{.magic = kNetMagic};
  const uint16_t port = Net().GamePort;
  const std::string host = BroadcastAddress(Net().HostAddressText);
  const std::string local = BroadcastAddress(Net().LocalAddressText);
  SendToAddress(host, port, query);
  // The two addresses may lie in different networks; when they give the same broadcast address,
  // one query is enough.
  if (local != host) SendToAddress(local, port, query);
}

void SendServerQuery(const std::string& address) {
  SendToAddress(address, Net().GamePort, LanQueryMsg{.magic = kNetMagic});
}

void SendServerInfo(const std::string& address, uint16_t port) {
  const auto& v = Vars();
  LanInfoMsg info{.magic = kNetMagic,
                  .players = OccupiedSlotCount(),
                  .max_players = static_cast<uint8_t>(v.sv_maxplayers),
                  .gametype = static_cast<uint8_t>(v.gametype)};
  info.hostname.Assign(v.sv_hostname.View());
  info.map.Assign(MapInfo().MapFileName.View());
  SendToAddress(address, port, info);
}

// Pings the server in the last row, unless it has been pinged already, and notes the time of
// sending in that row. A caller adds its row first and calls this directly afterwards.
void PingNextServer() {
  auto& list = Net().ServerList;
  if (!(LobbyOpen() || Net().MultiplayerScreen == kLanListScreen)) return;
  if (list.empty() || Field(list.front(), kRowAddress).empty()) return;
  std::vector<std::string>& row = list.back();
  row.resize(std::max<size_t>(row.size(), kRowPingSent));
  // A full server is not pinged. It gets a send time of "0" and the ping text "XXX", which fills
  // the same two fields as a real measurement.
  if (Field(row, kRowPlayers) == Field(row, kRowMax)) {
    row.resize(kRowPingSent);
    row.push_back("0");
    row.push_back("XXX");
    return;
  }
  if (!Field(row, kRowPingSent).empty()) return;
  // Refers into the row, so it must not be used after the push_back below, which may move the
  // fields.
  const std::string& address = row[kRowAddress];
  const uint16_t game_port = Net().GamePort, server_port = Net().ServerPort;
  SendToAddress(address, game_port, LanPingMsg{});
  if (server_port != game_port) SendToAddress(address, server_port, LanPingMsg{});
  // Cut to this length so that the time pushed next lands exactly in the kRowPingSent field.
  row.resize(kRowPingSent);
  row.push_back(std::to_string(GetTickCount()));
}

void ServerPongReceived(const std::string& address) {
  for (std::vector<std::string>& row : Net().ServerList) {
    if (Field(row, kRowAddress) != address) continue;
    int64_t sent = 0;
    // A row without a send time was never pinged, so a pong nobody asked for changes nothing.
    if (!ParseNumber(Field(row, kRowPingSent), sent) || row.size() >= kMaxRowFields) return;
    // Half the round trip: sent at 1000 and answered at 1040 gives 20, which becomes the ping
    // field. A second pong at 1060 gives 30, plus the 20 already shown, and 50 is appended behind
    // it; the ping field itself stays 20.
    int64_t ping = (static_cast<int64_t>(GetTickCount()) - sent) / 2;
    int64_t shown = 0;
    if (row.size() > kRowPing && ParseNumber(row[kRowPing], shown)) ping += shown;
    // The clamp also turns the negative difference after a wrap of the tick counter into 0.
    row.push_back(std::to_string(std::clamp<int64_t>(ping, 0, 999)));
    return;
  }
}

// Players sort from most to fewest, ping from lowest to highest, and other columns as text without
// regard to case. The sorts are stable, so rows that compare equal keep the order of the sort
// before.
void SortServerRows(int column) {
  auto& list = Net().ServerList;
  if (list.size() < 2) return;
  using Row = std::vector<std::string>;
  if (column == kRowPlayers) {
    std::stable_sort(list.begin(), list.end(),
                     [](const Row& a, const Row& b) { return PlayersKey(a) > PlayersKey(b); });
  } else if (column == kRowPing) {
    std::stable_sort(list.begin(), list.end(), [](const Row& a, const Row& b) { return PingKey(a) < PingKey(b); });
  } else {
    // A negative column falls back to the first one.
    const size_t c = column < 0 ? 0 : static_cast<size_t>(column);
    std::stable_sort(list.begin(), list.end(),
                     [c](const Row& a, const Row& b) { return LowerCase(Field(a, c)) < LowerCase(Field(b, c)); });
  }
  // Only the shown fields are kept: 0 to 5, and the ping's two when set.
  for (Row& row : list) {
    row.resize(std::max<size_t>(row.size(), kRowPingSent));
    // Drops the fields that pongs after the first have appended.
    if (row.size() > kRowPing + 1) row.resize(kRowPing + 1);
    while (row.size() > kRowPingSent && row.back().empty()) row.pop_back();
  }
}

void IpInviteCommand(const std::string& text) {
  std::string address;
  for (char c : text)
    if (c != ' ') address.push_back(c);
  if (address.empty()) {
    ConsolePrint("Usage: ipinvite xxx.xxx.xxx.xxx");
    return;
  }
  // The pattern from the usage line, entered as it stands, is ignored without a message.
  if (address == "xxx.xxx.xxx.xxx") return;
  if (address.size() <= 6) {
    ConsolePrint("Invalid IP.");
    return;
  }
  if (NetworkRole() != NetRole::kServer) {
    ConsolePrint("You can send invites only if you are server.");
    return;
  }
  if (address == Net().LocalAddressText || address == Net().HostAddressText) {
    ConsolePrint("Can't send to local IP");
    return;
  }
  const uint16_t port = Net().GamePort;
  SendProbe(address, port, 0);
  SendProbe(address, port, 0);
  // The invited program's answer comes back to OnInvite here as one of the two confirmation kinds.
  SendToAddress(address, port, InviteMsg{.kind = kInvitation});
  if (Frame().ConsoleOpen) ConsolePrint("^2ipinvite: invite sent...");
}

void RegisterLanDiscovery() {
  RegisterConsoleCommand("ipinvite", CmdIpInvite);
  RegisterConsoleCommand("scan", CmdScan);
  RegisterMessageHandler(OnLanQuery);
  RegisterMessageHandler(OnLanInfo);
  RegisterMessageHandler(OnLanPing);
  RegisterMessageHandler(OnLanPong);
  RegisterMessageHandler(OnInvite);
}

// Counted apart from the invitations received directly, so a flood of one kind does not use up the
// allowance of the other.
bool LobbyInviteAllowed(const std::string& address) { return LobbyInvites().Allow(address); }

// Also ends any running burst of refusals, so the next refused invitation prints its line again.
void ClearLanGuard() {
  AnswerGuard().Clear();
  ReceivedInvites().Clear();
  LobbyInvites().Clear();
}

}  // namespace vrl
