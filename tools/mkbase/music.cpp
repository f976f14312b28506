// A short Standard MIDI File for the MIDI player: a driving bass line and
// a lead over four chords, eight bars, format 0.
#include <cstdint>
#include <vector>

#include "tools/mkbase/mkbase.h"

namespace mkbase {

namespace {

void VarLen(std::vector<uint8_t>& o, uint32_t v) {
  uint8_t buf[4];
  int n = 0;
  buf[n++] = v & 0x7F;
  while (v >>= 7) buf[n++] = static_cast<uint8_t>(0x80 | (v & 0x7F));
  while (n) o.push_back(buf[--n]);
}

struct Event {
  uint32_t tick;
  uint8_t status, a, b;
};

}  // namespace

std::vector<uint8_t> BuildMidi() {
  const int kQuarter = 96;
  std::vector<Event> ev;
  auto note = [&](uint32_t at, uint32_t len, uint8_t ch, uint8_t key, uint8_t vel) {
    ev.push_back({at, static_cast<uint8_t>(0x90 | ch), key, vel});
    ev.push_back({at + len, static_cast<uint8_t>(0x80 | ch), key, 0});
  };
  ev.push_back({0, 0xC0, 38, 0});  // channel 0: synth bass
  ev.push_back({0, 0xC1, 81, 0});  // channel 1: saw lead
  const uint8_t roots[4] = {45, 41, 43, 40};  // A F G E
  const uint8_t lead[8][4] = {{69, 72, 76, 74}, {72, 69, 65, 67}, {67, 71, 74, 72}, {71, 68, 64, 68},
                              {76, 74, 72, 69}, {72, 74, 72, 65}, {74, 72, 71, 67}, {71, 72, 71, 68}};
  for (int bar = 0; bar < 8; ++bar) {
    const uint32_t base = static_cast<uint32_t>(bar) * 4 * kQuarter;
    const uint8_t root = roots[bar % 4];
    for (int e = 0; e < 8; ++e)
      note(base + e * kQuarter / 2, kQuarter / 2 - 8, 0, static_cast<uint8_t>(root + (e % 4 == 3 ? 12 : 0)), 100);
    for (int q = 0; q < 4; ++q) note(base + q * kQuarter, kQuarter - 12, 1, lead[bar][q], 84);
  }
  // Stable order: by tick, note-offs before note-ons at the same tick.
  for (size_t i = 1; i < ev.size(); ++i)
    for (size_t j = i; j > 0; --j) {
      const Event& x = ev[j - 1];
      const Event& y = ev[j];
      bool swap = x.tick > y.tick || (x.tick == y.tick && (x.status & 0xF0) == 0x90 && (y.status & 0xF0) == 0x80);
      if (!swap) break;
      std::swap(ev[j - 1], ev[j]);
    }
  std::vector<uint8_t> track;
  // Tempo 140 beats a minute.
  track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03});
  const uint32_t us = 60000000 / 140;
  track.insert(track.end(), {static_cast<uint8_t>(us >> 16), static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)});
  uint32_t now = 0;
  for (const Event& e : ev) {
    VarLen(track, e.tick - now);
    now = e.tick;
    track.push_back(e.status);
    track.push_back(e.a);
    if ((e.status & 0xF0) != 0xC0) track.push_back(e.b);
  }
  track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
  std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, kQuarter};
  out.insert(out.end(), {'M', 'T', 'r', 'k'});
  const uint32_t n = static_cast<uint32_t>(track.size());
  out.insert(out.end(), {static_cast<uint8_t>(n >> 24), static_cast<uint8_t>(n >> 16), static_cast<uint8_t>(n >> 8),
                         static_cast<uint8_t>(n)});
  out.insert(out.end(), track.begin(), track.end());
  return out;
}

}  // namespace mkbase
