// Demos recorded and played back by the real program: a hosted match on
// dm1 is recorded (a death by one's own rockets in the warm-up, then a
// timed match) and its file plays back with the same obituary, the same
// scores and statistics, and the player drawn where the recording left
// him; the file is a standard bzip2 stream behind its signature; the demos
// page starts playback, which fades in from black, the in-game menu's
// restart plays it again and "disconnect" ends it; files that cannot be
// played are refused with one line and change nothing; an unknown record
// kind ends playback with a line; recordings stay inside the demos folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bmp_pixels.h"
#include "common/bzip2_codec.h"
#include "demo_dump.h"
#include "input_script.h"
#include "run_program.h"
#include "typed_script.h"

namespace {

using vrltest::ProgramRun;

using DemoScript = vrltest::TypedScript;

std::map<std::string, std::string> Env(const std::string& script, int ticks) {
  return vrltest::FixedClockEnv(script, ticks);
}

// The recorded match: with everything given, rockets at one's own feet
// until the player dies; then "ready" ends the warm-up, the machine gun
// fires a burst, the player walks left off his platform and stays where he
// stops, and the one-minute limit ends the match, which saves the demo.
constexpr int kRecordTicks = 4900;
constexpr int kBeforeTheWalk = 1990;
DemoScript RecordedMatch() {
  DemoScript s;
  s.Line(5, "move 0 400");
  s.Line(6, "move 0 400");
  s.Key(10, "4");
  s.Line(40, "button down 1");
  s.Line(1400, "button up 1");
  s.Typed(1450, "ready");
  s.Line(1800, "button down 1");
  s.Line(1900, "button up 1");
  s.Key(2000, "leftarrow", 60);
  return s;
}

// A run drawn on the soft back end that saves the frames of the ticks
// `shots` lists (shot<tick>.bmp in the base directory).
std::map<std::string, std::string> DrawnEnv(const std::string& script, int ticks, const std::string& shots) {
  auto env = Env(script, ticks);
  env["VRL_VIDEO"] = "soft";
  env["VRL_SHOT_TICKS"] = shots;
  return env;
}

// The recorded match's runs save the frame from before the walk and the
// frame of the last tick.
constexpr int kLastTick = kRecordTicks - 1;
std::map<std::string, std::string> MatchEnv(const std::string& script) {
  return DrawnEnv(script, kRecordTicks, std::to_string(kBeforeTheWalk) + "," + std::to_string(kLastTick));
}

struct Recording {
  vrltest::TempDir dir;
  std::string home;
  ProgramRun run;
  std::map<int, vrltest::Frame24> frames;
  std::string File() const { return home + "/demos/match.vdm"; }
};

// One recording for the whole program, made by the first test that asks.
const Recording& RecordedDemo() {
  static Recording* r = [] {
    auto* rec = new Recording;
    rec->home = vrltest::CopyBase(rec->dir);
    rec->run =
        vrltest::RunVrl(rec->dir, rec->home, {"+nosound", "+map", "dm1"}, MatchEnv(RecordedMatch().Write(rec->dir)),
                        "bind 4 weapon4\ngive all\ntimelimit 1\nrecord match\n");
    rec->frames = vrltest::ReadShots(rec->home, true);
    return rec;
  }();
  return *r;
}

// A fresh base directory holding the recorded demo.
std::string HomeWithDemo(const vrltest::TempDir& dir, const std::string& name = "match.vdm") {
  const std::string home = vrltest::CopyBase(dir);
  std::filesystem::copy_file(RecordedDemo().File(), home + "/demos/" + name);
  return home;
}

// The lines of the end-of-match report after its dated header: the scores
// and every player's statistics.
std::vector<std::string> Report(const ProgramRun& r) {
  std::vector<std::string> out;
  bool in = false;
  for (const auto& l : r.Lines()) {
    if (l.rfind("console: Scores (", 0) == 0) {
      in = true;
      continue;
    }
    if (in && (l.rfind("console: Kills:", 0) == 0 || l.rfind("console: ", 0) != 0)) {
      if (l.rfind("console: Kills:", 0) == 0) out.push_back(l);
      in = false;
    }
    if (in) out.push_back(l);
  }
  return out;
}

TEST(VrlDemo, ARecordedMatchPlaysBackWithItsObituaryAndScores) {
  const Recording& rec = RecordedDemo();
  ASSERT_EQ(rec.run.exit_code, 0) << rec.run.out;
  ASSERT_TRUE(rec.run.Has("console: recording match.vdm")) << rec.run.out;
  ASSERT_TRUE(rec.run.Has("console: Record is stopped.")) << rec.run.out;
  const std::string obituary = "console: player blew himself up.";
  ASSERT_EQ(rec.run.Count(obituary), 1) << rec.run.out;
  const std::vector<std::string> recorded = Report(rec.run);
  ASSERT_GE(recorded.size(), 4u) << rec.run.out;

  vrltest::TempDir dir;
  const std::string home = HomeWithDemo(dir);
  const std::string script = DemoScript().Write(dir);
  const ProgramRun played = vrltest::RunVrl(dir, home, {"+nosound", "+demo", "match"}, Env(script, kRecordTicks));
  ASSERT_EQ(played.exit_code, 0) << played.out;
  EXPECT_TRUE(played.Has("console: Playing demo \"match\". Using demo engine version 7")) << played.out;
  EXPECT_EQ(played.Count(obituary), 1) << played.out;
  EXPECT_EQ(Report(played), recorded) << played.out;
  EXPECT_TRUE(played.Has("console: Timelimit hit.")) << played.out;
  EXPECT_TRUE(played.Has("console: Finished playing demo.")) << played.out;
}

// The position of the player's last recorded state, read by the dump
// program from the lines of its DDEMO_PLAYERSTATE records.
bool LastRecordedPosition(const std::string& file, double& x, double& y) {
  bool found = false;
  for (const std::string& l : vrltest::DemoDumpLines(file)) {
    const std::string px = vrltest::DumpField(l, "x"), py = vrltest::DumpField(l, "y");
    if (vrltest::DumpKind(l) != "DDEMO_PLAYERSTATE" || px.empty() || py.empty()) continue;
    x = std::strtod(px.c_str(), nullptr);
    y = std::strtod(py.c_str(), nullptr);
    found = true;
  }
  return found;
}

// Playback leaves the player where the recording left him. dm1 fills the
// screen, so a player is drawn at his place on the map: around the
// position of his last recorded state the frames of the last tick agree
// to the pixel, and there, in both runs, he is drawn at the end and was
// not before his walk.
TEST(VrlDemo, PlaybackLeavesThePlayerWhereTheRecordingLeftHim) {
  const Recording& rec = RecordedDemo();
  ASSERT_EQ(rec.run.exit_code, 0) << rec.run.out;
  double x = -1, y = -1;
  ASSERT_TRUE(LastRecordedPosition(rec.File(), x, y));
  constexpr int kReach = 24;  // of the drawn player from his position
  ASSERT_TRUE(x >= kReach && x < 640 - kReach && y >= kReach && y < 480 - kReach) << x << " " << y;
  const vrltest::Rect around{static_cast<int>(x) - kReach, static_cast<int>(y) - kReach, static_cast<int>(x) + kReach,
                             static_cast<int>(y) + kReach};

  vrltest::TempDir dir;
  const std::string home = HomeWithDemo(dir);
  const ProgramRun played =
      vrltest::RunVrl(dir, home, {"+nosound", "+demo", "match"}, MatchEnv(DemoScript().Write(dir)));
  ASSERT_EQ(played.exit_code, 0) << played.out;
  ASSERT_TRUE(played.Has("console: Finished playing demo.")) << played.out;
  const auto frames = vrltest::ReadShots(home);
  for (const auto* run : {&rec.frames, &frames})
    for (int tick : {kBeforeTheWalk, kLastTick}) ASSERT_EQ(run->count(tick), 1u) << tick << played.out;

  EXPECT_GT(vrltest::Alike(rec.frames.at(kLastTick), frames.at(kLastTick), around), 0.99);
  EXPECT_LT(vrltest::Alike(rec.frames.at(kLastTick), rec.frames.at(kBeforeTheWalk), around), 0.8);
  EXPECT_LT(vrltest::Alike(frames.at(kLastTick), frames.at(kBeforeTheWalk), around), 0.8);
}

TEST(VrlDemo, TheFileIsTheSignatureAndAStandardBzip2Stream) {
  const std::string file = vrltest::ReadFile(RecordedDemo().File());
  ASSERT_GT(file.size(), 8u) << RecordedDemo().run.out;
  EXPECT_EQ(file.substr(0, 8), "VRLDEMO-");
  std::string stream;
  if (std::filesystem::exists("/usr/bin/bzip2") || std::filesystem::exists("/bin/bzip2")) {
    // The system's own bzip2 reads the body.
    const std::string cmd = "tail -c +9 '" + RecordedDemo().File() + "' | bzip2 -dc";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) stream.append(buf, n);
    EXPECT_EQ(::pclose(p), 0);
  } else {
    std::vector<uint8_t> out;
    ASSERT_EQ(vrl::Bzip2Decompress(reinterpret_cast<const uint8_t*>(file.data()) + 8, file.size() - 8, 64u << 20, out),
              vrl::Bzip2Status::kOk);
    stream.assign(out.begin(), out.end());
  }
  ASSERT_GT(stream.size(), 154u);
  EXPECT_EQ(stream.substr(0, 4), "VDEM");
  EXPECT_EQ(static_cast<int>(stream[4]), 7);
}

