/*
 * Keeps one shared chat bar state and, while the frame state says chat is open, paints it from
 * that state on every call.
 */
#include "game/frame/chat_bar.h"

#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/texture_upload.h"
#include "game/world/state/game_vars.h"

namespace vrl {

ChatBarState& ChatBar() {
  static ChatBarState s;
  return s;
}

void DrawChatLine(int offset) {
  auto& f = Frame();
  if (!f.ChatOpen) return;
  auto& g = f.PowerGraph;
  // With a 480 pixel high surface and offset 20, the bar's top is at 428.
  const int y = g.Height - offset - 32;
  const int h = Textures().Fonts[0].TextHeight("a") + 1;
  // The menu colours are the first fourteen of the panel colours.
  const uint32_t fill = PanelColors[Vars().menucolor < 14 ? Vars().menucolor : 0];
  g.FillFrameRect(110, y, g.Width - 220, h, 0x77FFFFFF, fill, 4);
  // Carets show as typed, and the returned pen advance places the cursor right after the text.
  const int w = DrawPlainText(ChatBar().ChatText, 125, y, 1, 0xFFFFFFFF);
  DrawPlainText("_", 125 + w, y, 1, 0xFFFFFFFF);
  if (ChatBar().ChatTeam) DrawPlainText(">", 115, y, 0, 0xFF00FFFF);
  else DrawPlainText("]", 115, y, 0, 0xFFFFFFFF);
}

}  // namespace vrl
