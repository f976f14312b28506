// Sound samples, synthesised at 22050 Hz mono and stored in the mixer's
// format (MixerWav: 16-bit stereo at its rate). Effects are shaped tones
// and filtered noise. Announcer lines are spoken by espeak-ng (a fixed
// voice, speed and pitch, so the output is the same every build); without
// it they fall back to formant-filtered buzz syllables, one per syllable of
// the phrase.
#include "game/protocol/sounds.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "tools/mkbase/canvas.h"
#include "tools/mkbase/mkbase.h"

namespace mkbase {

namespace {

// Everything here is synthesised at this rate, Speak accepts speech at no other, and it is the
// rate handed to MixerWav. Samples are used as they come, so a mismatch would shift pitch and
// length.
constexpr int kRate = 22050;
constexpr float kTau = 6.2831853f;

using Buf = std::vector<float>;

// Adds b into a starting at t seconds.
void MixIn(Buf& a, const Buf& b, float t, float gain = 1) {
  // The offset is cut to a whole sample: 0.05 s gives 1102.
  size_t off = static_cast<size_t>(t * kRate);
  // The buffer grows when b runs past its end and never shrinks. New samples start at zero, so an
  // empty buffer can serve as the starting point, as Voice and Chord use it.
  if (a.size() < off + b.size()) a.resize(off + b.size(), 0.0f);
  for (size_t i = 0; i < b.size(); ++i) a[off + i] += b[i] * gain;
}

// Tone sweeping f0 -> f1, wave 0 sine, 1 square, 2 saw, 3 triangle, with an
// attack / exponential decay envelope.
Buf Tone(float f0, float f1, float sec, int wave, float decay = 4, float attack = 0.005f) {
  Buf b(static_cast<size_t>(sec * kRate));
  float ph = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float t = static_cast<float>(i) / kRate, k = t / sec;
    float f = f0 + (f1 - f0) * k;
    // The phase is summed step by step, in cycles, instead of being computed from time. With a
    // sweeping frequency this keeps the wave continuous, since each sample advances by the
    // frequency of that moment.
    ph += f / kRate;
    // Keeps the phase within one cycle, 0 up to 1, which the wave shapes below rely on.
    ph -= std::floor(ph);
    float v;
    switch (wave) {
      case 1:
        // The square reaches 0.6 and the saw 0.7, while sine and triangle reach 1. This counts
        // when layers are balanced by their gains.
        v = ph < 0.5f ? 0.6f : -0.6f;
        break;
      case 2:
        v = (2 * ph - 1) * 0.7f;
        break;
      case 3:
        // Phase 0 gives 1, 0.25 gives 0 and 0.5 gives -1, then the wave climbs back.
        v = 4 * std::fabs(ph - 0.5f) - 1;
        break;
      default:
        v = std::sin(ph * kTau);
    }
    // The attack is in seconds but the decay runs over the fraction k of the tone, so a tone of
    // any length ends at the same level: decay 4 ends near 0.018, decay 0 holds steady. The ramp
    // starts at zero, which avoids a click.
    float env = std::min(1.0f, t / attack) * std::exp(-decay * k);
    b[i] = v * env;
  }
  return b;
}

// Noise through a one-pole low-pass with cutoff sweeping c0 -> c1 (0..1).
Buf Noise(float sec, float c0, float c1, float decay, uint32_t seed) {
  Buf b(static_cast<size_t>(sec * kRate));
  // Each call seeds its own generator, so a sound does not depend on which sounds were made before
  // it.
  Rng r(seed);
  float y = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    float k = static_cast<float>(i) / b.size();
    float c = c0 + (c1 - c0) * k;
    // The output moves the fraction c of the way towards the new random value. At 1 it would be
    // the raw noise; near 0 it follows slowly, which sounds duller and is also quieter.
    y += c * ((r.Unit() * 2 - 1) - y);
    // Besides the decay there is a fade-in over the first 40 samples, about 1.8 ms.
    b[i] = y * std::exp(-decay * k) * std::min(1.0f, i / 40.0f);
  }
  return b;
}

