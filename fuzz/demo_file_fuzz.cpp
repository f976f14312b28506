// Demo files as playback reads them: the container (unpacked under a cap;
// an input without the signature is taken as the stream itself), the map
// block through the demo map loader, then every record applied in
// file order on the loaded map while the objects it made move on. Nothing
// may crash or read past the data, no player may stand off the map and no
// object may be left at a position that is not a finite number.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/byte_io.h"
#include "fuzz/boxed_map.h"
#include "fuzz/fuzz_seeds.h"
#include "game/demo/demo_apply.h"
#include "game/demo/demo_container.h"
#include "game/demo/demo_recorder.h"
#include "game/demo/demo_state.h"
#include "game/demo/record_stream.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"

namespace {

constexpr size_t kStreamCap = 4u << 20;
constexpr int kMaxRecords = 4000;

void CheckWorld() {
  const auto& g = vrl::Grid();
  for (int s = 0; s < vrl::kMaxPlayers; ++s) {
    const vrl::Tplayer* p = vrl::Player(s);
    if (p == nullptr) continue;
    if (!std::isfinite(p->x) || !std::isfinite(p->y)) std::abort();
    if (p->x < 0 || p->y < 0 || p->x > g.bricks_x * 32.0 || p->y > g.bricks_y * 16.0) std::abort();
  }
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const vrl::TMonoSprite* o = vrl::GameObject(i);
    if (o->dead == vrl::kObjFree) continue;
    if (!std::isfinite(o->x) || !std::isfinite(o->y)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrl::ResetWorld();
  vrl::ResetDemoState();
  // A demo file (its signature first), or a bare stream, so that changes
  // to the map block and the records are not all lost in a broken bzip2
  // body.
  std::vector<uint8_t> stream;
  const bool packed =
      size >= vrl::kDemoSignatureSize && std::equal(vrl::kDemoSignature.begin(), vrl::kDemoSignature.end(), data);
  if (packed) {
    if (vrl::UnpackDemoFile(data, size, stream, kStreamCap) != vrl::DemoFileError::kNone) return 0;
    if (stream.size() > kStreamCap) std::abort();
  } else {
    stream.assign(data, data + std::min(size, kStreamCap));
  }
  vrl::ByteReader r(stream);
  if (!vrl::LoadDemoMap(r, "fuzz.vdm")) return 0;
  vrl::Match().DemoPlaying = 1;
  size_t pos = r.Pos();
  for (int n = 0; n < kMaxRecords; ++n) {
    vrl::RawRecord rec;
    if (vrl::NextRecord(stream, pos, rec) != vrl::RecordStep::kRecord) break;
    vrl::ApplyDemoRecord(rec.header.kind, rec.payload, rec.size);
    if (n % 64 == 63)
      for (int layer = 0; layer < 3; ++layer) vrl::ObjectSweep(layer);
    CheckWorld();
  }
  vrl::Match().DemoPlaying = 0;
  return 0;
}

namespace {

// A small boxed map with an item, as the recorder finds it; with
// `sections` also two locations and a palette picture, so the map block
// carries its "pal" and "loc" sections.
void SeedMap(bool sections) {
  vrl::ResetWorld();
  vrlfuzz::BuildBoxedMap(20, 15);
  auto& g = vrl::Grid();
  g.MapCells[5][12].code = vrl::BRICK_RED_ARMOR;
  g.MapCells[5][12].itemcell = 1;
  auto& info = vrl::MapInfo();
  info.MapTitle = "seed";
  if (!sections) return;
  const struct {
    int slot;
    uint8_t x, y;
    const char* name;
  } places[] = {{1, 3, 4, "hall"}, {7, 15, 10, "pit"}};
  for (const auto& p : places) {
    vrl::TMapLocation& l = info.MapLocations[p.slot];
    l.used = 1;
    l.x = p.x;
    l.y = p.y;
    l.name = p.name;
  }
  info.CustomPalette = 1;
  info.PaletteTransparent = 1;
  info.PaletteTransColor = 0xFF00FF;
  info.PaletteStream.assign(64, 0x20);
  info.PaletteStream[0] = 'B';
  info.PaletteStream[1] = 'M';
}

template <class R>
void Write(const R& rec) {
  uint8_t body[vrl::kMaxRecordPayload];
  if (const size_t n = vrl::EncodeRecordPayload(rec, body, sizeof body)) vrl::WriteRecord(R::kKind, body, n);
}

}  // namespace

// Recordings made with the recorder: two players on the seed map, one
// moving, shooting and killing the other, an item taken and back, a chat
// line, then the end; the third on a map with locations and a palette.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  for (int variant = 0; variant < 3; ++variant) {
    SeedMap(variant == 2);
    vrl::ResetDemoState();
    for (uint16_t id : {7, 9}) {
      vrl::Tplayer p;
      p.objname = "player";
      p.name = id == 7 ? "runner" : "target";
      p.x = 100 + 20 * id;
      p.y = 200;
      p.health = 100;
      p.dxid = id;
      vrl::RegisterPlayer(p);
    }
    vrl::StartDemoRecording("seed", "/nonexistent/seed.vdm");
    vrl::MatchFlow().GameFrames = 10;
    Write(vrl::PlayerStateRecord{
        .player = 7, .x = 150, .y = 200, .dx = 2, .dy = 0, .state = 0x0422, .angle = 64, .ammo = 9});
    vrl::FireRocketRecord rocket;
    rocket.object = 300;
    rocket.shooter = 7;
    rocket.angle = 64;
    rocket.x = 160;
    rocket.y = 190;
    Write(rocket);
    vrl::DamageRecord hit;
    hit.victim = 9;
    hit.attacker = 7;
    hit.weapon = 4;
    hit.health = static_cast<int16_t>(variant == 0 ? -10 : -60);
    Write(hit);
    Write(vrl::PickupRecord{.column = 5, .row = 12, .code = vrl::BRICK_RED_ARMOR});
    vrl::SayRecord say;
    say.player = 7;
    say.text = "gg";
    Write(say);
    Write(vrl::ItemRespawnRecord{vrl::PickupRecord{.column = 5, .row = 12, .code = vrl::BRICK_RED_ARMOR}});
    Write(vrl::PlayerLeftRecord{.player = 9});
    Write(vrl::GameEndRecord{.reason = 3});
    std::vector<uint8_t> file;
    if (vrl::PackDemoFile(vrl::Demo().DemoStream, file) == vrl::DemoFileError::kNone) seeds.push_back(file);
    seeds.push_back(vrl::Demo().DemoStream);
  }
  vrl::ResetDemoState();
  vrl::ResetWorld();
}
