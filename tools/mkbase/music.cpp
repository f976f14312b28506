// Music: a short Standard MIDI File for the MIDI player (a driving bass
// line and a lead over four chords, eight bars, format 0), and MP3 tracks
// for the play list: loops of bass, chords, arpeggio and drums synthesised
// here and encoded by the lame program.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "common/file_paths.h"
#include "tools/mkbase/canvas.h"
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
  ev.push_back({0, 0xC0, 38, 0});             // channel 0: synth bass
  ev.push_back({0, 0xC1, 81, 0});             // channel 1: saw lead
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

namespace {

constexpr int kMusicRate = 44100;
constexpr float kPi2 = 6.2831853f;

using Track = std::vector<float>;

float NoteHz(int key) { return 440.0f * std::pow(2.0f, (key - 69) / 12.0f); }

// Adds `len` seconds of one note at `at` seconds: wave 0 saw, 1 square,
// 2 triangle; a short attack, then decay toward `sustain`, then release;
// a one-pole low-pass with coefficient `cut` softens the edges.
void AddNote(Track& t, float at, float len, int key, int wave, float gain, float cut, float sustain) {
  const float hz = NoteHz(key);
  const size_t start = static_cast<size_t>(at * kMusicRate);
  const size_t n = static_cast<size_t>((len + 0.05f) * kMusicRate);
  float ph = 0, y = 0;
  for (size_t i = 0; i < n && start + i < t.size(); ++i) {
    const float s = static_cast<float>(i) / kMusicRate;
    ph += hz / kMusicRate;
    ph -= std::floor(ph);
    float v = wave == 0 ? 2 * ph - 1 : wave == 1 ? (ph < 0.5f ? 1.0f : -1.0f) : 4 * std::fabs(ph - 0.5f) - 1;
    y += cut * (v - y);
    float env = std::min(1.0f, s / 0.008f) * (sustain + (1 - sustain) * std::exp(-6 * s));
    if (s > len) env *= std::max(0.0f, 1 - (s - len) / 0.05f);
    t[start + i] += y * env * gain;
  }
}

// Drum hits, rendered once and mixed in at every step that plays them.
Track Kick() {
  Track b(static_cast<size_t>(0.3f * kMusicRate));
  float ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const float s = static_cast<float>(i) / kMusicRate;
    ph += (45 + 110 * std::exp(-s * 30)) / kMusicRate;
    b[i] = std::sin(ph * kPi2) * std::exp(-s * 11);
  }
  return b;
}

Track NoiseHit(float sec, float decay, float tone_hz, float tone_gain, bool bright, uint32_t seed) {
  Track b(static_cast<size_t>(sec * kMusicRate));
  Rng r(seed);
  float low = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const float s = static_cast<float>(i) / kMusicRate;
    const float w = r.Unit() * 2 - 1;
    low += 0.25f * (w - low);
    const float noise = bright ? w - low : low;
    b[i] = (noise + tone_gain * std::sin(s * tone_hz * kPi2)) * std::exp(-s * decay);
  }
  return b;
}

void Hit(Track& t, const Track& hit, float at, float gain) {
  const size_t start = static_cast<size_t>(at * kMusicRate);
  for (size_t i = 0; i < hit.size() && start + i < t.size(); ++i) t[start + i] += hit[i] * gain;
}

// One loop: tempo, four bars of chords repeated, and the patterns of a bar
// on sixteenth steps ('x' hit, '.' rest).
struct Song {
  const char* file;
  int bpm;
  int bars;
  int roots[4];   // chord roots (MIDI keys of the bass octave)
  bool minor[4];  // chord quality
  const char* kick;
  const char* snare;
  const char* hat;
  const char* bass;  // digits: 0 root, 1 fifth, 2 octave
  int arp_wave;
};

const Song kSongs[] = {
    {"vorlane1.mp3",
     128,
     12,
     {45, 41, 36, 43},
     {true, false, false, false},
     "x.....x.x.......",
     "....x.......x...",
     "..x...x...x...xx",
     "0.20.20.0.20.21.",
     1},
    {"vorlane2.mp3",
     112,
     10,
     {40, 36, 43, 38},
     {true, false, false, false},
     "x..x..x...x.....",
     "....x.......x..x",
     "x.x.x.x.x.x.x.x.",
     "0..0..1.0..0.2.1",
     2},
};

Track RenderSong(const Song& song) {
  const float step = 60.0f / song.bpm / 4;
  const int steps = song.bars * 16;
  Track t(static_cast<size_t>((steps * step + 0.4f) * kMusicRate), 0.0f);
  const Track kick = Kick(), snare = NoiseHit(0.2f, 18, 185, 0.5f, false, 7), hat = NoiseHit(0.06f, 60, 0, 0, true, 11);
  for (int i = 0; i < steps; ++i) {
    const float at = i * step;
    const int bar = i / 16, s = i % 16;
    const int chord = bar % 4;
    const int root = song.roots[chord];
    const int third = song.minor[chord] ? 3 : 4;
    const bool intro = bar == 0;
    if (song.kick[s] == 'x') Hit(t, kick, at, 0.9f);
    if (!intro && song.snare[s] == 'x') Hit(t, snare, at, 0.45f);
    if (song.hat[s] == 'x') Hit(t, hat, at, s % 4 == 2 ? 0.25f : 0.15f);
    if (song.bass[s] != '.') {
      const int off[3] = {0, 7, 12};
      AddNote(t, at, step * 0.8f, root + off[song.bass[s] - '0'], 0, 0.32f, 0.12f, 0.5f);
    }
    if (s == 0)  // the chord of the bar, held, low-passed
      for (int k : {12, 12 + third, 19}) AddNote(t, at, step * 15, root + k, 0, 0.07f, 0.05f, 0.6f);
    if (!intro && s % 2 == 0) {  // arpeggio two octaves up
      const int up[4] = {0, third, 7, 12};
      AddNote(t, at, step * 1.5f, root + 24 + up[(s / 2) % 4], song.arp_wave, 0.08f, 0.3f, 0.1f);
    }
  }
  float peak = 0;
  for (float v : t) peak = std::max(peak, std::fabs(v));
  if (peak > 0)
    for (float& v : t) v *= 0.85f / peak;
  return t;
}

}  // namespace

std::vector<NamedFile> BuildMp3Tracks() {
  std::vector<NamedFile> out;
  for (const Song& song : kSongs) {
    const std::string wav = TempFilePath("mkbase-music");
    const std::string mp3 = TempFilePath("mkbase-mp3");
    std::string bytes;
    const std::vector<uint8_t> pcm = Wav16(RenderSong(song), kMusicRate);
    // Constant bit rate, mono, no replay-gain analysis and no info tag:
    // the same samples give the same bytes every build.
    bool ok = !wav.empty() && !mp3.empty() &&
              vrl::WriteWholeFile(wav, std::string_view(reinterpret_cast<const char*>(pcm.data()), pcm.size())) &&
              RunProgram({"lame", "--quiet", "-b", "96", "-m", "m", "--noreplaygain", "-t", wav, mp3}) &&
              vrl::ReadWholeFile(mp3, bytes, 16u << 20) && !bytes.empty();
    if (!wav.empty()) unlink(wav.c_str());
    if (!mp3.empty()) unlink(mp3.c_str());
    if (!ok) {
      std::fprintf(stderr, "mkbase: note: no MP3 encoder (lame) available; music/mp3list.dat stays empty\n");
      return {};
    }
    out.push_back({song.file, std::vector<uint8_t>(bytes.begin(), bytes.end())});
  }
  return out;
}

}  // namespace mkbase
