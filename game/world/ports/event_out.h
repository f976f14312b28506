// What this program tells its peers and its demo: every message sent by
// any layer, and every record written, goes through here as its protocol
// struct, encoded into a buffer on the stack (nothing is allocated per
// shot) and handed to the net port (net_port.h) or the demo port.
//
// A site names the message and where it goes; whether each copy leaves
// acknowledged or plain, and whether a broadcast goes out once more later,
// is the kind's row (message_delivery.h). Only a kind whose row says
// BySender takes the site's choice, as a SendAs after the message.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/protocol/message_delivery.h"
#include "game/protocol/protocol.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"

namespace vrl {

struct Tplayer;

// The largest record payload of the catalogue.
constexpr size_t MaxRecordPayload() {
  size_t most = 0;
  for (const RecordRow& row : kRecordRows) most = row.max_bytes > most ? row.max_bytes : most;
  return most;
}

namespace send_detail {

// The message's bytes, kind byte first; size 0 when they do not fit.
struct Encoded {
  uint8_t bytes[kMaxMessageBytes];
  size_t size = 0;
  template <class M>
  explicit Encoded(const M& msg) : size(EncodeMessage(msg, bytes)) {}
};

// The site's choice, for a kind whose row leaves it to the sender.
template <SenderChooses M>
bool Reliable(const M&, SendAs as) {
  return as == SendAs::kReliable;
}

// The transport, one copy per destination of each operation (the net
// port's entries; nothing while they are empty).
void ToAll(const Encoded& m, bool acknowledged);
void ToHost(const Encoded& m, bool acknowledged);
void ToAddress(const std::string& ip, uint16_t port, const Encoded& m, bool acknowledged);
void ToPlayer(const Tplayer& player, const Encoded& m, bool acknowledged);
void ToAllExcept(const std::string& ip, uint16_t port, const Encoded& m, bool acknowledged);
void Again(const Encoded& m);
bool ServerRole();
bool ClientRole();

}  // namespace send_detail

// To every client (a server's own message), and once more 1200 ms later
// when its row says so.
template <RowChooses M>
void SendToAll(const M& msg) {
  const send_detail::Encoded m(msg);
  if (m.size == 0) return;
  send_detail::ToAll(m, SentReliable(msg, SendLeg::kFromServer));
  if (SentAgainLater(msg)) send_detail::Again(m);
}
template <SenderChooses M>
void SendToAll(const M& msg, SendAs as) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToAll(m, send_detail::Reliable(msg, as));
}

// To the server (a client's own message).
template <RowChooses M>
void SendToHost(const M& msg) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToHost(m, SentReliable(msg, SendLeg::kFromClient));
}
template <SenderChooses M>
void SendToHost(const M& msg, SendAs as) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToHost(m, send_detail::Reliable(msg, as));
}

// This machine's own message: a server sends it to all, a client to its
// server, a local game nowhere.
template <RowChooses M>
void SendFromThisMachine(const M& msg) {
  if (send_detail::ServerRole()) SendToAll(msg);
  else if (send_detail::ClientRole()) SendToHost(msg);
}
template <SenderChooses M>
void SendFromThisMachine(const M& msg, SendAs as) {
  if (send_detail::ServerRole()) SendToAll(msg, as);
  else if (send_detail::ClientRole()) SendToHost(msg, as);
}

// To one address and port: a joining client, one client, a program on the
// LAN (nothing for "127.0.0.1").
template <RowChooses M>
void SendToAddress(const std::string& ip, uint16_t port, const M& msg) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToAddress(ip, port, m, SentReliable(msg, SendLeg::kFromServer));
}
template <SenderChooses M>
void SendToAddress(const std::string& ip, uint16_t port, const M& msg, SendAs as) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToAddress(ip, port, m, send_detail::Reliable(msg, as));
}

// Server: to one remote player's own address.
template <RowChooses M>
void SendToPlayer(const Tplayer& player, const M& msg) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToPlayer(player, m, SentReliable(msg, SendLeg::kFromServer));
}

// Server: a client's message passed on to every other player and
// spectator (all but the sender at ip:port).
template <RowChooses M>
void RelayToOthers(const std::string& ip, uint16_t port, const M& msg) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToAllExcept(ip, port, m, SentReliable(msg, SendLeg::kRelay));
}
template <SenderChooses M>
void RelayToOthers(const std::string& ip, uint16_t port, const M& msg, SendAs as) {
  const send_detail::Encoded m(msg);
  if (m.size) send_detail::ToAllExcept(ip, port, m, send_detail::Reliable(msg, as));
}

// (A server's messages to one team: players/team_send.h.)

// The record while a demo is being recorded (the recorder adds the clock
// header).
template <class R>
void WriteDemoRecord(const R& rec) {
  if (!DemoRecordingNow()) return;
  uint8_t buf[MaxRecordPayload() + 1];  // + 1: a record may have no payload
  ByteWriter w(buf, sizeof buf);
  rec.Write(w);
  if (w.Ok()) WriteDemoRecord(R::kKind, buf, w.Size());
}

}  // namespace vrl
