/*
 * Slides the console panel down and up and paints it, one DrawConsole call per frame. Each call
 * first moves the height kept in ConsoleDrawState and applies the held scroll keys, then places
 * the text from the panel's new lower edge. The background goes first, since the text lies over
 * it. The typed line, the cursor and the scroll position come from the shared Console() record.
 */
#include "game/console/console_draw.h"

#include <algorithm>
#include <string>

#include "game/console/console_state.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/protocol/wire_values.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {

constexpr int kInputFont = 0, kHistoryFont = 1;
constexpr int kMaxShownLines = 31;

// The step is worked out in int and cut at both ends, as ConsoleHeight is unsigned: at speed 20
// and ch_conheight 240, 230 opens to 240, and 10 closes to 0 rather than wrapping.
void Animate(ConsoleDrawState& st, bool open) {
  const int speed = Vars().ch_conspeed;
  const int target = Vars().ch_conheight;
  if (open && st.ConsoleHeight < target) {
    st.ConsoleHeight = static_cast<uint16_t>(std::min(st.ConsoleHeight + speed, target));
  } else if (!open && st.ConsoleHeight > 0) {
    const int h = st.ConsoleHeight - speed;
    st.ConsoleHeight = static_cast<uint16_t>(h > 0 ? h : 0);
  }
}

void WheelScroll(const ConsoleDrawState& st, bool open) {
  auto& cs = Console();
  if (!open || cs.NoWheelConsoleScroll || PrintState().input_guard_frames != 0) return;
  const auto& in = Frame().DXInput;
  // The limit keeps the oldest lines in view: 100 lines at ch_conheight 240 give 100 + 1 - 16, so
  // the scroll stops at 85.
  if (in.KeyDown(st.ScrollUpKey) && static_cast<int64_t>(cs.ConsoleScroll) <
                                        static_cast<int64_t>(ConsoleHistorySize()) + 1 - Vars().ch_conheight / 15)
    ++cs.ConsoleScroll;
  if (in.KeyDown(st.ScrollDownKey) && cs.ConsoleScroll > 0) --cs.ConsoleScroll;
}

void Background(int h) {
  auto& g = Frame().PowerGraph;
  const uint32_t colour = ((Vars().ch_conalpha & 0xFFu) << 24) | 0xFFFFFFu;
  if (Textures().ConsolePictureLoaded) {
    const PowerImage& pic = Img(IMG_CONSOLE_PICTURE);
    g.Antialias = true;
    // Unstretched, the picture keeps the full surface height and slides with the edge: h 240 on a
    // surface 600 high puts its top at -360.
    const int top = Vars().ch_constretch ? 0 : h - g.Height;
    g.TexQuadColored(pic, 0, top, g.Width, top, g.Width, h, 0, h, 0, colour, 0x102);
    g.Antialias = false;
    return;
  }
  const PowerImage& tile = Img(IMG_CONSOLE);
  // Tiles are stacked upward from the lower edge; at h 240 the rows start at 112 and -16, and a
  // third is not drawn.
  for (int c = 0; c <= 8 && 128 * c < g.Width; ++c)
    for (int r = 0; r <= 4 && h - 128 * r > 0; ++r) g.DrawColored(tile, 128 * c, h - 128 * r - 128, colour, 0, 0x102);
}

void InputLine(int h) {
  const std::string& line = Console().ConsoleLine;
  const int32_t cursor = std::clamp<int32_t>(Console().ConsoleCursor, 0, static_cast<int32_t>(line.size()));
  const int y = h - 17;
  // Kept between frames so the drawing reuses its storage.
  static std::string text;
  if (static_cast<size_t>(cursor) == line.size()) {
    text.assign(line).append("^b_");
    DrawColorText(text, 8, y, kInputFont);
    return;
  }
  // The prompt and the plain text before the cursor.
  const int w = DrawnTextWidth("]", kInputFont) +
                DrawnTextWidth(std::string_view(line).substr(0, static_cast<size_t>(cursor)), kInputFont);
  // The cursor is drawn apart from the line here, because a mark put inside the text would shift
  // the characters after it.
  DrawColorText("^b_", w + 2, y, kInputFont);
  DrawColorText(line, 8, y, kInputFont);
}

}  // namespace

ConsoleDrawState& ConsoleDraw() {
  static ConsoleDrawState s;
  return s;
}

void ResetConsoleDraw() { ConsoleDraw() = ConsoleDrawState{}; }

void DrawConsole() {
  auto& st = ConsoleDraw();
  const bool open = Frame().ConsoleOpen != 0;
  if (!open && st.ConsoleHeight == 0) return;
  Animate(st, open);
  WheelScroll(st, open);
  const int h = st.ConsoleHeight;
  auto& g = Frame().PowerGraph;

  Background(h);
  Textures().Fonts[kInputFont].Scale = 256;

  int cx = 0, cy = 0, cw = 0, ch = 0;
  g.GetClipRect(cx, cy, cw, ch);
  const char* version = kProtocolVersion.data();
  DrawPlainText(version, cx + cw - ColorTextWidth(version, kInputFont) - 4, h - 17, kInputFont, 0xFF0000EE);
  DrawPlainText("]", 1, h - 17, kInputFont, 0xFFFFFFFF);
  InputLine(h);

  const size_t lines = ConsoleHistorySize();
  const size_t scroll = Console().ConsoleScroll;
  for (int k = 0; k < kMaxShownLines && static_cast<size_t>(k) < lines; ++k) {
    const size_t index = static_cast<size_t>(k) + scroll;
    // Row 0 is the lowest. At h 240 rows 0 to 15 pass the height test; higher ones would lie above
    // the surface.
    if (index >= lines || h - 30 - 15 * k <= -20) continue;
    DrawColorText(ConsoleHistoryLine(index), 1, h - 32 - 15 * k, kHistoryFont);
  }
  if (Console().ConsoleScroll > 0) DrawPlainText("^ ^ ^ ^ ^", 565, h - 30, kInputFont, 0xFFFFFFFF);
  g.Line(0, h, g.Width, h, 0xFFFFFFFF, 0);
}

}  // namespace vrl
