// A known network for each test: the console of the console tests, the
// transport's lists empty, its words registered, and a scripted socket in
// place of the real one: what the endpoint sends is kept, what a test puts
// in `incoming` is what the endpoint reads.
#pragma once
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "game/frame/frame_state.h"
#include "game/net/datagram_receive.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/net_services.h"
#include "game/net/net_state.h"
#include "game/net/net_words.h"
#include "game/net/receipt_proof.h"
#include "game/net/receive_rules.h"
#include "game/net/reliable_delivery.h"
#include "game/net/send_operations.h"
#include "game/net/udp_endpoint.h"
#include "game/net/udp_socket.h"
#include "game/protocol/protocol.h"
#include "game/world/players/players.h"
#include "tests/console/console_fixture.h"
#include "tests/net/bundle_writer.h"

namespace vrltest {

struct Datagram {
  std::vector<uint8_t> bytes;
  std::string address;
  uint16_t port = 0;
};

struct SocketScript {
  std::vector<Datagram> sent;
  std::deque<Datagram> incoming;
  int send_error = 0;  // returned by every send while not 0
};

inline SocketScript& Script() {
  static SocketScript script;
  return script;
}

class ScriptedSocket : public vrl::DatagramSocket {
 public:
  int SendTo(const uint8_t* data, size_t size, uint32_t address, uint16_t port) override {
    if (Script().send_error != 0) return Script().send_error;
    Script().sent.push_back(Datagram{std::vector<uint8_t>(data, data + size), vrl::DottedAddress(address), port});
    return 0;
  }
  bool Receive(uint8_t* buffer, size_t capacity, size_t& size, uint32_t& address, uint16_t& port) override {
    auto& in = Script().incoming;
    if (in.empty()) return false;
    const Datagram d = std::move(in.front());
    in.pop_front();
    size = d.bytes.size();
    std::copy_n(d.bytes.begin(), std::min(size, capacity), buffer);
    if (!vrl::ParseDottedAddress(d.address, address)) address = 0;
    port = d.port;
    return true;
  }
};

// A CRC-32 worked bit by bit (reflected 0xEDB88320, register started at
// 0xFFFFFFFF, no final inversion), apart from the program's table.
inline uint32_t BitwiseCrc(const std::vector<uint8_t>& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (uint8_t b : bytes) {
    crc ^= b;
    for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ ((crc & 1u) ? 0xEDB88320u : 0u);
  }
  return crc;
}

// The acknowledgement a peer sends for a reliable datagram.
inline std::vector<uint8_t> AckFor(const std::vector<uint8_t>& datagram) {
  std::vector<uint8_t> ack(6);
  vrl::ByteWriter w(ack.data(), ack.size());
  w.U8(2);
  w.U32(BitwiseCrc(datagram));
  w.U8(static_cast<uint8_t>(datagram.size()));
  return ack;
}

// A message as its struct writes it, kind byte first.
template <class M>
std::vector<uint8_t> Encode(const M& msg) {
  uint8_t buf[vrl::kMaxMessageBytes];
  const size_t n = vrl::EncodeMessage(msg, buf);
  return std::vector<uint8_t>(buf, buf + n);
}

// Opens `holder` on a free port of 127.0.0.1, as another program holding
// a port; the port, or 0 when none could be had.
inline uint16_t HoldLoopbackPort(vrl::PosixUdpSocket& holder) {
  if (holder.Open("127.0.0.1", 0) != 0) return 0;
  sockaddr_in bound{};
  socklen_t len = sizeof bound;
  if (getsockname(holder.Fd(), reinterpret_cast<sockaddr*>(&bound), &len) != 0) return 0;
  return ntohs(bound.sin_port);
}

// One handled message, as a registered handler saw it.
struct Handled {
  std::vector<uint8_t> bytes;
  std::string address;
  uint16_t port = 0;
};

class NetTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    vrl::ResetNetwork();
    // Peers count as receiving unless a test is about showing it.
    vrl::SetProofsRequired(false);
    Script() = SocketScript{};
    handled().clear();
    vrl::UseSocketForTests(std::make_unique<ScriptedSocket>());
    vrl::RegisterNetWords();
    vrl::InstallNetTransport();
    vrl::Frame().FrameTime = 100000;
    // The frame timer runs: answers leave with the next frame's flush.
    vrl::Frame().DXTimer.MayProcess = true;
    vrl::Net().LocalAddressText = "10.0.0.1";
    vrl::Net().HostAddressText = "10.0.0.1";
  }
  void TearDown() override {
    vrl::ResetNetwork();
    ConsoleTest::TearDown();
  }

  // Every kind's messages are collected in handled().
  static void HandleAllKinds() {
    for (int kind = 0; kind <= vrl::kLastMessageKind; ++kind)
      vrl::VisitReceivedKind(static_cast<uint8_t>(kind),
                             []<class M>(std::type_identity<M>) { vrl::RegisterMessageHandler(&Collect<M>); });
  }
  // The struct handed on, written back to bytes (the image of what came).
  template <class M>
  static void Collect(const M& m, const vrl::Sender& from) {
    handled().push_back(Handled{Encode(m), from.address, from.port});
  }
  static std::vector<Handled>& handled() {
    static std::vector<Handled> h;
    return h;
  }

  // A datagram arrives from address:port and is read by the endpoint;
  // returns the lines printed meanwhile.
  std::vector<std::string> Arrive(const std::vector<uint8_t>& bytes, const std::string& address, uint16_t port) {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    Script().incoming.push_back(Datagram{bytes, address, port});
    vrl::PollNetwork(vrl::Frame().FrameTime);
    return PrintedSince(before);
  }
  // One message reaches the dispatcher from address:port (by default a
  // client's server, 10.0.0.9:29991); returns the lines printed meanwhile.
  std::vector<std::string> Receive(const std::vector<uint8_t>& m, const std::string& address = "10.0.0.9",
                                   uint16_t port = 29991) {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::BNET_VRL_ReceiveData(m.data(), address, m.size(), port);
    return PrintedSince(before);
  }
  // Sends what is queued; returns the lines printed meanwhile.
  std::vector<std::string> Flush() {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::FlushQueue();
    return PrintedSince(before);
  }
  // A remote player at address:port in the lowest free slot.
  static int AddRemotePlayer(const std::string& address, uint16_t port, uint16_t ping = 0, uint8_t control = 255) {
    vrl::Tplayer p;
    p.objname = "player";
    p.name = "remote";
    p.remote = 1;
    p.control = control;
    p.ip = address;
    p.port = port;
    p.ping = ping;
    return vrl::RegisterPlayer(p);
  }
  static std::vector<Datagram>& Sent() { return Script().sent; }
};

}  // namespace vrltest
