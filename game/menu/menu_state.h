// The globals of the front-end menus: the page shown and the page change
// with its fade, the input delay, the highlight glows, the message box's
// part of the menu, the two file browsers and the credits. One instance,
// reset by ResetMenuState (InMenu itself is the frame's, Frame().InMenu).
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/key_codes.h"

namespace vrl {

// Page numbers.
constexpr uint8_t kPageMain = 0, kPageLocalGame = 1, kPagePlayer1 = 2, kPagePlayer2 = 3, kPageSetup = 4,
                  kPageCredits = 5, kPageDemos = 6, kPageMultiplayer = 8, kPageControls1 = 9, kPageControls2 = 10;
constexpr uint8_t kPageStartGame = 33;  // not a page: reaching it leaves the menu and starts the game

// The highlight of one element that glows under the pointer.
struct MenuGlow {
  int32_t value = 0;
  uint8_t rising = 0;
};

// Glow records: six main-menu items, the back button, the right-hand
// button and two further buttons of the multiplayer page.
constexpr int kGlowBack = 6, kGlowRight = 7, kGlowMulti1 = 8, kGlowMulti2 = 9, kGlowCount = 10;

// One file browser: the entries shown (sub-folders first, then game
// files), the absolute folder shown and the selection.
struct FileBrowser {
  std::vector<std::string> List;
  std::string Folder;
  int32_t Sel = 0;
  int32_t Top = 0;
};

// The held input the pages read in one menu frame. The key router's
// front-end menu handler records it from the frame's poll; a frame that a
// handler before it took (the open console) leaves it empty.
struct MenuFrameInput {
  // Held in the poll: keys, mouse buttons and the wheel steps (253 up, 254
  // down), by input code (common/key_codes.h).
  std::array<uint8_t, kKeyCodeCount> held{};
  uint8_t moved = 0;    // the mouse moved since the previous poll
  uint8_t clicked = 0;  // the left button came up since the previous frame
};

struct MenuState {
  uint8_t MenuPage = 0;
  uint8_t MenuTargetPage = 0;
  uint8_t MenuFadeState = 0;  // 0 idle, 1 fading out toward a page change, 2 page just changed
  double FadeLevel = 0;
  double FadeTarget = 0;
  uint8_t MenuItem = 0;
  uint8_t MenuPrevItem = 0;
  uint8_t MenuFocus = 0;
  uint8_t MenuEditField = 0;
  uint8_t MenuEditMaxLen = 0;
  std::string MenuEditText;
  int32_t MenuInputDelay = 0;
  uint8_t MenuCursorFrame = 0;
  uint8_t CursorDivider = 0;
  uint8_t PropsFromSetup = 0;
  uint8_t ConnectChoice = 0;  // the multiplayer page's highlighted connection row
  std::array<MenuGlow, kGlowCount> Glows{};

  // The pointer in menu coordinates and the origin of the menu area on the
  // drawing surface, taken at the start of every menu frame.
  int32_t PointerX = 0, PointerY = 0;
  int32_t OriginX = 0, OriginY = 0;
  MenuFrameInput Input;
  // Set by Enter or a click on pages that use one; cleared every frame.
  uint8_t Activated = 0;
  // The frame ended early (quit, a demo started): no overlay, no present.
  uint8_t FrameEnded = 0;

  FileBrowser MapBrowser;
  FileBrowser DemoBrowser;
  int32_t PreviewMapIndex = -2;
  // A map file the loader refused for the preview: not tried again until
  // another map loaded.
  std::string PreviewRefusedPath;

  // The demos page's question before a demo file is deleted.
  uint8_t ConfirmDelete = 0;
  std::string ConfirmDeleteName;

  // The credits text and its scroll counter (starts at -1111 when the page
  // opens; half of it is the upward shift in pixels).
  std::vector<std::string> Credits;
  int32_t CreditsScroll = 0;
};

MenuState& Menu();
// Tests: every menu value back to its start value.
void ResetMenuState();

}  // namespace vrl
