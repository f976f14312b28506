// What the world tells the peers and the demo of an event it decided: each
// message or record is its protocol struct, encoded into a buffer on the
// stack (nothing is allocated per shot) and handed to the net or demo port
// through the byte-level helpers of player_io.h.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "game/protocol/protocol.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"

namespace vrl {

// The largest record payload of the catalogue.
constexpr size_t MaxRecordPayload() {
  size_t most = 0;
  for (const RecordRow& row : kRecordRows) most = row.max_bytes > most ? row.max_bytes : most;
  return most;
}

// To every client (server).
template <class M>
void SendToAll(const M& msg, bool acknowledged) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) SendToAll(buf, n, acknowledged);
}

// To every client, acknowledged, and once more 1200 ms later (an event a
// client must not miss).
template <class M>
void SendToAllTwice(const M& msg) {
  uint8_t buf[kMaxMessageBytes];
  const size_t n = EncodeMessage(msg, buf);
  if (n == 0) return;
  SendToAll(buf, n, true);
  NetPort().ScheduleRebroadcast(buf, n);
}

// To the server (client).
template <class M>
void SendToHost(const M& msg, bool acknowledged) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) SendToHost(buf, n, acknowledged);
}

// To one address and port (a joining client), acknowledged.
template <class M>
void SendToAddress(const std::string& ip, uint16_t port, const M& msg) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) NetPort().SendToAddress(ip, port, buf, n, true);
}

// A server sends it to all, a client to its server, a local game nowhere.
template <class M>
void SendFromThisMachine(const M& msg, bool acknowledged) {
  uint8_t buf[kMaxMessageBytes];
  if (const size_t n = EncodeMessage(msg, buf)) SendFromThisMachine(buf, n, acknowledged);
}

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
