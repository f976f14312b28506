// Weapon records of a playing demo, decoded with the protocol and applied:
// the first byte picks the record kind (and the demo version), the rest is
// the payload. A player bearing the id the record names stands on a small
// map; playback decodes the payload (a refused one changes nothing) and
// applies it, and the objects it made fly for a while. Nothing may crash or
// read past the payload, a refused record may make nothing, and no object
// may be left at a position that is not a finite number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "common/byte_io.h"
#include "fuzz/boxed_map.h"
#include "fuzz/fuzz_seeds.h"
#include "game/demo/demo_apply.h"
#include "game/protocol/protocol.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"

namespace {

constexpr uint8_t kKinds[] = {
    vrl::DDEMO_FIREROCKET,  vrl::DDEMO_FIREBFG,    vrl::DDEMO_FIREPLASMAOLD, vrl::DDEMO_FIREGRENADEOLD,
    vrl::DDEMO_FIRERAIL,    vrl::DDEMO_FIRESHAFT,  vrl::DDEMO_FIRESHOTGUN,   vrl::DDEMO_FIREMACHINEGUN,
    vrl::DDEMO_FIREGRENADE, vrl::DDEMO_FIREPLASMA, vrl::DDEMO_SHAFTSTART,    vrl::DDEMO_MUZZLEFLASH,
    vrl::DDEMO_NOAMMO,
};
constexpr size_t kKindCount = sizeof kKinds;

// The player id a weapon record names, when its struct reads the payload.
uint16_t NamedPlayer(uint8_t kind, const uint8_t* payload, size_t size) {
  uint16_t id = 9;
  vrl::VisitRecordKind(kind, [&](auto tag) {
    using R = typename decltype(tag)::type;
    if constexpr (vrl::FixedLayout<R>) {
      R rec;
      if (!vrl::DecodeRecord(payload, size, rec)) return;
      if constexpr (requires { rec.shooter; }) id = rec.shooter;
      else if constexpr (requires { rec.player; }) id = rec.player;
    }
  });
  return id;
}

// The record decoded as the demo's playback decodes it and applied through
// the weapons' overload; false when it is refused.
bool PlayWeaponRecord(uint8_t kind, const uint8_t* payload, size_t size) {
  bool applied = false;
  vrl::VisitRecordKind(kind, [&](auto tag) {
    using R = typename decltype(tag)::type;
    if constexpr (requires(const R& r) { vrl::ApplyRecord(r); }) {
      R rec;
      if (!vrl::DecodeRecord(payload, size, rec)) return;
      if constexpr (std::is_same_v<decltype(vrl::ApplyRecord(rec)), bool>) {
        applied = vrl::ApplyRecord(rec);
      } else {
        vrl::ApplyRecord(rec);
        applied = true;
      }
    }
  });
  return applied;
}

int LiveObjects() {
  int n = 0;
  for (int i = 0; i < vrl::kMaxObjects; ++i) n += vrl::GameObject(i)->dead != vrl::kObjFree;
  return n;
}

void CheckPositions() {
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const vrl::TMonoSprite* o = vrl::GameObject(i);
    if (o->dead == vrl::kObjFree) continue;
    if (!std::isfinite(o->x) || !std::isfinite(o->y) || !std::isfinite(o->fangle)) std::abort();
  }
}

