// The console words of the layers below the console: the line's words
// become the routine's arguments.
#include "game/console/lower_layer_words.h"

#include "game/frame/frame_state.h"
#include "tests/console/console_fixture.h"

namespace vrltest {
namespace {

class LowerLayerWords : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    vrl::RegisterFrameWords();
    vrl::RegisterSoundWords();
  }
};

TEST_F(LowerLayerWords, AviDemoTogglesAndNumbersFromItsWord) {
  const struct {
    const char* line;
    uint8_t on;
    uint32_t counter;
  } cases[] = {
      {"cl_avidemo 12", 1, 12},  // on, numbered from 12
      {"cl_avidemo 40", 0, 12},  // off: the number stays
      {"cl_avidemo abc", 1, 0},  // not a number: from 0
      {"cl_avidemo", 0, 0},     {"cl_avidemo $10", 1, 16},
  };
  for (const auto& c : cases) {
    Run(c.line);
    EXPECT_EQ(vrl::Vars().cl_avidemo, c.on) << c.line;
    EXPECT_EQ(vrl::Frame().AviFrameCounter, c.counter) << c.line;
  }
}

TEST_F(LowerLayerWords, FrameAndSoundWordsReachTheirRoutines) {
  vrl::Frame().InMenu = 1;
  EXPECT_EQ(Say("randommodels"), Lines{"This command is not available from mainmenu"});
  vrl::Frame().PowerGraph.Windowed = true;
  EXPECT_EQ(Say("r_displayrefresh 100"), Lines{"this command for fullscreen mode only"});
  vrl::Frame().PowerGraph.Windowed = false;
  EXPECT_EQ(Say("r_displayrefresh x"), Lines{"invalid value"});
  EXPECT_EQ(Say("r_displayrefresh 20"), Lines{"value out of range"});
  EXPECT_FALSE(Say("modelslist").empty()) << "a word of the sound folder";
}

}  // namespace
}  // namespace vrltest
