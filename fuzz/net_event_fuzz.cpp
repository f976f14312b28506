// Every game-event message, as any branch of the program registers its
// handler: the input is one message (its first byte the kind), handed to
// the real dispatcher twice, once on a client from its server and once on a
// server from a joined player, over a small map with three players and a
// few live objects. Whatever arrives: nothing crashes, every player's and
// object's numbers stay real, a push never exceeds the clamp, and a server
// changes nothing of a player that is not the sender's own.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_seeds.h"
#include "game/frame/frame_state.h"
#include "game/net/message_dispatch.h"
#include "game/net/message_queue.h"
#include "game/net/net_state.h"
#include "game/net/send_operations.h"
#include "game/protocol/protocol.h"
#include "game/wiring/install_game.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/world_reset.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/net_port.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/player_records.h"

namespace {

// The server and both remote players share this port, so a message's sender is told apart by its
// address alone.
constexpr uint16_t kPort = 29993;
constexpr const char* kServer = "10.0.0.5";
constexpr const char* kFirst = "10.0.0.6";   // player 2, the server role's sender
constexpr const char* kSecond = "10.0.0.7";  // player 3

// A 20 x 12 room with a wall border and a respawn point.
void SmallMap() {
  auto& g = vrl::Grid();
  g.bricks_x = 20;
  g.bricks_y = 12;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 12; ++y) {
      const bool border = x == 0 || y == 0 || x == 19 || y == 11;
      // The cell is reset whole before its code and solid flag are set, so nothing an earlier
      // message did to it carries over.
      auto& c = g.MapCells[x][y];
      c = vrl::TMapCell{};
      c.code = border ? 54 : 0;
      c.solid = border ? 1 : 0;
    }
}

// The owner is given as a slot, which counts from 0, while player ids count from 1: slot 1 is
// player 2. Players must be registered before this is called, because the handle is taken from the
// slot's current player.
void AddObject(const char* kind, uint16_t id, int owner_slot, double x, double y) {
  vrl::TMonoSprite* o = vrl::NewLiveObject(kind);
  if (o == nullptr) std::abort();
  o->dxid = id;
  o->x = x;
  o->y = y;
  o->owner = vrl::PlayerHandle::Of(vrl::Player(owner_slot));
}

// Rebuilds everything a message can act on, so each delivery starts from the same state. Role 1 is
// the server and role 2 the client, as Deliver uses them. Players come before objects, whose
// owners are looked up by slot.
void SetUpWorld(uint8_t role) {
  vrl::ResetWorld();
  vrl::OutgoingQueue().clear();
  auto& port = vrl::NetPort();
  port.SendToAll = &vrl::BNETSendData2All;
  port.SendToHost = &vrl::BNETSendData2HOST;
  port.SendToPlayer = &vrl::BNETSendData2PlayerEx;
  SmallMap();
  vrl::SetNetworkRole(static_cast<vrl::NetRole>(role));
  vrl::Frame().InMenu = 0;
  // The clock is moved on and not set back here, so each input adds 2000 over its two deliveries.
  vrl::Frame().FrameTime += 1000;
  const char* names[] = {"own", "first", "second"};
  for (uint16_t id = 1; id <= 3; ++id) {
    vrl::Tplayer p =
        id == 1 ? vrltest::LocalPlayerRecord(id) : vrltest::RemotePlayerRecord(id, id == 2 ? kFirst : kSecond, kPort);
    p.name = names[id - 1];
    p.model = "dovav+default";
    p.x = 100.0 * id;
    p.y = 100;
    p.has_rl = p.has_rg = p.has_sh = 1;
    p.ammo[4] = p.ammo[5] = p.ammo[6] = 10;
    // Players are expected to take slots 0, 1 and 2 in the order of registration; the code below
    // and the checks in Deliver address them by slot.
    if (vrl::RegisterPlayer(p) < 0) std::abort();
  }
  // Player 3 lies dead, its wait run.
  vrl::Player(2)->health = -10;
  vrl::Player(2)->dead = 1;
  // Ids 77 to 80 let a message name a live object; the spawn seeds use 90 to 92, which stay clear
  // of them.
  AddObject("rocket", 77, 1, 150, 120);
  AddObject("grenade", 78, 1, 160, 120);
  AddObject("plasma", 79, 2, 170, 120);
  AddObject("weapon", 80, 1, 180, 120);
  AddObject("corpse", 0, 2, 190, 120);
}

