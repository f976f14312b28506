// What the game-event handler tests share: a server with its own player
// and two clients' players, or a client of a server at a known address;
// messages encoded from their structs; the sounds the world played; and
// the live objects by kind.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "game/net/combat_handlers.h"
#include "game/net/fire_requests.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/shot_handlers.h"
#include "game/protocol/protocol.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"
#include "tests/net/player_records.h"
#include "tests/world/players/open_map_fixture.h"

namespace vrltest {

using Bytes = std::vector<uint8_t>;

template <class M>
Bytes EncodeEvent(const M& msg) {
  return Encode(msg);
}

// A float64 or float32 field overwritten with raw bytes (not a number...).
inline void PutDouble(Bytes& b, size_t at, double v) { std::memcpy(b.data() + at, &v, 8); }
inline void PutFloat(Bytes& b, size_t at, float v) { std::memcpy(b.data() + at, &v, 4); }

struct PlayedSound {
  int sound;
  double x, y;
};
inline std::vector<PlayedSound>& PlayedSounds() {
  static std::vector<PlayedSound> sounds;
  return sounds;
}
inline int CountSound(int sound) {
  int n = 0;
  for (const PlayedSound& s : PlayedSounds()) n += s.sound == sound;
  return n;
}

constexpr const char* kEventServerIp = "10.0.0.5";
constexpr const char* kFirstIp = "10.0.0.6";
constexpr const char* kSecondIp = "10.0.0.7";
constexpr const char* kStrangerIp = "10.9.9.9";
constexpr uint16_t kPort = 25000;
// Ids: the machine's own player 1, the remote players 2 and 3.
constexpr uint16_t kOwnId = 1, kFirstId = 2, kSecondId = 3;

// The world tests' map builder, reached from outside their fixtures.
struct OpenMapMaker : openmap::OpenMapFixture {
  using openmap::OpenMapFixture::BuildMap;
};

class EventTest : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::ClearMessageHandlers();
    vrl::RegisterCombatHandlers();
    vrl::RegisterShotHandlers();
    vrl::ResetFireRequests();
    vrl::ResetGameObjects();
    PlayedSounds().clear();
    vrl::WorldToSound().PlaySoundAt = [](int sound, double x, double y) { PlayedSounds().push_back({sound, x, y}); };
    // What the world sends goes through the real send operations.
    auto& port = vrl::NetPort();
    port.SendToAll = &vrl::BNETSendData2All;
    port.SendToHost = &vrl::BNETSendData2HOST;
    port.SendToPlayer = &vrl::BNETSendData2PlayerEx;
    vrl::Frame().InMenu = 0;
    vrl::Net().ServerAddress = kEventServerIp;
    vrl::Net().ServerPort = kPort;
    OpenMap(40, 30);
  }
  void TearDown() override {
    vrl::ClearMessageHandlers();
    NetTest::TearDown();
  }

  // Walls on the border, empty cells inside (the world tests' open map).
  static void OpenMap(int w, int h) { OpenMapMaker::BuildMap(w, h); }

  // The machine's own player and the two remote ones, all alive.
  static void AddPlayers() {
    Place(vrl::RegisterPlayer(LocalPlayerRecord(kOwnId)), "host", 200, 200);
    Place(vrl::RegisterPlayer(RemotePlayerRecord(kFirstId, kFirstIp, kPort)), "first", 400, 200);
    Place(vrl::RegisterPlayer(RemotePlayerRecord(kSecondId, kSecondIp, kPort)), "second", 600, 200);
  }
  static void Place(int slot, const char* name, double x, double y) {
    vrl::Tplayer* p = vrl::Player(slot);
    ASSERT_NE(p, nullptr);
    p->name = name;
    p->x = p->drawx = x;
    p->y = p->drawy = y;
    p->dir = 3;
  }
  static vrl::Tplayer& ById(uint16_t id) {
    for (int s = 0; s < vrl::kMaxPlayers; ++s)
      if (vrl::Tplayer* p = vrl::Player(s); p != nullptr && p->dxid == id) return *p;
    ADD_FAILURE() << "no player " << id;
    return *vrl::Player(0);
  }
  void BeServer() {
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    AddPlayers();
  }
  void BeClient() {
    vrl::SetNetworkRole(vrl::NetRole::kClient);
    AddPlayers();
  }
  // A message reaches the dispatcher; the lines printed meanwhile.
  std::vector<std::string> From(const std::string& address, const Bytes& m) {
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::BNET_VRL_ReceiveData(m.data(), address, m.size(), kPort);
    return PrintedSince(before);
  }
  // The kinds queued for sending, in order.
  static std::vector<int> QueuedKinds() {
    std::vector<int> kinds;
    for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue())
      if (m.length > 0) kinds.push_back(m.data[0]);
    return kinds;
  }
};

}  // namespace vrltest