// The demos page opened by its key, with the pointer out of the way, and
// Enter on its only entry (match.vdm) at kPlayKey.
constexpr int kPlayKey = 40;
DemoScript PlayFromTheDemosPage() {
  DemoScript s;
  s.Point(1, 639, 479);
  s.Key(5, "d");
  s.Key(kPlayKey, "enter");
  return s;
}

// From the demos page: the demo plays; the in-game menu (Esc) offers the
// restart on its second row, which plays the demo again from its start;
// "disconnect" ends playback and returns to the menu.
TEST(VrlDemo, TheDemosPageStartsItAndTheGameMenuRestartsIt) {
  vrltest::TempDir dir;
  const std::string home = HomeWithDemo(dir);
  DemoScript s = PlayFromTheDemosPage();
  s.Key(120, "escape");
  s.Key(135, "downarrow");
  s.Key(145, "enter");  // "Restart demo"
  s.Typed(260, "disconnect");
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, Env(s.Write(dir), 300));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.Count("console: Playing demo \"match\". Using demo engine version 7"), 2) << r.out;
  EXPECT_TRUE(r.Has("console: disconnect")) << r.out;
  EXPECT_EQ(r.Count("console: Finished playing demo."), 1) << r.out;
  // Once back in the menu, "demo" may start a demo again.
  EXPECT_EQ(r.out.find("Can playdemo only from mainmenu."), std::string::npos) << r.out;
}