// Resonant band-pass (state variable filter).
void Formant(const Buf& in, Buf& out, float freq, float q, float gain) {
  // The filter starts at rest on every call, so no ringing carries over from one syllable or
  // formant to the next.
  float low = 0, band = 0;
  // Tuning coefficient of the filter: 1200 Hz gives about 0.34. The q parameter is a damping, so a
  // smaller value rings longer and more narrowly.
  float f = 2 * std::sin(3.14159f * freq / kRate);
  for (size_t i = 0; i < in.size(); ++i) {
    // The order matters: low takes the previous band, then high uses the new low, then band uses
    // the new high. Swapping the steps changes the filter's response and stability.
    low += f * band;
    float high = in[i] - low - q * band;
    band += f * high;
    // Adds to the output so that several formants can share one buffer. The caller must have sized
    // it to at least the input's length.
    out[i] += band * gain;
  }
}

// One announcer syllable: a buzz at `pitch` through vowel formants.
Buf Syllable(char vowel, float sec, float pitch, float end_pitch) {
  struct V {
    char v;
    float f1, f2;
  };
  static const V kVowels[] = {{'a', 750, 1200}, {'e', 500, 1800}, {'i', 300, 2200}, {'o', 500, 900}, {'u', 330, 800}};
  // Formants for a letter that is not in the table.
  float f1 = 600, f2 = 1300;
  for (const V& v : kVowels)
    if (v.v == vowel) f1 = v.f1, f2 = v.f2;
  Buf src = Tone(pitch, end_pitch, sec, 2, 0.8f, 0.02f);
  // The same length as the buzz, so the loop below can index both alike. The seed comes from the
  // pitch, 118 giving 826, so syllables at different pitches get different breath noise.
  Buf n = Noise(sec, 0.6f, 0.6f, 1, static_cast<uint32_t>(pitch * 7));
  for (size_t i = 0; i < src.size(); ++i) src[i] += 0.05f * n[i];
  Buf out(src.size(), 0.0f);
  // Both formants filter the same source side by side and add up in out; the second is weaker.
  Formant(src, out, f1, 0.25f, 0.9f);
  Formant(src, out, f2, 0.3f, 0.5f);
  // Consonant edge and release.
  for (size_t i = 0; i < out.size(); ++i) {
    float k = static_cast<float>(i) / out.size();
    // Fades in over the first twelfth and out over the last sixth. For a 0.16 s syllable that is
    // about 13 ms and 27 ms.
    out[i] *= std::min(1.0f, k * 12) * std::min(1.0f, (1 - k) * 6);
  }
  return out;
}

// A phrase written as vowels per syllable ("o-a" for "one minute" and the
// like); a rising or falling contour by the last character.
Buf Voice(const std::string& vowels, float pitch = 118, bool excited = false) {
  Buf out;
  float t = 0;
  // Every character makes one syllable, so the strings passed here hold vowel letters alone.
  for (size_t i = 0; i < vowels.size(); ++i) {
    // The steps are fractions of the base pitch. An excited phrase at 122 goes 122, 131.8, 141.5,
    // 151.3; a calm one at 118 goes 118, 114.5, 110.9, 107.4.
    float p = pitch * (excited ? 1.0f + 0.08f * i : 1.0f - 0.03f * i);
    float len = i + 1 == vowels.size() ? 0.26f : 0.16f;
    // The last syllable is longer and also glides down to 85 percent of its own pitch, even in an
    // excited phrase.
    MixIn(out, Syllable(vowels[i], len, p, p * (i + 1 == vowels.size() ? 0.85f : 1.0f)), t);
    // Advances by less than the length, so each syllable starts under the fading end of the one
    // before.
    t += len * 0.92f;
  }
  // Appends a tenth of a second of silence.
  out.resize(out.size() + kRate / 10, 0.0f);
  return out;
}

