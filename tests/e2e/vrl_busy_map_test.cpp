// A map file packed with "pal" sections: the loader does at most a fixed
// budget of unpacking for the whole file and then refuses it with one
// line, and the map that was loaded stays. Sections that each unpack to
// little use up the budget too: each one counts the work of a decoder.
#include <gtest/gtest.h>

#include "hostile_map.h"
#include "run_program.h"

namespace {

using vrltest::ProgramRun;

TEST(VrlBusyMap, PaletteSectionsShareOneBudget) {
  // Bytes each section unpacks to: the largest palette, tens of thousands
  // of times; as many sections, each unpacking to one byte.
  for (const size_t unpacked : {size_t{1} << 20, size_t{1}}) {
    SCOPED_TRACE(unpacked);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::string path = home + "/maps/busy.mapa";
    ASSERT_GT(vrltest::WriteManyPaletteMap(path, unpacked), 50000u);
    const ProgramRun r =
        vrltest::RunVrl(dir, home, {"+nosound", "+dontsavecfg"}, {{"VRL_VIDEO", "null"}, {"VRL_FIXED_CLOCK", "1"}},
                        "map dm1\nmap busy\ndee\nquit\n");
    ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 4000);
    const std::string refusal =
        "console: Could not load map " + path + ": the \"pal\" sections take more than 4194304 bytes of work to unpack";
    EXPECT_EQ(r.Count(refusal), 1) << r.out.substr(0, 4000);
    EXPECT_TRUE(r.Has("console: M:dm1")) << r.out.substr(0, 4000);
  }
}

}  // namespace
