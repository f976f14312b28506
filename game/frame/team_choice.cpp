/*
 * Draws the team selection panel and its three rows, with brackets around the one GameMenuRow
 * selects, while the overlay's count is above zero and the in-game menu is closed.
 */
#include "game/frame/team_choice.h"

#include <string>

#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {

constexpr int kRowFont = 4;

void DrawTeamChoice() {
  auto& f = Frame();
  auto& g = f.PowerGraph;
  const int menucolor = Vars().menucolor;
  const uint32_t panel = PanelColors[menucolor < 17 ? menucolor : 0];
  g.FillRect((g.Width - 640) / 2 + 208, 175, 224, 100, panel, 4);
  DrawCenteredText("^3Select team", 180, kRowFont);
  static const char* const kRows[3] = {"AUTO", "RED", "BLUE"};
  for (int row = 0; row < 3; ++row) {
    const std::string text = f.GameMenuRow == row ? std::string("[ ") + kRows[row] + " ]" : kRows[row];
    DrawCenteredText(text, 205 + 20 * row, kRowFont);
  }
}

}  // namespace

void TeamChoiceFrame() {
  auto& shown = ControlFrame().TeamMenuShown;
  if (Frame().GameMenuShown == 0 && shown > 0) DrawTeamChoice();
  // This stands apart from the drawing test, so the count also runs down while the in-game menu
  // hides the overlay: 3 becomes 2, then 1.
  if (shown > 1) --shown;
}

}  // namespace vrl
