// Demo compression modules and hostile demo files, with the real program.
// Libraries beside the program that are no module of ours (or no library
// this build can map: cut short, built for another machine, a dynamic
// section outside its loaded segments) get one line each at start, and
// the game goes on with module 0: it records and plays as before, and a
// module that is taken plays the files of its signature; a game without
// module files says nothing of them. A demo whose map block repeats a
// section, and a bzip2 body that unpacks far past any real demo, are
// refused at once with one line, and the game runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/bzip2_codec.h"
#include "common/map_file.h"
#include "run_program.h"
#include "typed_script.h"
#include "vrl_bot_game.h"

namespace {

using vrltest::BotGame;
using vrltest::ProgramRun;

constexpr int kDemoModulesWaitMs = 60000;

std::string ArcModule(const std::string& variant) {
  return vrltest::BinaryDir() + "/tests/common/vrlarc_" + variant + ".so";
}

std::string Packed(const std::string& signature, const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> body;
  EXPECT_TRUE(vrl::Bzip2Compress(stream.data(), stream.size(), body));
  return signature + std::string(body.begin(), body.end());
}

// The test module's form of a stream: every byte turned over.
std::string Turned(const std::vector<uint8_t>& stream) {
  std::string file = "VRLTEST1";
  for (uint8_t b : stream) file.push_back(static_cast<char>(b ^ 0x5A));
  return file;
}

ProgramRun PlayDemo(const vrltest::TempDir& dir, const std::string& home, const std::string& name,
                    const std::string& input = "") {
  return vrltest::RunVrl(dir, home, {"+nosound", "+demo", name},
                         vrltest::FixedClockEnv(vrltest::TypedScript().Write(dir), 40), input);
}

int CountStarting(const std::vector<std::string>& lines, const std::string& head) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(head, 0) == 0;
  return n;
}

TEST(VrlDemoModules, RefusedLibrariesGetALineAndATakenModulePlaysItsFiles) {
  BotGame g;
  const std::filesystem::path program(g.ProgramDir());
  std::ofstream(program / "PowerRANK.so") << "not a library\n";
  g.Place(ArcModule("good"), "PowerZIP.so");
  g.Place(ArcModule("wrongid"), "PowerPPM.so");
  ASSERT_TRUE(g.Start("127.0.45.1"));
  ASSERT_TRUE(g.Host()) << g.Output();
  g.Line("record mod");
  ASSERT_TRUE(g.WaitFor("console: recording mod.vdm", kDemoModulesWaitMs)) << g.Output();
  g.Line("stoprecord");
  ASSERT_TRUE(g.WaitFor("console: Record is stopped.", kDemoModulesWaitMs)) << g.Output();
  g.Line("disconnect");
  g.Line("demo mod");
  ASSERT_TRUE(g.WaitFor("console: Playing demo \"mod\". Using demo engine version 7", kDemoModulesWaitMs))
      << g.Output();

  // The recording is module 0's; the same stream in the taken module's
  // form plays as well.
  const std::string recorded = vrltest::ReadFile(g.Home() + "/demos/mod.vdm");
  ASSERT_EQ(recorded.substr(0, 12), "VRLDEMO-BZh9");
  std::vector<uint8_t> stream;
  ASSERT_EQ(vrl::Bzip2Decompress(reinterpret_cast<const uint8_t*>(recorded.data()) + 8, recorded.size() - 8, 64u << 20,
                                 stream),
            vrl::Bzip2Status::kOk);
  std::ofstream(g.Home() + "/demos/turned.vdm", std::ios::binary) << Turned(stream);
  g.Line("disconnect");
  g.Line("demo turned");
  EXPECT_TRUE(g.WaitFor("console: Playing demo \"turned\". Using demo engine version 7", kDemoModulesWaitMs))
      << g.Output();
  EXPECT_EQ(g.Quit(), 0) << g.Output();

  const std::vector<std::string> lines = g.Lines();
  EXPECT_EQ(CountStarting(lines, "console: Compression module PowerRANK.so refused: it is not a library"), 1)
      << g.Output();
  EXPECT_EQ(CountStarting(lines,
                          "console: Compression module PowerPPM.so refused: its interface id is not "
                          "AA6F3C60-37D7-11D4-B4BF-D80DBEC04C01"),
            1)
      << g.Output();
  EXPECT_EQ(CountStarting(lines, "console: Compression module "), 2) << g.Output();

  // Without the module beside the program the same file is no demo, and
  // a program without module files says nothing about modules.
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  std::ofstream(home + "/demos/turned.vdm", std::ios::binary) << Turned(stream);
  const ProgramRun r = PlayDemo(dir, home, "turned");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_TRUE(r.Has("console: Could not play demo turned: the file is not a demo (unknown signature).")) << r.out;
  EXPECT_EQ(r.out.find("Compression module"), std::string::npos) << r.out;
}

