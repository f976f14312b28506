// Prints a hash of everything a busy match's frames leave behind, so a
// change meant to make the frame faster can be shown to leave its results
// alone: run it before and after, the lines must be equal.
//
//   state_hash [null|soft|window] [FRAMES] [POOL_PERCENT]
//
// Every 100 frames it prints the frame number and one 64-bit hash of the
// random seed, every player record, the whole object pool, the map cells,
// the counts of the effect engines, what the back end was asked to draw
// and, on the soft back end, every pixel of the surface. In a window (a
// display is needed) every frame's finished picture is read back and goes
// into the hash, so the lines show that the pictures of all frames stayed
// the same.
#include <SDL2/SDL.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/frame_setup.h"
#include "common/game_math.h"
#include "game/frame/particles.h"
#include "game/world/map/map_grid.h"

namespace {

struct Fnv {
  uint64_t h = 14695981039346656037ull;
  void Bytes(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  template <typename T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }
};

uint64_t StateHash(Fnv& f) {
  f.Value(vrl::GetRandomSeed());
  for (int s = 0; s < vrl::kMaxPlayers; ++s)
    if (const vrl::Tplayer* p = vrl::Player(s)) f.Bytes(p, sizeof *p);
  f.Bytes(vrl::GameObject(0), sizeof(vrl::TMonoSprite) * vrl::kMaxObjects);
  f.Value(vrl::Grid().MapCells);
  f.Value(vrl::PartEngine().Count());
  f.Value(vrl::ElementEngine().Count());
  f.Value(vrl::ParticleEngine().Count());
  auto& g = vrl::Frame().PowerGraph;
  const auto& c = g.Counts();
  f.Value(c.textured);
  f.Value(c.fills);
  f.Value(c.lines);
  if (const SDL_Surface* s = g.Surface())
    for (int y = 0; y < s->h; ++y) f.Bytes(static_cast<const char*>(s->pixels) + y * s->pitch, s->w * 4u);
  return f.h;
}

// The finished picture of the frame just drawn in the window.
void PictureHash(Fnv& f) {
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  if (vrl::Frame().PowerGraph.ReadFrame(rgb, w, h)) f.Bytes(rgb.data(), rgb.size());
}

}  // namespace

int main(int argc, char** argv) {
  const bool soft = argc > 1 && std::strcmp(argv[1], "soft") == 0;
  const bool window = argc > 1 && std::strcmp(argv[1], "window") == 0;
  const long frames = argc > 2 ? std::atol(argv[2]) : 3000;
  const long pool = argc > 3 ? std::atol(argv[3]) : 100;
  vrlbench::BusyMatch match;
  const vrl::VideoBackend backend = window ? vrl::VideoBackend::Window
                                    : soft ? vrl::VideoBackend::Soft
                                           : vrl::VideoBackend::Null;
  if (!vrlbench::PrepareFrameLoop(backend, 640, 480, false, &match)) {
    std::fprintf(stderr, "state_hash: no window (set DISPLAY) or base data not found (set VRL_HOME)\n");
    return 1;
  }
  Fnv pictures;
  for (long tick = 0; tick < frames; ++tick) {
    vrlbench::SteerMatch(match, tick, pool);
    if (window) vrl::Frame().PowerGraph.ArmCapture();
    vrlbench::RunFrame();
    if (window) PictureHash(pictures);
    if ((tick + 1) % 100 == 0) {
      Fnv f = pictures;
      std::printf("%ld %016" PRIx64 "\n", tick + 1, StateHash(f));
    }
  }
  vrlbench::FinishFrameLoop();
  return 0;
}