// The brightest colour component of a frame, and the mean of all of them.
int Brightest(const vrltest::Frame24& f) {
  uint32_t top = 0;
  for (uint32_t p : f.px) top = std::max({top, p >> 16, (p >> 8) & 255, p & 255});
  return static_cast<int>(top);
}
double Mean(const vrltest::Frame24& f) {
  double sum = 0;
  for (uint32_t p : f.px) sum += (p >> 16) + ((p >> 8) & 255) + (p & 255);
  return f.px.empty() ? -1 : sum / (3.0 * static_cast<double>(f.px.size()));
}

// Playback started from the demos page fades in from black, as a game
// started from the menu does: after the page's last frame comes a black
// one, then seven frames brighten by the fade's steps of 35 (which bound
// their brightest colour), and the eighth is clear.
TEST(VrlDemo, PlaybackFromTheDemosPageFadesInFromBlack) {
  vrltest::TempDir dir;
  const std::string home = HomeWithDemo(dir);
  DemoScript s = PlayFromTheDemosPage();
  for (int t = kPlayKey - 4; t <= kPlayKey + 14; ++t) s.Capture(t);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound"}, DrawnEnv(s.Write(dir), kPlayKey + 16, s.Captures()));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  ASSERT_TRUE(r.Has("console: Playing demo \"match\". Using demo engine version 7")) << r.out;
  const auto frames = vrltest::ReadShots(home);
  int black = -1;
  for (const auto& [tick, f] : frames)
    if (tick >= kPlayKey && Brightest(f) == 0) {
      black = tick;
      break;
    }
  ASSERT_GE(black, kPlayKey) << r.out;
  ASSERT_LE(black, kPlayKey + 4) << r.out;
  for (int t = black - 1; t <= black + 8; ++t) ASSERT_EQ(frames.count(t), 1u) << t;
  EXPECT_GT(Mean(frames.at(black - 1)), 10) << "the demos page";
  for (int k = 1; k <= 7; ++k) {
    EXPECT_LE(Brightest(frames.at(black + k)), 35 * k) << k;
    EXPECT_GT(Mean(frames.at(black + k)), Mean(frames.at(black + k - 1))) << k;
  }
  EXPECT_GT(Brightest(frames.at(black + 8)), 245);
}

