// The one-line chat bar over the game: its text and mode, and its drawing
// (called by the HUD with the HUD's bottom offset). Typing into it is the
// console's (game/console/console_typing.h); ChatOpen and ChatKeyLockUntil
// are Frame().ChatOpen and Frame().KeyLockUntil.
#pragma once
#include <cstdint>
#include <string>

namespace vrl {

struct ChatBarState {
  std::string ChatText;
  uint8_t ChatTeam = 0;
};
ChatBarState& ChatBar();

// Draws the open chat bar `offset` pixels above the bottom: the bar in the
// `menucolor` colour, the text with its cursor and the prompt.
void DrawChatLine(int offset);

}  // namespace vrl