// Speaks `text` with espeak-ng into samples at kRate; false when the
// program is missing or fails. The text is a fixed phrase of this file and
// goes to the program as one argument (no shell).
bool Speak(const std::string& text, Buf& out) {
  const std::string path = TempFilePath("mkbase-voice");
  // An empty path means no temporary file could be created.
  if (path.empty()) return false;
  bool ok = RunProgram({"espeak-ng", "-q", "-v", "en-us", "-s", "145", "-p", "30", "-a", "180", "-w", path, text});
  std::string wav;
  ok = ok && vrl::ReadWholeFile(path, wav, 16u << 20);
  // Removed before the result is checked, so a failed run leaves no file behind either.
  unlink(path.c_str());
  if (!ok) return false;
  // RIFF chunks: "fmt " must be 16-bit mono at our rate; then "data".
  vrl::ByteReader r(wav.data(), wav.size());
  // Passes the RIFF tag, the file size and the WAVE tag, 12 bytes, to reach the first chunk.
  r.Skip(12);
  bool fmt_ok = false;
  while (r.Ok() && r.Remaining() >= 8) {
    char id[4];
    r.Bytes(id, 4);
    uint32_t size = r.U32();
    if (std::string(id, 4) == "fmt ") {
      // A second reader, bounded by the chunk, takes the fields. The main reader stays at the
      // chunk's start, so the skip at the loop's end works for every chunk alike.
      vrl::ByteReader f(wav.data() + r.Pos(), std::min<size_t>(size, r.Remaining()));
      uint16_t tag = f.U16(), channels = f.U16();
      uint32_t rate = f.U32();
      // Passes the byte rate and block alignment; the bit depth follows and is read last in the
      // test below.
      f.Skip(6);
      fmt_ok = tag == 1 && channels == 1 && rate == kRate && f.U16() == 16;
    } else if (std::string(id, 4) == "data" && fmt_ok) {
      // The stated size may exceed what the file holds, so the smaller one counts. Two bytes make
      // one sample.
      size_t n = std::min<size_t>(size, r.Remaining()) / 2;
      out.resize(n);
      for (size_t i = 0; i < n; ++i) out[i] = r.I16() / 32768.0f;
      // Speech without samples counts as a failure, so Announce uses its fallback.
      return n > 0;
    }
    // RIFF pads chunks to an even length: a chunk of 5 bytes takes 6.
    r.Skip(size + (size & 1));
  }
  return false;
}

// Declared ahead of its body with the default peak, which therefore must not be repeated at the
// definition.
void Normalize(Buf& b, float peak = 0.8f);

// An announcer line: the spoken phrase with a short hall echo, or the
// buzz-syllable stand-in when no speech program is there.
Buf Announce(const char* text, const std::string& vowels, float pitch = 118, bool excited = false) {
  Buf spoken;
  // The vowels, pitch and excitement shape the fallback alone; spoken phrases ignore them. The
  // fallback gets no echo.
  if (!Speak(text, spoken)) return Voice(vowels, pitch, excited);
  // The echoes are mixed from the untouched speech into a copy. Mixing the result into itself
  // would echo the echo.
  Buf out = spoken;
  MixIn(out, spoken, 0.07f, 0.22f);
  MixIn(out, spoken, 0.15f, 0.08f);
  return out;
}

void Normalize(Buf& b, float peak) {
  float m = 0;
  for (float v : b) m = std::max(m, std::fabs(v));
  // A silent or empty buffer has peak 0 and stays as it is, since dividing by it would produce
  // invalid samples.
  if (m > 0)
    for (float& v : b) v *= peak / m;
}

Buf Explosion(float sec, uint32_t seed) {
  Buf b = Noise(sec, 0.35f, 0.02f, 4, seed);
  // A sine falling from 90 to 35 Hz puts a deep thump under noise that grows duller as it fades.
  MixIn(b, Tone(90, 35, sec, 0, 5), 0, 0.8f);
  return b;
}

Buf Chord(std::initializer_list<float> notes, float sec, int wave, float spacing) {
  Buf b;
  float t = 0;
  for (float f : notes) {
    // Notes start spacing seconds apart and each lasts sec, so they overlap when spacing is
    // shorter. Five notes of 0.4 s at 0.08 s steps last 0.72 s.
    MixIn(b, Tone(f, f, sec, wave, 5), t, 0.6f);
    t += spacing;
  }
  return b;
}