// Files that are not demos of ours, or whose map part is broken, are
// refused whole with one line naming them; the menu stays and the file is
// left as it was.
TEST(VrlDemo, AFileThatCannotBePlayedIsRefusedWithOneLine) {
  const std::string good = vrltest::ReadFile(RecordedDemo().File());
  ASSERT_GT(good.size(), 40u);
  std::string flipped = good;
  flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x55);
  const struct {
    const char* what;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"editor signature", "BZIP0001" + good.substr(8), "the file is not a demo (unknown signature)"},
      {"cut short", good.substr(0, good.size() - 30), "the file is damaged or cut short"},
      {"damaged", flipped, "the file is damaged or cut short"},
      {"too short", "VRLD", "the file is too short"},
  };
  for (const auto& c : cases) {
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::string path = home + "/demos/bad.vdm";
    std::ofstream(path, std::ios::binary) << c.bytes;
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+demo", "bad"}, Env(DemoScript().Write(dir), 20));
    ASSERT_EQ(r.exit_code, 0) << c.what << r.out;
    EXPECT_TRUE(r.Has(std::string("console: Could not play demo bad: ") + c.reason + ".")) << c.what << r.out;
    EXPECT_EQ(r.out.find("Playing demo"), std::string::npos) << c.what << r.out;
    EXPECT_EQ(vrltest::ReadFile(path), c.bytes) << c.what;
  }
  // Bodies whose map header says a version outside 3..7 are refused with
  // the version line.
  for (const uint8_t version : {2, 8}) {
    std::vector<uint8_t> stream(200, 0);
    stream[0] = 'V', stream[1] = 'D', stream[2] = 'E', stream[3] = 'M', stream[4] = version;
    std::vector<uint8_t> packed;
    ASSERT_TRUE(vrl::Bzip2Compress(stream.data(), stream.size(), packed));
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    std::ofstream(home + "/demos/old.vdm", std::ios::binary) << "VRLDEMO-" + std::string(packed.begin(), packed.end());
    const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+demo", "old"}, Env(DemoScript().Write(dir), 20));
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_EQ(r.out.find("Playing demo"), std::string::npos) << r.out;
    EXPECT_TRUE(r.Has("console: Demo version is " + std::to_string(version) +
                      ". Demo Engine version is 7 (support 3-7). Cant play."))
        << r.out;
    EXPECT_EQ(r.out.find("Could not play demo"), std::string::npos) << r.out;
  }
}