// A seed: the first byte picking the kind (and the version's bits), then
// the record's own bytes.
template <class R>
std::vector<uint8_t> Seed(uint8_t version, const R& rec) {
  size_t index = 0;
  while (kKinds[index] != R::kKind) ++index;
  // The lowest byte with this kind whose version bits give the version.
  for (unsigned first = 0; first < 256; ++first) {
    if (first % kKindCount != index || 1 + (first >> 4) % 7 != version) continue;
    vrl::ByteWriter w;
    w.U8(static_cast<uint8_t>(first));
    rec.Write(w);
    return w.Take();
  }
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vrl::ResetPlayers();
  vrl::ResetGameObjects();
  vrl::ResetMatchState();
  vrlfuzz::BuildBoxedMap(20, 15);
  const uint8_t kind = kKinds[data[0] % kKindCount];
  const uint8_t* payload = data + 1;
  const size_t n = size - 1;
  vrl::Tplayer p;
  p.name = "p";
  p.x = 300;
  p.y = 100;
  p.health = 100;
  p.dxid = NamedPlayer(kind, payload, n);
  p.weapon = 5;
  p.ammo[5] = 10;
  vrl::RegisterPlayer(p);
  vrl::MapInfo().DemoVersion = static_cast<uint8_t>(1 + (data[0] >> 4) % 7);
  vrl::Match().DemoPlaying = 1;
  const bool applied = PlayWeaponRecord(kind, payload, n);
  if (!applied && LiveObjects() != 0) std::abort();
  CheckPositions();
  // Once a frame steps no object, nothing is left that could move or make
  // another: the remaining frames would only scan an empty pool.
  for (int frame = 0; frame < 40; ++frame) {
    int stepped = 0;
    for (int layer = 0; layer < 3; ++layer) stepped += vrl::ObjectSweep(layer);
    if (stepped == 0) break;
  }
  CheckPositions();
  vrl::Match().DemoPlaying = 0;
  return 0;
}

// One seed per weapon record, fired by player 9 from (300, 95).
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  vrl::FireRocketRecord rocket;
  rocket.object = 100;
  rocket.shooter = 9;
  rocket.angle = 45;
  rocket.x = 300;
  rocket.y = 95;
  seeds.push_back(Seed(3, rocket));
  vrl::FireBfgRecord bfg;
  static_cast<vrl::FireRocketRecord&>(bfg) = rocket;
  bfg.angle = -135;
  seeds.push_back(Seed(3, bfg));
  vrl::FirePlasmaRecord plasma;
  static_cast<vrl::FireRocketRecord&>(plasma) = rocket;
  seeds.push_back(Seed(7, plasma));
  vrl::FirePlasmaOldRecord plasma_old;
  plasma_old.object = 101;
  plasma_old.x = 300;
  plasma_old.y = 95;
  plasma_old.shooter = 9;
  plasma_old.angle = 270;
  seeds.push_back(Seed(3, plasma_old));
  vrl::FireGrenadeOldRecord grenade_old;
  grenade_old.object = 102;
  grenade_old.x = 300;
  grenade_old.y = 95;
  grenade_old.shooter = 9;
  grenade_old.dx = 3;
  grenade_old.dy = -2;
  grenade_old.angle = 80;
  grenade_old.life = 2;
  seeds.push_back(Seed(1, grenade_old));
  vrl::FireGrenadeRecord grenade;
  grenade.object = 103;
  grenade.shooter = 9;
  grenade.x = 300;
  grenade.y = 95;
  grenade.dx = 2;
  grenade.dy = -3;
  grenade.angle = 80;
  grenade.life = 2;
  seeds.push_back(Seed(3, grenade));
  vrl::FireRailRecord rail;
  rail.start_x = 300;
  rail.start_y = 95;
  rail.shooter = 9;
  rail.end_x = 600;
  rail.end_y = 95;
  rail.angle = 90;
  rail.colour = 8;
  seeds.push_back(Seed(3, rail));
  vrl::FireShaftRecord shaft;
  shaft.shooter = 9;
  shaft.angle = 90;
  shaft.length = 96;
  seeds.push_back(Seed(4, shaft));
  vrl::FireShotgunRecord shotgun;
  shotgun.x = 400;
  shotgun.y = 95;
  shotgun.shooter = 9;
  seeds.push_back(Seed(3, shotgun));
  vrl::FireMachinegunRecord machinegun;
  static_cast<vrl::FireShotgunRecord&>(machinegun) = shotgun;
  seeds.push_back(Seed(3, machinegun));
  vrl::ShaftStartRecord shaft_start;
  shaft_start.ammo = 50;
  shaft_start.player = 9;
  seeds.push_back(Seed(3, shaft_start));
  vrl::MuzzleFlashRecord flash;
  flash.player = 9;
  flash.on = 1;
  seeds.push_back(Seed(3, flash));
  vrl::NoAmmoRecord click;
  click.x = 300;
  click.y = 100;
  seeds.push_back(Seed(3, click));
}