// The samples of the fixed sounds, by sound id. The switch names every id
// of the sound table, so a new row without its sound does not build.
Buf SynthesiseSound(vrl::SoundId id) {
  using enum vrl::SoundId;
  // BuildSounds normalises every result, so gains in these cases set the balance between layers,
  // not the final loudness. Each noise has its own seed, 4 to 22, so no two sounds share a noise
  // sequence.
  switch (id) {
    case SND_1_MIN:
      return Announce("one minute remaining", "oaiu");
    case SND_5_MIN:
      return Announce("five minutes remaining", "aiiu");
    case SND_AMMOPKUP:
      return Chord({660, 990}, 0.12f, 1, 0.05f);
    case SND_ARMOR: {
      Buf b = Noise(0.3f, 0.3f, 0.1f, 5, 4);
      MixIn(b, Tone(220, 330, 0.3f, 3, 3), 0, 0.7f);
      return b;
    }
    case SND_BFG_FIRE: {
      Buf b = Tone(180, 60, 0.9f, 2, 2);
      MixIn(b, Noise(0.9f, 0.2f, 0.05f, 3, 5), 0, 0.8f);
      return b;
    }
    case SND_BOUNCE:
      return Tone(520, 300, 0.08f, 3, 8);
    case SND_BUTTON:
      return Chord({880, 660}, 0.1f, 1, 0.06f);
    case SND_DAMAGE2: {
      Buf b = Tone(60, 55, 0.7f, 2, 2);
      MixIn(b, Tone(120, 110, 0.7f, 1, 2), 0, 0.5f);
      return b;
    }
    case SND_DAMAGE3:
      return Tone(90, 80, 0.5f, 1, 3);
    case SND_DR1_END: {
      Buf b = Noise(0.25f, 0.3f, 0.05f, 6, 6);
      MixIn(b, Tone(80, 50, 0.25f, 0, 6), 0, 1);
      return b;
    }
    case SND_DR1_STRT: {
      Buf b = Noise(0.5f, 0.05f, 0.15f, 1, 7);
      MixIn(b, Tone(70, 110, 0.5f, 2, 1), 0, 0.6f);
      return b;
    }
    case SND_ERROR:
      return Chord({220, 180}, 0.2f, 1, 0.12f);
    case SND_EXCELLENT:
      return Announce("excellent!", "eeee", 122, true);
    case SND_EXPL:
      return Explosion(0.9f, 8);
    case SND_FIGHT:
      return Announce("fight!", "ai", 125, true);
    case SND_FLIGHT:
      return Tone(300, 700, 0.5f, 3, 1);
    case SND_GAMEEND:
      return Chord({523, 659, 784, 1046}, 0.5f, 3, 0.15f);
    case SND_GAUNTL_R1: {
      Buf b = Tone(180, 200, 0.4f, 2, 0.5f);
      MixIn(b, Noise(0.4f, 0.5f, 0.5f, 1, 9), 0, 0.3f);
      return b;
    }
    case SND_GAUNTL_R2: {
      Buf b = Tone(200, 230, 0.4f, 2, 0.5f);
      MixIn(b, Noise(0.4f, 0.6f, 0.6f, 1, 10), 0, 0.3f);
      return b;
    }
    case SND_GIB1:
      return Noise(0.35f, 0.2f, 0.05f, 6, 11);
    case SND_GIB2:
      return Noise(0.4f, 0.25f, 0.04f, 5, 12);
    case SND_GRENADE: {
      Buf b = Noise(0.25f, 0.4f, 0.1f, 7, 13);
      MixIn(b, Tone(200, 120, 0.2f, 0, 6), 0, 0.8f);
      return b;
    }
    case SND_HASTE:
      return Tone(400, 1200, 0.4f, 2, 2);
    case SND_HEALTH100:
      return Chord({523, 784, 1046}, 0.3f, 3, 0.07f);
    case SND_HEALTH25:
      return Chord({523, 659}, 0.2f, 3, 0.06f);
    case SND_HEALTH5:
      return Tone(880, 990, 0.12f, 3, 5);
    case SND_HEALTH50:
      return Chord({523, 659, 784}, 0.22f, 3, 0.06f);
    case SND_HIT:
      return Tone(1400, 1300, 0.06f, 1, 6);
    case SND_HOLDABLE:
      return Chord({700, 1050}, 0.15f, 0, 0.05f);
    case SND_HUMILIATION:
      return Announce("humiliation!", "uiiao", 105);
    case SND_IMPRESSIVE:
      return Announce("impressive!", "ieie", 122, true);
    case SND_INVISIBILITY:
      return Tone(900, 200, 0.6f, 0, 2);
    case SND_JUMPPAD:
      return Tone(200, 800, 0.25f, 3, 3);
    case SND_LAVA:
      return Noise(0.6f, 0.08f, 0.03f, 2, 14);
    case SND_LG_HUM: {
      // Decay 0 in both layers keeps the level even, and 110 Hz fits 55 whole cycles into the half
      // second.
      Buf b = Tone(110, 110, 0.5f, 2, 0);
      MixIn(b, Noise(0.5f, 0.7f, 0.7f, 0, 15), 0, 0.25f);
      return b;
    }
    case SND_LG_START: {
      Buf b = Tone(80, 220, 0.25f, 2, 1);
      MixIn(b, Noise(0.25f, 0.8f, 0.4f, 2, 16), 0, 0.4f);
      return b;
    }
    case SND_MACHINE: {
      Buf b = Noise(0.09f, 0.5f, 0.1f, 8, 17);
      MixIn(b, Tone(140, 90, 0.09f, 1, 8), 0, 0.6f);
      return b;
    }
    case SND_MENU2:
      return Tone(1200, 1200, 0.05f, 3, 6);
    case SND_MENU3:
      return Tone(800, 1000, 0.08f, 3, 5);
    case SND_NOAMMO:
      return Tone(300, 300, 0.05f, 1, 8);
    case SND_ONE:
      return Announce("one", "ua");
    case SND_PLASMA:
      return Tone(900, 500, 0.15f, 0, 4);
    case SND_POWERUPRESPAWN:
      return Chord({392, 523, 659}, 0.35f, 0, 0.08f);
    case SND_PREPARE:
      return Announce("prepare to fight", "eae", 115);
    case SND_PROTECT3:
      return Tone(150, 150, 0.4f, 3, 2);
    case SND_QUADDAMAGE: {
      Buf b = Tone(55, 110, 0.8f, 2, 1.5f);
      // The phrase enters 0.1 s after the rumble and lengthens the buffer if it outlasts it.
      MixIn(b, Announce("quad damage", "ao", 95), 0.1f, 0.7f);
      return b;
    }
    case SND_RAIL: {
      Buf b = Tone(1800, 300, 0.6f, 2, 3);
      MixIn(b, Noise(0.6f, 0.9f, 0.3f, 4, 18), 0, 0.3f);
      return b;
    }
    case SND_REGEN:
      return Tone(660, 880, 0.15f, 0, 4);
    case SND_REGENERATION:
      return Chord({440, 554, 659, 880}, 0.3f, 0, 0.06f);
    case SND_RESPAWN:
      return Tone(200, 1200, 0.35f, 0, 2);
    case SND_ROCKET: {
      Buf b = Noise(0.45f, 0.3f, 0.08f, 3, 19);
      MixIn(b, Tone(160, 80, 0.45f, 2, 3), 0, 0.5f);
      return b;
    }
    case SND_SHARD:
      return Tone(1500, 1700, 0.1f, 0, 5);
    case SND_SHOTGUN:
      return Noise(0.4f, 0.7f, 0.05f, 5, 20);
    case SND_SUDDEN_DEATH:
      return Announce("sudden death!", "uaeeae", 100);
    case SND_TALK:
      return Chord({1046, 1318}, 0.08f, 0, 0.05f);
    case SND_THREE:
      return Announce("three", "i", 118);
    case SND_TWO:
      return Announce("two", "u", 118);
    case SND_WEAROFF:
      return Tone(600, 200, 0.4f, 3, 3);
    case SND_WPKUP: {
      Buf b = Noise(0.15f, 0.4f, 0.2f, 6, 21);
      MixIn(b, Tone(330, 440, 0.15f, 1, 5), 0.03f, 0.5f);
      return b;
    }
    case SND_GAUNTL_A:
      return Noise(0.3f, 0.9f, 0.5f, 4, 22);
    case SND_TAKENLEAD:
      return Announce("you have taken the lead", "oueaie", 122, true);
    case SND_LOSTLEAD:
      return Announce("you have lost the lead", "oueoe", 105);
    case SND_TIEDLEAD:
      return Announce("you are tied for the lead", "aieoeie", 115);
    case SND_REDLEADS:
      return Announce("red leads", "eie", 118, true);
    case SND_BLUELEADS:
      return Announce("blue leads", "uie", 118, true);
    case SND_TEAMSTIED:
      return Announce("teams are tied", "iaai", 115);
    case SND_FLAGCAP:
      return Chord({523, 659, 784, 1046, 1318}, 0.4f, 1, 0.08f);
    case SND_FLAGRET:
      return Chord({784, 659, 523}, 0.3f, 3, 0.08f);
    case SND_FLAGTK:
      return Chord({440, 880}, 0.3f, 2, 0.1f);
    case SND_DOMTAKE:
      return Chord({587, 880}, 0.25f, 3, 0.07f);
    case SND_DOMTAKE2:
      return Chord({880, 587}, 0.25f, 3, 0.07f);
    case SND_VOTE:
      return Chord({660, 660, 990}, 0.12f, 1, 0.1f);
  }
  // Reached only for a value that no case names; Normalize accepts the empty buffer.
  return {};
}

}  // namespace

