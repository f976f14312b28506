// The MIDI player with a file the mixer opens but cannot play: the base
// data's tune wrapped in a RIFF "RMID" file, which the synthesizer refuses
// as soon as it starts. The game says so once and stops the player, on the
// real clock for three seconds (the mixer's end notice comes on it),
// instead of starting the file again at every end notice.
#include <gtest/gtest.h>

#include <fstream>

#include "common/byte_io.h"
#include "run_program.h"

namespace {

using vrltest::ProgramRun;

// "RIFF" size "RMID" "data" size, the Standard MIDI File, a pad byte to an
// even length.
std::string RiffMidi(const std::string& smf) {
  vrl::ByteWriter w;
  const uint32_t pad = smf.size() % 2;
  w.Bytes("RIFF", 4);
  w.U32(static_cast<uint32_t>(12 + smf.size() + pad));
  w.Bytes("RMIDdata", 8);
  w.U32(static_cast<uint32_t>(smf.size()));
  w.Bytes(smf.data(), smf.size());
  if (pad) w.U8(0);
  return std::string(w.Data().begin(), w.Data().end());
}

TEST(VrlMidi, AFileTheMixerCannotPlayIsNotStartedAgainAndAgain) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string tune = home + "/music/vorlane.mid";
  const std::string smf = vrltest::ReadFile(tune);
  ASSERT_EQ(smf.rfind("MThd", 0), 0u);
  std::ofstream(tune, std::ios::binary | std::ios::trunc) << RiffMidi(smf);
  const ProgramRun r =
      vrltest::RunVrl(dir, home, {"+dontsavecfg"}, {{"VRL_VIDEO", "null"}, {"VRL_QUIT_AFTER", "150"}}, "midiplay\n");
  ASSERT_EQ(r.exit_code, 0) << r.out.substr(0, 4000);
  ASSERT_FALSE(r.Has("Sound disabled.")) << r.out.substr(0, 4000);
  EXPECT_EQ(r.Count("console: Playing midi \"vorlane.mid\""), 1) << r.out.substr(0, 4000);
  EXPECT_EQ(r.Count("console: Error playing midi \"vorlane.mid\" (it ended at once)"), 1) << r.out.substr(0, 4000);
  EXPECT_EQ(r.Count("console: No midi file of the music folder can be played: midi stopped"), 1)
      << r.out.substr(0, 4000);
}

}  // namespace
