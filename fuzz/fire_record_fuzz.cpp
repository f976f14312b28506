// Fire records read during demo playback: the first byte picks the record
// kind (and the demo version), the rest is the record body. The routine of
// that kind runs on a small map and the objects it made fly for a while;
// nothing may crash, read past the record or leave a broken position.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/byte_io.h"
#include "fuzz/fuzz_seeds.h"
#include "game/world/combat.h"
#include "game/world/game_objects.h"
#include "game/world/map_grid.h"
#include "game/world/match_state.h"
#include "game/world/players.h"
#include "game/world/weapons.h"

namespace {

constexpr uint8_t kKinds[] = {1, 6, 7, 8, 9, 10, 11, 12, 36, 40, 75};

void BuildMap() {
  auto& g = vrl::Grid();
  g.bricks_x = 20;
  g.bricks_y = 15;
  for (int x = 0; x < 20; ++x)
    for (int y = 0; y < 15; ++y) {
      auto& c = g.MapCells[x][y];
      c = vrl::TMapCell{};
      const bool border = x == 0 || y == 0 || x == 19 || y == 14;
      c.code = border ? 54 : 0;
      c.solid = border ? 1 : 0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vrl::ResetPlayers();
  vrl::ResetGameObjects();
  vrl::ResetMatchState();
  BuildMap();
  vrl::Tplayer p;
  p.name = "p";
  p.x = 300;
  p.y = 100;
  p.health = 100;
  p.dxid = 9;
  p.weapon = 5;
  p.ammo[5] = 10;
  const int slot = vrl::RegisterPlayer(p);
  vrl::Tplayer& pl = *vrl::Player(slot);
  const uint8_t kind = kKinds[data[0] % sizeof kKinds];
  vrl::MapInfo().DemoVersion = static_cast<uint8_t>(1 + (data[0] >> 4) % 7);
  auto& rec = vrl::PlaybackRecord();
  rec.kind = kind;
  rec.size = size - 1;  // may claim more than the buffer: the reader caps it
  std::memset(rec.body, 0, sizeof rec.body);
  std::memcpy(rec.body, data + 1, std::min(size - 1, sizeof rec.body));
  vrl::Match().DemoPlaying = 1;
  switch (kind) {
    case 1:
      vrl::FireRocket(pl, 0, 0, 0);
      break;
    case 6:
      vrl::FireBfg(pl, 0, 0, 0);
      break;
    case 7:
    case 40:
      vrl::FirePlasma(pl, 0, 0, 0);
      break;
    case 8:
    case 36:
      vrl::FireGrenade(pl, 0, 0, 0);
      break;
    case 9:
      vrl::FireRail(pl, 0, 0, 0, 0);
      break;
    case 10:
      vrl::ShaftBeam(pl);
      break;
    case 11:
      vrl::FireShotgun(pl, 0, 0, 0);
      break;
    case 12:
      vrl::FireMachinegun(pl, 0, 0, 0);
      break;
    default:
      vrl::FireShaft(pl, 0);
      break;
  }
  // Once a frame steps no object, nothing is left that could move or make
  // another: the remaining frames would only scan an empty pool.
  for (int frame = 0; frame < 40; ++frame) {
    int stepped = 0;
    for (int layer = 0; layer < 3; ++layer) stepped += vrl::ObjectSweep(layer);
    if (stepped == 0) break;
  }
  vrl::Match().DemoPlaying = 0;
  return 0;
}

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  {  // a rocket record: id, player, angle, x, y
    vrl::ByteWriter w;
    w.U8(0);
    w.U16(100);
    w.U16(9);
    w.F32(45);
    w.F32(300);
    w.F32(95);
    w.Zeros(4);
    seeds.push_back(w.Take());
  }
  {  // a rail record: id, x, y, 4 bytes, player, end x, end y, angle, colour
    vrl::ByteWriter w;
    w.U8(4);
    w.U16(0);
    w.I16(300);
    w.I16(95);
    w.Zeros(4);
    w.U16(9);
    w.F32(600);
    w.F32(95);
    w.F32(90);
    w.U8(8);
    seeds.push_back(w.Take());
  }
  {  // a newer grenade record (demo version 3)
    vrl::ByteWriter w;
    w.U8(8 | (2 << 4));
    w.U16(101);
    w.U16(9);
    w.F32(300);
    w.F32(95);
    w.Zeros(8);
    w.F32(2);
    w.F32(-3);
    w.F32(80);
    w.U8(2);
    seeds.push_back(w.Take());
  }
}