// C linkage makes this the process's own environment variable list although it is declared inside
// a namespace. RunProgram passes it on to the child.
extern "C" char** environ;

bool RunProgram(const std::vector<std::string>& args) {
  if (args.empty()) return false;
  std::vector<char*> argv;
  // The pointers refer to the caller's strings, which outlive the call. The cast is there because
  // the spawn interface takes non-const pointers.
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  int status = 0;
  // Searches PATH, and waits only if the spawn succeeded, because pid has no value otherwise. A
  // missing program, a death by signal and a nonzero exit all give false.
  return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 && waitpid(pid, &status, 0) == pid &&
         WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string TempFilePath(const char* prefix) {
  std::string tmpl = std::string("/tmp/") + prefix + "-XXXXXX";
  // mkstemp fills in the X characters in place and creates the file, so the name is already
  // reserved on return.
  const int fd = mkstemp(tmpl.data());
  if (fd < 0) return "";
  // The empty file stays on disk; the caller must delete it, as Speak does.
  close(fd);
  return tmpl;
}

std::vector<uint8_t> Wav16(const std::vector<float>& samples, int rate) {
  vrl::ByteWriter w;
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  w.Bytes("RIFF", 4);
  // The RIFF size counts all that follows its own field: 36 header bytes plus the samples. 1000
  // samples give 2036.
  w.U32(36 + data_bytes);
  w.Bytes("WAVEfmt ", 8);
  w.U32(16);
  w.U16(1);
  w.U16(1);
  w.U32(rate);
  // Bytes per second for one channel of two bytes: 44100 at a rate of 22050.
  w.U32(rate * 2);
  w.U16(2);
  w.U16(16);
  w.Bytes("data", 4);
  w.U32(data_bytes);
  // Clamping comes before the conversion so a loud sample cannot overflow 16 bits. Full scale is
  // 32000, so 0.8 becomes 25600.
  for (float v : samples) w.I16(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32000)));
  return w.Take();
}

