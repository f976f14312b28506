/*
 * Copies a fixed table of lines into the menu's credits list, which the credits page scrolls and
 * formats line by line.
 */
#include "game/menu/credits_text.h"

#include <string>

#include "game/menu/menu_state.h"

namespace vrl {

namespace {

// An empty string is a blank line and still takes one row on the page. The leading "=" is cut off
// before a heading is drawn.
constexpr const char* kCredits[] = {
    "=Vorlane",
    "a side-view arena shooter",
    "",
    "=Game code",
    "The Vorlane developers",
    "",
    "=Map editor, chat and settings programs",
    "The Vorlane developers",
    "",
    "=Art, fonts and sounds",
    "Made by the base data builder of this project",
    "Letters drawn from the DejaVu fonts",
    "",
    "=Maps",
    "Written by the project's map generator",
    "",
    "=Testing",
    "Everyone who played the nightly builds",
    "",
    "=Thanks",
    "The authors of SDL, Qt, bzip2 and libjpeg",
    "",
    "Press Space to scroll faster, Esc to go back",
};

}  // namespace

bool LoadCredits() {
  auto& c = Menu().Credits;
  // Replaces the old content, so a second call does not double the text.
  c.assign(std::begin(kCredits), std::end(kCredits));
  return !c.empty();
}

}  // namespace vrl