bool Real(double v) { return std::isfinite(v); }

// A player's record copied by value, because the dispatcher changes the live one in place. The
// flag tells an empty slot from a player whose fields are all at their defaults.
struct Kept {
  vrl::Tplayer player;
  bool present;
};

Kept Keep(int slot) {
  const vrl::Tplayer* p = vrl::Player(slot);
  return p ? Kept{*p, true} : Kept{vrl::Tplayer{}, false};
}

// Name, model, team, health, frags, place and life: what another player's
// message may never change on a server.
bool SameStanding(const vrl::Tplayer& a, const vrl::Tplayer& b) {
  // Exact comparison of the coordinates is intended: a player nobody may touch must not move at
  // all. Velocity is left out here and is bounded in CheckWorld instead.
  return a.name.View() == b.name.View() && a.model.View() == b.model.View() && a.team == b.team &&
         a.health == b.health && a.frags == b.frags && a.dead == b.dead && a.x == b.x && a.y == b.y &&
         a.shafting == b.shafting && a.gauntletframe == b.gauntletframe;
}

void CheckWorld(const Kept (&before)[vrl::kMaxPlayers]) {
  for (int s = 0; s < vrl::kMaxPlayers; ++s) {
    const vrl::Tplayer* p = vrl::Player(s);
    if (p == nullptr) continue;
    // This has to come before the clamp test: a NaN compares false with everything, so it would
    // slip past the greater-than checks below.
    if (!Real(p->x) || !Real(p->y) || !Real(p->dx) || !Real(p->dy) || !Real(p->aim)) std::abort();
    // Only a velocity this message changed is held to the clamp, or that of a player who was not
    // there before. A change in either axis has both checked; 5.0005 passes as rounding, 5.01
    // aborts.
    const bool pushed = !before[s].present || p->dx != before[s].player.dx || p->dy != before[s].player.dy;
    if (pushed && (std::fabs(p->dx) > 5.001 || std::fabs(p->dy) > 5.001)) std::abort();
  }
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const vrl::TMonoSprite* o = vrl::GameObject(i);
    // A free slot may still hold numbers from its last object, so they are not judged.
    if (o->dead == vrl::kObjFree) continue;
    if (!Real(o->x) || !Real(o->y) || !Real(o->dx) || !Real(o->dy) || !Real(o->fangle)) std::abort();
  }
}

// Runs one message through a fresh world: set up, copy the players, dispatch, then compare. The
// copies must be taken after the set-up, or they would describe the previous delivery's world.
void Deliver(uint8_t role, const uint8_t* data, size_t size) {
  SetUpWorld(role);
  Kept before[vrl::kMaxPlayers];
  for (int s = 0; s < vrl::kMaxPlayers; ++s) before[s] = Keep(s);
  // The sender's address has to fit the role: a client hears from its server, a server from player
  // 2, who is registered under kFirst with the same port.
  vrl::BNET_VRL_ReceiveData(data, role == 2 ? kServer : kFirst, size, kPort);
  CheckWorld(before);
  if (role == 1) {
    // The server's own player and player 3 stay as they were.
    for (int s : {0, 2}) {
      // Slot 1 is skipped, since the sender may change its own player. A player who has vanished
      // fails just as a changed one does.
      const vrl::Tplayer* p = vrl::Player(s);
      if (p == nullptr || !SameStanding(*p, before[s].player)) std::abort();
    }
  }
  // The queue was emptied during set-up, so what it holds now was queued in this delivery. Each
  // entry must have from 1 to kMaxMessageBytes bytes.
  for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue())
    if (m.length == 0 || m.length > vrl::kMaxMessageBytes) std::abort();
  vrl::OutgoingQueue().clear();
}

template <class M>
std::vector<uint8_t> Encoded(const M& msg) {
  // The buffer has room for the longest message, but only the bytes the encoder reports are kept,
  // so no uninitialised tail reaches a seed.
  uint8_t buf[vrl::kMaxMessageBytes];
  const size_t n = vrl::EncodeMessage(msg, buf);
  return std::vector<uint8_t>(buf, buf + n);
}

}  // namespace

