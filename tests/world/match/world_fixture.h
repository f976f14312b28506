// A known world for each test: empty slots, a free object pool, an empty
// console, no services installed, and recorders for what the world sends up.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/world/match/world_reset.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrltest {

struct Recorded {
  std::vector<std::string> window_lines;  // console window lines
  std::vector<std::string> bot_messages;  // plug-in console events
  std::vector<int> bot_added_slots;       // plug-in AddPlayer events (slot of the player)
  struct Sound {
    int id;
    double x, y;
  };
  std::vector<Sound> sounds;
  int message_box_requests = 0;
};

inline Recorded& Rec() {
  static Recorded r;
  return r;
}

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ResetWorld();
    vrl::Vars().messagetime = 125;
    vrl::Vars().log = 1;
    Rec() = Recorded{};
    vrl::WorldToFrame().ConsoleWindowLine = [](const std::string& l) { Rec().window_lines.push_back(l); };
    vrl::BotPort().ConsoleMessage = [](const std::string& t) { Rec().bot_messages.push_back(t); };
    vrl::BotPort().AddPlayer = [](const vrl::Tplayer& p) { Rec().bot_added_slots.push_back(vrl::PlayerSlot(&p)); };
    vrl::WorldToSound().PlaySoundAt = [](int id, double x, double y) { Rec().sounds.push_back({id, x, y}); };
    vrl::WorldToMenu().ShowMessageBox = [] { ++Rec().message_box_requests; };
  }
  void TearDown() override { vrl::ResetWorldServices(); }

  // A plug-in that may run: a library handle and no demo.
  static void LoadBotPlugin() {
    static int fake_library;
    vrl::BotHost().BotDllHandle = &fake_library;
  }
};

}  // namespace vrltest