std::vector<NamedFile> BuildSounds() {
  std::vector<NamedFile> out;
  for (const vrl::SoundRow& row : vrl::kSoundTable) {
    Buf b = SynthesiseSound(row.id);
    // Brings each sound to the default peak of 0.8, whatever its layers added up to.
    Normalize(b);
    out.push_back({row.file, MixerWav(b, kRate)});
  }
  return out;
}

// The eight sounds of a model folder; `voice` shifts their pitch.
std::vector<NamedFile> BuildModelSounds(int voice) {
  // Voice 0 leaves the pitches alone, 1 raises them by 18 percent and 2 by 36 percent.
  const float p = 1.0f + 0.18f * voice;
  // These use the buzz syllables directly, so they do not depend on the speech program.
  std::vector<std::pair<std::string, Buf>> s = {
      {"death1.wav", Voice("a", 150 * p)},    {"death2.wav", Voice("ou", 140 * p)},
      {"death3.wav", Voice("ae", 160 * p)},   {"jump1.wav", Voice("u", 190 * p, true)},
      {"pain100_1.wav", Voice("u", 170 * p)}, {"pain75_1.wav", Voice("o", 165 * p)},
      {"pain50_1.wav", Voice("a", 160 * p)},  {"pain25_1.wav", Voice("a", 150 * p)},
  };
  std::vector<NamedFile> out;
  for (auto& [name, b] : s) {
    // Peaks at 0.7, a little below the fixed sounds.
    Normalize(b, 0.7f);
    out.push_back({name, MixerWav(b, kRate)});
  }
  return out;
}

}  // namespace mkbase