// A module library cut short, built for another processor, or whose
// dynamic section lies outside its loaded segments is refused with a line
// before it is mapped (mapping the cut one, or the one whose dynamic
// section the loader would read from memory that is not there, would end
// the game), and the game goes on with module 0.
TEST(VrlDemoModules, ADamagedOrForeignModuleIsRefusedBeforeItIsMapped) {
  BotGame g;
  g.Place(ArcModule("good"), "PowerZIP.so");
  ASSERT_TRUE(vrltest::MoveDynamicOutsideLoads(g.ProgramDir() + "/PowerZIP.so"));
  g.Place(ArcModule("good"), "PowerRANK.so");
  vrltest::CutShort(g.ProgramDir() + "/PowerRANK.so");
  g.Place(ArcModule("good"), "PowerPPM.so");
  vrltest::ForAnotherMachine(g.ProgramDir() + "/PowerPPM.so");
  ASSERT_TRUE(g.Start("127.0.45.2"));
  ASSERT_TRUE(g.Host()) << g.Output();
  g.Line("record mod");
  ASSERT_TRUE(g.WaitFor("console: recording mod.vdm", kDemoModulesWaitMs)) << g.Output();
  g.Line("stoprecord");
  ASSERT_TRUE(g.WaitFor("console: Record is stopped.", kDemoModulesWaitMs)) << g.Output();
  EXPECT_EQ(g.Quit(), 0) << g.Output();
  const std::vector<std::string> lines = g.Lines();
  EXPECT_EQ(CountStarting(lines,
                          "console: Compression module PowerZIP.so refused: its dynamic section lies outside its "
                          "loaded segments"),
            1)
      << g.Output();
  EXPECT_EQ(
      CountStarting(lines, "console: Compression module PowerRANK.so refused: the file is cut short (3000 bytes)"), 1)
      << g.Output();
  EXPECT_EQ(CountStarting(lines, "console: Compression module PowerPPM.so refused: it is built for another machine"), 1)
      << g.Output();
  EXPECT_EQ(CountStarting(lines, "console: Compression module "), 3) << g.Output();
  EXPECT_EQ(vrltest::ReadFile(g.Home() + "/demos/mod.vdm").substr(0, 8), "VRLDEMO-");
}

// A map block on a 1 x 1 map.
std::vector<uint8_t> TinyBlock() {
  vrl::TMapHeader h;
  h.SetMagic("VDEM");
  h.version = 7;
  h.title = "bomb";
  h.width = 1;
  h.height = 1;
  vrl::ByteWriter w;
  vrl::WriteMapHeader(w, h);
  w.U8(0);
  return w.Take();
}

// A block whose "loc" section comes again and again: far below the stream
// cap, and each section alone is a good one.
std::vector<uint8_t> RepeatedLocations() {
  std::vector<uint8_t> stream = TinyBlock();
  vrl::TMapSection head;
  head.kind = "loc";
  head.size = 68;
  std::vector<uint8_t> loc(68, 0);
  loc[0] = 1;
  vrl::ByteWriter w;
  for (int i = 0; i < 200000; ++i) {
    vrl::WriteMapSection(w, head);
    w.Bytes(loc.data(), loc.size());
  }
  const std::vector<uint8_t> sections = w.Take();
  stream.insert(stream.end(), sections.begin(), sections.end());
  return stream;
}

TEST(VrlDemoModules, SectionAndBzip2BombsAreRefusedAtOnce) {
  // A baseline: the same program refusing a file that is too short.
  vrltest::TempDir base_dir;
  const std::string base_home = vrltest::CopyBase(base_dir);
  std::ofstream(base_home + "/demos/short.vdm", std::ios::binary) << "VRLD";
  const ProgramRun base = PlayDemo(base_dir, base_home, "short");
  ASSERT_EQ(base.exit_code, 0) << base.out;

  const struct {
    const char* what;
    std::string file;
    std::string refusal;
  } cases[] = {
      {"repeated sections", Packed("VRLDEMO-", RepeatedLocations()),
       "console: Could not play demo bomb: section \"loc\" appears twice."},
      // 300 MB of zeros pack into a few hundred bytes.
      {"bzip2 bomb", Packed("VRLDEMO-", std::vector<uint8_t>(300u << 20, 0)),
       "console: Could not play demo bomb: the demo is too large."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    std::ofstream(home + "/demos/bomb.vdm", std::ios::binary) << c.file;
    // The game runs on: a line typed afterwards still works.
    const ProgramRun r = PlayDemo(dir, home, "bomb", "demo\n");
    ASSERT_EQ(r.exit_code, 0) << r.out;
    EXPECT_TRUE(r.Has(c.refusal)) << r.out;
    EXPECT_EQ(r.out.find("Playing demo"), std::string::npos) << r.out;
    EXPECT_TRUE(r.Has("console: Usage: demo filename")) << r.out;
    // Memory: no more than the stream cap and its copies beyond the
    // baseline.
    EXPECT_LT(r.peak_kb - base.peak_kb, 200 * 1024) << r.peak_kb << " kB against " << base.peak_kb << " kB";
  }
}

}  // namespace
