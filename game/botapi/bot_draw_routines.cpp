// The plug-in's drawing and input routines. Drawing lands in the frame's
// open scene while DLL_MainLoop runs (above the world and the HUD, below
// the scoreboards, the menus and the console); at any other time it is
// refused.
#include <cstdlib>

#include "game/botapi/bot_host.h"
#include "game/botapi/bot_routines.h"
#include "game/frame/camera.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/world/ports/player_io.h"

namespace vrl {

namespace {

// Screen and map coordinates stay well inside this, so that adding the view
// offsets or a size never overflows.
constexpr int64_t kCoordinateLimit = 1 << 16;
constexpr int kLastFont = 6;

// The offset map coordinates get: the view offsets, or none.
struct Offset {
  int x = 0, y = 0;
};

bool MayDraw(const char* routine) {
  if (BotDll().InMainLoop) return true;
  BotFault(routine, "drawing outside DLL_MainLoop");
  return false;
}

// Every coordinate (and size) within the limit; the offset for `map`.
bool Place(const char* routine, std::initializer_list<int64_t> values, uint8_t map, Offset& offset) {
  if (!MayDraw(routine)) return false;
  for (const int64_t v : values) {
    if (std::llabs(v) > kCoordinateLimit) {
      BotFault(routine, "a coordinate far outside the screen");
      return false;
    }
  }
  if (map != 0) offset = {Camera().ViewOffsetX, Camera().ViewOffsetY};
  return true;
}

void Text(const char* routine, uint16_t x, uint16_t y, PluginBytes text_in, int font, uint8_t map) {
  std::string text;
  if (!ReadPluginText(text_in, text)) {
    BotFault(routine, "a text shorter than its length byte");
    return;
  }
  Offset o;
  if (Place(routine, {x, y}, map, o)) DrawColorText(text, x + o.x, y + o.y, font);
}

TPowerGraph& Graph() { return Frame().PowerGraph; }

}  // namespace

void BD_DrawText(uint16_t x, uint16_t y, PluginBytes text) { Text("BD_DrawText", x, y, text, 2, 0); }
void BD_DrawTextMap(uint16_t x, uint16_t y, PluginBytes text) { Text("BD_DrawTextMap", x, y, text, 2, 1); }

void BD_DrawTextEx(uint16_t x, uint16_t y, PluginBytes text, uint8_t font, uint8_t map) {
  Text("BD_DrawTextEx", x, y, text, font > kLastFont ? kLastFont : font, map);
}

void BD_FillRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, uint32_t effect, uint8_t map) {
  Offset o;
  if (Place("BD_FillRect", {x, y, w, h}, map, o)) Graph().FillRect(x + o.x, y + o.y, w, h, colour, effect);
}

void BD_Rectangle(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t frame_colour, uint32_t fill_colour,
                  uint32_t effect, uint8_t map) {
  Offset o;
  if (Place("BD_Rectangle", {x, y, w, h}, map, o))
    Graph().FillFrameRect(x + o.x, y + o.y, w, h, frame_colour, fill_colour, effect);
}

void BD_FillRectMap(const int32_t c[8], uint32_t colour, uint32_t effect, uint8_t map) {
  Offset o;
  if (Place("BD_FillRectMap", {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]}, map, o))
    Graph().FillQuad(c[0] + o.x, c[1] + o.y, c[2] + o.x, c[3] + o.y, c[4] + o.x, c[5] + o.y, c[6] + o.x, c[7] + o.y,
                     colour, effect);
}

void BD_FillRectMapEx(const int32_t c[8], const uint32_t colours[4], uint32_t effect, uint8_t map) {
  Offset o;
  if (Place("BD_FillRectMapEx", {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]}, map, o))
    Graph().FillQuadGradient(c[0] + o.x, c[1] + o.y, c[2] + o.x, c[3] + o.y, c[4] + o.x, c[5] + o.y, c[6] + o.x,
                             c[7] + o.y, colours[0], colours[1], colours[2], colours[3], effect);
}

void BD_Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t effect, uint8_t map) {
  Offset o;
  if (Place("BD_Line", {x1, y1, x2, y2}, map, o)) Graph().Line(x1 + o.x, y1 + o.y, x2 + o.x, y2 + o.y, colour, effect);
}

uint8_t BD_KeyPressed(uint8_t code) {
  if (Frame().ConsoleOpen) return 0;
  return IsInputDown(code) ? 1 : 0;
}

void BD_MouseDelta(int32_t* dx_dy) {
  if (dx_dy == nullptr) {
    BotFault("BD_MouseDelta", "no buffer to fill");
    return;
  }
  dx_dy[0] = PlayerInput().mouse_dx;
  dx_dy[1] = PlayerInput().mouse_dy;
}

}  // namespace vrl
