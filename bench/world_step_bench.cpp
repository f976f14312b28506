// World ticks per second of a full match: eight players (two local, six
// bots pressing random keys) on a large map, each tick the player control
// of every slot and the three object sweeps, headless.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/world/game_objects.h"
#include "game/world/game_vars.h"
#include "game/world/map_grid.h"
#include "game/world/map_loading.h"
#include "game/world/match_start.h"
#include "game/world/match_state.h"
#include "game/world/player_io.h"
#include "game/world/player_think.h"
#include "game/world/players.h"
#include "game/world/spawning.h"
#include "game/world/world_services.h"

namespace {

// A large map: walls all round, staggered platforms, a pool, respawn points
// on the floor and on the platforms.
std::vector<uint8_t> LargeMap(int w, int h) {
  vrl::MapData m;
  // The header stores each side in one byte, so width and height must stay at 255 or less; the 200
  // by 100 used here fits.
  m.header.width = static_cast<uint8_t>(w);
  m.header.height = static_cast<uint8_t>(h);
  m.header.title = "bench";
  m.grid.assign(static_cast<size_t>(w) * h, 0);
  auto set = [&](int x, int y, uint8_t c) { m.grid[static_cast<size_t>(y) * w + x] = c; };
  for (int x = 0; x < w; ++x) set(x, 0, 54), set(x, h - 1, 54);
  for (int y = 0; y < h; ++y) set(0, y, 54), set(w - 1, y, 54);
  // Platforms are eight cells wide and repeat every 14, which leaves gaps of six. Odd rows are
  // shifted by six: y = 8 starts at x = 9, y = 16 at x = 3.
  for (int y = 8; y < h - 4; y += 8)
    for (int x = 3 + (y / 8 % 2) * 6; x + 8 < w - 1; x += 14)
      for (int i = 0; i < 8; ++i) set(x + i, y, 57);
  for (int x = w / 2 - 6; x < w / 2 + 6; ++x)
    for (int y = h - 5; y < h - 1; ++y) set(x, y, vrl::BRICK_WATER);
  // Written after the pool, so a respawn point replaces water where they meet: with a width of 200
  // that is x = 94 and 103 on row 98.
  for (int x = 4; x < w - 4; x += 9) set(x, h - 2, vrl::BRICK_RESPAWN);
  for (int y = 7; y < h - 4; y += 8) set(4 + (y / 8 % 2) * 6 + 2, y, vrl::BRICK_RESPAWN);
  std::vector<uint8_t> bytes;
  vrl::WriteMapFile(m, bytes);
  return bytes;
}

void SetUpMatch() {
  vrl::ResetPlayers();
  vrl::ResetGameObjects();
  vrl::ResetMatchState();
  vrl::ResetMatchFlow();
  vrl::ResetPlayerIo();
  vrl::ResetSpawns();
  vrl::ResetWorldServices();
  // A fixed seed gives the bots the same sequence of random keys on each run, so results can be
  // compared.
  vrl::SetRandomSeed(7);
  const auto bytes = LargeMap(200, 100);
  vrl::LoadMapFromBytes(bytes.data(), bytes.size(), "bench.mapa");
  vrl::StartGame();
  for (int i = 0; i < 6; ++i) {
    vrl::Tplayer t;
    t.objname = "player";
    t.control = 2;
    t.keyset = 255;
    t.health = 125;
    t.dxid = static_cast<uint16_t>(1000 + i);
    // The returned slot is dereferenced straight away, so all six registrations have to succeed.
    const int slot = vrl::RegisterPlayer(t);
    vrl::ResetPlayerForSpawn(*vrl::Player(slot));
    vrl::RespawnPlayer(*vrl::Player(slot), false);
  }
  vrl::Match().warmupleft = 0;
}

// Set-up runs once, outside the timed loop, and the same match goes on from one iteration to the
// next.
void BM_WorldStepEightPlayers(benchmark::State& state) {
  SetUpMatch();
  // Static because PlayerInput() keeps a pointer to it after this function returns.
  static int32_t keys[vrl::kActionSlotCount] = {39, 37, 38, 40};
  vrl::PlayerInput().action_keys = keys;
  int64_t tick = 0;
  for (auto _ : state) {
    // The mask 0x1B clears the bit of value 4, so a draw of 31 becomes 27.
    for (int s = 2; s < vrl::kMaxPlayers; ++s)
      if (vrl::Tplayer* p = vrl::Player(s)) p->keys = static_cast<uint16_t>(vrl::Random(32) & 0x1B);
    // Keys 39 and 37 take turns for 60 ticks each: 37 is down for ticks 0 to 59, 39 for 60 to 119.
    vrl::PlayerInput().keys[39] = (tick / 60) % 2;
    vrl::PlayerInput().keys[37] = (tick / 60 + 1) % 2;
    vrl::PlayerInput().keys[38] = tick % 23 == 0;
    // Game time moves by a fixed 20 per tick, however long the tick really took.
    vrl::ControlFrame().FrameTime += 20;
    vrl::PlayerThinkAll();
    for (int layer = 0; layer < 3; ++layer) vrl::ObjectSweep(layer);
    ++tick;
  }
  state.counters["ticks_per_second"] = benchmark::Counter(static_cast<double>(tick), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WorldStepEightPlayers);

}  // namespace
