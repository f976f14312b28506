// A demo started from the menu begins in black: the menu's fade starts at
// its darkest and clears over the first frames of playback, as a game
// started from the menu does; a demo that is refused leaves the fade as it
// was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/console/console_exec.h"
#include "game/console/console_reset.h"
#include "game/demo/demo_state.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_state.h"
#include "game/wiring/install_game.h"
#include "game/world/map/map_search.h"
#include "game/world/match/world_reset.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/common/test_dir.h"
#include "tests/world/players/open_map_fixture.h"

namespace vrl {
namespace {

constexpr uint8_t kDemosPage = 6;

class DemoStartFade : public openmap::OpenMapFixture {
 protected:
  void SetUp() override {
    ResetWorld();
    ResetFrame();
    ResetConsole();
    ResetDemoState();
    ResetMenuState();
    InstallGame();
    MapSearch().BaseDir = dir_.Path();
    std::filesystem::create_directories(dir_ / "demos");
    // A short recording of an open map, then back in the menu.
    BuildMap(20, 12);
    Frame().InMenu = 0;
    ConsoleExecuteLineQuiet("record start");
    ConsoleExecuteLineQuiet("stoprecord");
    ConsoleExecuteLineQuiet("disconnect");
  }
  void TearDown() override {
    ConsoleExecuteLineQuiet("disconnect");
    ResetMenuState();
    ResetDemoState();
    ResetWorldServices();
    MapSearch().BaseDir.clear();
  }

  // The demos page shown, its fade at rest.
  static void OnTheDemosPage() {
    ASSERT_EQ(Frame().InMenu, 1);
    Menu().MenuPage = kDemosPage;
    Menu().FadeLevel = 0;
    Menu().FadeTarget = 0;
  }

  // FadeLevel after each of `frames` fade steps.
  static std::vector<int> Levels(int frames) {
    std::vector<int> out;
    for (int i = 0; i < frames; ++i) {
      MenuFadeStep();
      out.push_back(static_cast<int>(Menu().FadeLevel));
    }
    return out;
  }

  vrltest::TempDir dir_;
};

TEST_F(DemoStartFade, PlaybackStartsFromBlackAndClears) {
  ASSERT_TRUE(std::filesystem::exists(dir_ / "demos/start.vdm"));
  const struct {
    uint8_t animation;
    std::vector<int> levels;  // after each game frame's fade step
  } cases[] = {
      {1, {220, 185, 150, 115, 80, 45, 10, 0, 0}},
      // Without menu animation the fade ends at the first step.
      {0, {0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.animation));
    Vars().menuanimation = c.animation;
    OnTheDemosPage();
    ConsoleExecuteQuiet("demo start");
    ASSERT_EQ(Match().DemoPlaying, 1);
    EXPECT_EQ(Frame().InMenu, 0);
    EXPECT_EQ(Menu().FadeLevel, 255);
    EXPECT_EQ(Menu().FadeTarget, 0);
    EXPECT_EQ(Levels(static_cast<int>(c.levels.size())), c.levels);
    ConsoleExecuteLineQuiet("disconnect");
  }
}

// A demo that does not start changes nothing of the menu's fade.
TEST_F(DemoStartFade, ARefusedDemoLeavesTheFade) {
  std::ofstream(dir_ / "demos/broken.vdm") << "VRLDEMO-not a stream";
  for (const char* name : {"missing", "broken"}) {
    SCOPED_TRACE(name);
    OnTheDemosPage();
    ConsoleExecuteQuiet(std::string("demo ") + name);
    EXPECT_EQ(Match().DemoPlaying, 0);
    EXPECT_EQ(Frame().InMenu, 1);
    EXPECT_EQ(Menu().FadeLevel, 0);
    EXPECT_EQ(Menu().FadeTarget, 0);
  }
}

}  // namespace
}  // namespace vrl
