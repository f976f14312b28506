// Reads the frames that the game program captured (cl_avimode 1: 24-bit
// BMP files numbered 0000.bmp upward in the base directory) for the
// whole-program tests.
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "run_program.h"

namespace vrltest {

struct Frame24 {
  int w = 0, h = 0;
  std::vector<uint32_t> px;  // top-down rows, 0xRRGGBB
  uint32_t At(int x, int y) const {
    return px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
  }
};

// Decodes a bottom-up 24-bit BMP; false for anything else.
inline bool LoadBmp24(const std::string& path, Frame24& f) {
  const std::string d = ReadFile(path);
  vrl::ByteReader r(reinterpret_cast<const uint8_t*>(d.data()), d.size());
  if (r.U8() != 'B' || r.U8() != 'M') return false;
  r.U32();
  r.U32();
  const uint32_t off = r.U32();
  r.U32();
  const int32_t w = r.I32(), h = r.I32();
  r.U16();
  const uint16_t bits = r.U16();
  if (!r.Ok() || w <= 0 || h <= 0 || w > 4096 || h > 4096 || bits != 24) return false;
  const size_t row = (static_cast<size_t>(w) * 3 + 3) & ~size_t{3};
  if (off + row * static_cast<size_t>(h) > d.size()) return false;
  f.w = w;
  f.h = h;
  f.px.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  const auto* base = reinterpret_cast<const uint8_t*>(d.data()) + off;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = base + static_cast<size_t>(h - 1 - y) * row;
    for (int x = 0; x < w; ++x, src += 3)
      f.px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)] =
          static_cast<uint32_t>(src[0] | (src[1] << 8) | (src[2] << 16));
  }
  return true;
}

// A rectangle of a frame; both bounds inside.
struct Rect {
  int x1, y1, x2, y2;
};

// Share of pixels of the rectangle that two frames have alike; -1 when
// either frame is missing.
inline double Alike(const Frame24& a, const Frame24& b, Rect r) {
  if (a.w == 0 || b.w == 0) return -1;
  int same = 0, n = 0;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x, ++n) same += a.At(x, y) == b.At(x, y) ? 1 : 0;
  return static_cast<double>(same) / n;
}

// The frames VRL_SHOT_TICKS saved in `home` (shot<tick>.bmp), by tick;
// with `remove`, the files are deleted once read.
inline std::map<int, Frame24> ReadShots(const std::string& home, bool remove = false) {
  std::map<int, Frame24> frames;
  for (const auto& e : std::filesystem::directory_iterator(home)) {
    const std::string stem = e.path().stem().string();
    if (e.path().extension() != ".bmp" || stem.rfind("shot", 0) != 0) continue;
    Frame24 f;
    if (LoadBmp24(e.path().string(), f)) frames[std::stoi(stem.substr(4))] = f;
    if (remove) std::filesystem::remove(e.path());
  }
  return frames;
}

// The frames cl_avidemo saved in `home` (NNNN.bmp) from number `first` on,
// up to the first number missing; with `remove`, the files are deleted once
// read.
inline std::vector<Frame24> NumberedCaptures(const std::string& home, int first, bool remove = false) {
  std::vector<Frame24> frames;
  for (int n = first;; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "/%04d.bmp", n);
    Frame24 f;
    if (!LoadBmp24(home + name, f)) break;
    frames.push_back(f);
    if (remove) std::filesystem::remove(home + name);
  }
  return frames;
}

// The path of the highest-numbered capture in a folder ("" when none).
inline std::string LastCapture(const std::string& folder) {
  std::string best;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (e.path().extension() == ".bmp" && name > std::filesystem::path(best).filename().string())
      best = e.path().string();
  }
  return best;
}

}  // namespace vrltest
