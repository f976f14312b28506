// A program in a network game for the game-event handlers: a client of
// 10.0.0.9:29991 (NetTest's Receive delivers from there by default) or a
// server, its sounds and demo records kept, and what it queues readable.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/net_state.h"
#include "game/net/send_operations.h"
#include "game/protocol/protocol.h"
#include "game/world/players/players.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"

namespace vrltest {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

inline const std::string kServerIp = "10.0.0.9";
constexpr uint16_t kServerPort = 29991;

class GameEventTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    sounds().clear();
    records().clear();
    vrl::WorldToSound().PlaySoundAt = [](int s, double, double) { sounds().push_back(s); };
    vrl::DemoPort().Recording = [] { return true; };
    vrl::DemoPort().WriteRecord = [](uint8_t kind, const uint8_t* body, size_t n) {
      Bytes r{kind};
      r.insert(r.end(), body, body + n);
      records().push_back(r);
    };
  }

  static void Client() {
    vrl::SetNetworkRole(vrl::NetRole::kClient);
    vrl::Net().ServerAddress = kServerIp;
    vrl::Net().ServerPort = kServerPort;
  }
  static void Server() { vrl::SetNetworkRole(vrl::NetRole::kServer); }

  // A player in the lowest free slot: this program's own (`address`
  // empty) or a remote one at address:port.
  static vrl::Tplayer* AddPlayer(const std::string& name, uint16_t dxid, uint8_t team = 2,
                                 const std::string& address = "", uint16_t port = 0) {
    vrl::Tplayer p;
    p.objname = "player";
    p.name = name;
    p.dxid = dxid;
    p.team = team;
    p.remote = address.empty() ? 0 : 1;
    p.control = address.empty() ? 0 : 255;
    p.ip = address;
    p.port = port;
    return vrl::Player(vrl::RegisterPlayer(p));
  }

  // "address:port kind reliable" of every queued message, in order.
  static std::vector<std::string> Queued() {
    std::vector<std::string> out;
    for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue())
      out.push_back(m.address + ":" + std::to_string(m.port) + " " + std::to_string(m.data[0]) + " " +
                    std::to_string(m.reliable));
    return out;
  }
  static std::vector<Bytes> QueuedBytes() {
    std::vector<Bytes> out;
    for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue()) out.emplace_back(m.data, m.data + m.length);
    return out;
  }

  static std::vector<int>& sounds() {
    static std::vector<int> s;
    return s;
  }
  static std::vector<Bytes>& records() {
    static std::vector<Bytes> r;
    return r;
  }
  static std::vector<int> RecordKinds() {
    std::vector<int> kinds;
    for (const Bytes& r : records()) kinds.push_back(r[0]);
    return kinds;
  }
};

}  // namespace vrltest