// Each seed is a single encoded message. Most name player 2, the sender in the server role, so
// that they get past a check of who may speak for whom.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  vrl::RenameMsg rename;
  rename.player = 2;
  rename.text.Assign("renamed");
  seeds.push_back(Encoded(vrl::PlayerVitalsMsg{.armor = 5, .ammo = 3, .player = 2, .health = 50, .frags = 4}));
  seeds.push_back(
      Encoded(vrl::DamageMsg{.weapon = 6, .cause = 0, .armor = 0, .victim = 2, .attacker = 1, .health = -5}));
  seeds.push_back(Encoded(vrl::RespawnRequestMsg{.player = 2}));
  seeds.push_back(Encoded(vrl::KnockbackMsg{.player = 1, .push_y = 40000, .push_x = 20000}));
  // Player 3 is the one lying dead, and column 3, row 4 is an open cell inside the border.
  seeds.push_back(Encoded(vrl::RespawnMsg{.column = 3, .row = 4, .player = 3}));
  seeds.push_back(Encoded(vrl::RewardMsg{.reward = 1, .player = 2}));
  seeds.push_back(Encoded(rename));
  seeds.push_back(Encoded(vrl::TeamChangeMsg{.team = 1, .player = 2}));
  seeds.push_back(
      Encoded(vrl::FireMsg{.weapon = 4, .ammo = 5, .player = 2, .aim = 10, .x = 200, .y = 95, .angle = 90}));
  seeds.push_back(
      Encoded(vrl::FireRailMsg{{.weapon = 3, .ammo = 5, .player = 2, .aim = 0, .x = 200, .y = 95, .angle = 270}}));
  seeds.push_back(Encoded(vrl::SpawnRocketMsg{.bfg = 1, .owner = 2, .object = 90, .angle = 90, .x = 100, .y = 100}));
  seeds.push_back(Encoded(
      vrl::SpawnGrenadeMsg{.life = 3, .owner = 2, .object = 91, .angle = 45, .x = 100, .y = 100, .dx = 1, .dy = -1}));
  seeds.push_back(Encoded(vrl::SpawnPlasmaMsg{.owner = 3, .object = 92, .angle = 10, .x = 100, .y = 100}));
  // Object 78 is the grenade placed by SetUpWorld, so this message finds something to destroy.
  seeds.push_back(Encoded(vrl::ObjDestroyMsg{.zero = {}, .object = 78, .x = 150, .y = 130}));
  seeds.push_back(Encoded(vrl::RailTrailMsg{
      .colour = 2, .start_x = 10, .shooter_x = 10, .shooter_y = 20, .start_y = 20, .end_x = 300, .end_y = 40}));
  seeds.push_back(Encoded(vrl::ShaftStreemMsg{.length = 20, .reserved = {}, .angle = 90, .owner = 2}));
  seeds.push_back(Encoded(vrl::GauntletMsg{.player = 2, .aim = -20}));
  seeds.push_back(Encoded(vrl::FlashOffMsg{.zero = {}, .player = 2}));
  seeds.push_back(Encoded(vrl::ShaftStartMsg{.ammo = 9, .player = 2}));
  seeds.push_back(Encoded(vrl::CeaseFireMsg{.player = 2}));
  seeds.push_back(Encoded(vrl::BulletImpactExMsg{.weapon = 2, .x = 100, .y = 100, .shooter = 2}));
  seeds.push_back(Encoded(vrl::BulletImpactMsg{.weapon = 1, .x = 1, .shooter_x = 2, .shooter_y = 3, .y = 4}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The services and addresses are installed once per process. The server address must equal
  // kServer and kPort, the sender Deliver names in the client role.
  static bool ready = false;
  if (!ready) {
    vrl::InstallNetServices();
    vrl::Net().ServerAddress = kServer;
    vrl::Net().ServerPort = kPort;
    vrl::Net().LocalAddressText = "10.0.0.1";
    ready = true;
  }
  // An empty input has no kind byte, and one above the limit is longer than a message may be.
  if (size < 1 || size > vrl::kMaxMessageBytes) return 0;
  Deliver(2, data, size);
  Deliver(1, data, size);
  return 0;
}
