// A known state of the world and the frame for every frame test.
#pragma once
#include <gtest/gtest.h>

#include "game/frame/console_window.h"
#include "game/frame/frame_reset.h"
#include "game/frame/frame_state.h"
#include "game/world/match/match_start.h"
#include "game/world/match/world_reset.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrltest {

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::ResetFrame();
  }
  void TearDown() override {
    vrl::ResetFrame();
    vrl::ResetWorld();
  }
  // The newest console history line (colour codes kept).
  static std::string LastPrinted() {
    return vrl::ConsoleHistorySize() > 0 ? vrl::ConsoleHistoryLine(0) : std::string();
  }
};

}  // namespace vrltest
