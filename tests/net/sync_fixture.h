// The player-synchronisation tests' common ground: a small map, the sync
// handlers registered, players added by kind, and the update messages
// found in what the endpoint sent.
#pragma once
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "game/net/player_sync.h"
#include "game/net/player_sync_codec.h"
#include "game/net/player_sync_receive.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"
#include "tests/net/player_records.h"

namespace vrltest {

using Bytes = std::vector<uint8_t>;

// One message found in a sent datagram, with the datagram's destination.
struct SentMessage {
  Bytes bytes;
  std::string address;
  uint16_t port = 0;
};

class SyncTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::Grid().bricks_x = 20;  // 640 x 480 pixels
    vrl::Grid().bricks_y = 30;
    vrl::RegisterPlayerSyncHandlers();
    // Applied updates stand as received: no movement is predicted.
    vrl::Vars().net_predict = 0;
  }

  // A player steered here (not remote), alive, with the given id.
  static int AddLocalPlayer(uint16_t dxid) {
    vrl::Tplayer p = LocalPlayerRecord(dxid);
    p.name = "local";
    p.x = 100;
    p.y = 200;
    return vrl::RegisterPlayer(p);
  }
  // A remote player with an id, alive, at address:port.
  static int AddRemote(uint16_t dxid, const std::string& address, uint16_t port) {
    vrl::Tplayer p = RemotePlayerRecord(dxid, address, port);
    p.name = "remote";
    p.x = 50;
    p.y = 60;
    return vrl::RegisterPlayer(p);
  }

  // Every message of every plain or reliable datagram sent so far.
  static std::vector<SentMessage> SentMessages() {
    std::vector<SentMessage> out;
    for (const Datagram& d : Sent()) {
      if (d.bytes.size() < 3) continue;
      size_t at = 3;
      for (int i = 0; i < d.bytes[1] && at < d.bytes.size(); ++i) {
        const size_t n = d.bytes[at];
        if (at + 1 + n > d.bytes.size()) break;
        out.push_back(SentMessage{Bytes(d.bytes.begin() + at + 1, d.bytes.begin() + at + 1 + n), d.address, d.port});
        at += 1 + n;
      }
    }
    return out;
  }
  static std::vector<SentMessage> SentOfKind(uint8_t kind) {
    std::vector<SentMessage> out;
    for (SentMessage& m : SentMessages())
      if (!m.bytes.empty() && m.bytes[0] == kind) out.push_back(std::move(m));
    return out;
  }

  template <class M>
  static Bytes Encoded(const M& m) {
    uint8_t buf[vrl::kMaxMessageBytes];
    const size_t n = vrl::EncodeMessage(m, buf);
    return Bytes(buf, buf + n);
  }
  // A message arrives alone in a plain datagram.
  std::vector<std::string> ArriveMessage(const Bytes& m, const std::string& address, uint16_t port) {
    return Arrive(Bundle(vrl::kPlainBundle, {m}), address, port);
  }
};

}  // namespace vrltest
