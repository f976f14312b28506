// The menu's numbered colours, in the renderer's order (alpha, blue, green,
// red from the top byte down).
//
// A picture is tinted (its own colours times the tint): the panels' frames
// and buttons with tint 202, and with tint 218 under the pointer, so they
// brighten when pointed at. A filled shape (a selected row's bar, an
// outline) takes its colour from the menu colours: colour 202 is the bar
// that grey (0xC0C0C0) and white row texts sit on, so it is dark enough for
// both to stay readable on it, and colour 186 is the bar of the server
// lists' selected row.
#pragma once
#include <cstdint>

namespace vrl {

constexpr uint32_t kMenuTint202 = 0xFFCACACAu;
constexpr uint32_t kMenuTint218 = 0xFFDADADAu;
constexpr uint32_t kMenuTint234 = 0xFFEAEAEAu;

// A deep blue: red 0x24, green 0x46, blue 0x8A.
constexpr uint32_t kMenuColour202 = 0xFF8A4624u;
constexpr uint32_t kMenuColour186 = 0xFFBABABAu;

// The grey of row texts beside white ones.
constexpr uint32_t kMenuGrey = 0xFFC0C0C0u;

}  // namespace vrl