// A record of a kind without a known size ends playback with a line that
// names it, instead of reading what follows as records.
TEST(VrlDemo, AnUnknownRecordKindEndsPlaybackWithALine) {
  const std::string file = vrltest::ReadFile(RecordedDemo().File());
  ASSERT_GT(file.size(), 8u) << RecordedDemo().run.out;
  std::vector<uint8_t> stream;
  ASSERT_EQ(vrl::Bzip2Decompress(reinterpret_cast<const uint8_t*>(file.data()) + 8, file.size() - 8, 64u << 20, stream),
            vrl::Bzip2Status::kOk);
  // Frame 0, second 0, kind 90, then bytes that are no record.
  stream.insert(stream.end(), {0, 0, 0, 90, 1, 2, 3, 4, 5, 6, 7, 8});
  std::vector<uint8_t> packed;
  ASSERT_TRUE(vrl::Bzip2Compress(stream.data(), stream.size(), packed));
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::ofstream(home + "/demos/odd.vdm", std::ios::binary) << "VRLDEMO-" << std::string(packed.begin(), packed.end());
  const ProgramRun r =
      vrltest::RunVrl(dir, home, {"+nosound", "+demo", "odd"}, Env(DemoScript().Write(dir), kRecordTicks));
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: Playing demo \"odd\". Using demo engine version 7")) << r.out;
  int stops = 0;
  for (const std::string& l : r.Lines())
    stops += l.rfind("console: Demo playback stops: unknown record kind 90 after ", 0) == 0;
  EXPECT_EQ(stops, 1) << r.out;
  EXPECT_TRUE(r.Has("console: Finished playing demo.")) << r.out;
}

// "stoprecord" without a recording and "record" without a name or while
// recording are refused; names that would leave the demos folder are
// refused and nothing is written outside it.
TEST(VrlDemo, RecordingNamesStayInsideTheDemosFolder) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  // The console reads its lines in lower case.
  std::string outside = dir / "outside";
  for (char& c : outside) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::string lines = "stoprecord\nrecord\nrecord ../escaped\nrecord " + outside +
                            "\nrecord sub/../../up\nrecord inside\nrecord again\nstoprecord\n";
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, Env(DemoScript().Write(dir), 30), lines);
  ASSERT_EQ(r.exit_code, 0) << r.out;
  for (const std::string& name : {std::string("../escaped"), outside, std::string("sub/../../up")})
    EXPECT_TRUE(r.Has("console: Cannot record " + name + ": demo names stay inside the demos folder.")) << r.out;
  EXPECT_FALSE(std::filesystem::exists(home + "/escaped.vdm"));
  EXPECT_FALSE(std::filesystem::exists(outside + ".vdm"));
  EXPECT_FALSE(std::filesystem::exists(home + "/up.vdm"));
  EXPECT_TRUE(r.Has("console: Not recording.")) << r.out;
  EXPECT_TRUE(r.Has("console: Usage: record filename")) << r.out;
  EXPECT_TRUE(r.Has("console: Already recording.")) << r.out;
  EXPECT_TRUE(r.Has("console: Record is stopped.")) << r.out;
  EXPECT_TRUE(std::filesystem::exists(home + "/demos/inside.vdm"));
  EXPECT_FALSE(std::filesystem::exists(home + "/demos/again.vdm"));
}

// "autorecord" names the recording after the players, the map, the game
// type and the time.
TEST(VrlDemo, AutorecordNamesTheRecordingAfterTheMatch) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const ProgramRun r = vrltest::RunVrl(dir, home, {"+nosound", "+map", "dm1"}, Env(DemoScript().Write(dir), 30),
                                       "autorecord\nstoprecord\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: Record is stopped.")) << r.out;
  std::vector<std::string> named;
  for (const auto& e : std::filesystem::directory_iterator(home + "/demos")) {
    const std::string n = e.path().filename().string();
    if (n.rfind("player_(dm1)_dm_", 0) == 0 && n.size() > 20 && n.substr(n.size() - 4) == ".vdm") named.push_back(n);
  }
  EXPECT_EQ(named.size(), 1u) << r.out;
}

}  // namespace
