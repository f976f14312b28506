/*
 * Runs a menu frame from background to present and carries page changes across frames.
 * GoToMenuPage only requests a page: it sets MenuFadeState 1 and a fade toward 255. MenuFadeStep
 * moves the level at the end of a presented frame, and once it reaches the target PageChangeSteps
 * switches the page and starts the fade back from black. They share Menu(), and MenuFrame fixes
 * the order: pointer, delay, page change, page, overlays, fade.
 */
#include "game/menu/menu_frame.h"

#include <algorithm>
#include <cmath>

#include "game/console/console_draw.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/frame/texture_upload.h"
#include "game/menu/connect_overlays.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_pages.h"
#include "game/net/net_state.h"
#include "game/platform/system_info.h"
#include "game/protocol/game_type.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {

constexpr uint8_t kShowNickSeconds = 5;

void TileBackground() {
  auto& g = Frame().PowerGraph;
  g.SetDrawOffset(0, 0);
  g.ResetClipRect();
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 2; ++j)
      if (256 * i < g.Width && 256 * j < g.Height) g.Draw(Img(IMG_BG_MENU), 256 * i, 256 * j, 0, kFxOpaque);
}

void PageChangeSteps() {
  auto& m = Menu();
  auto& f = Frame();
  if (m.MenuFadeState == 1 && m.FadeLevel == m.FadeTarget) {
    f.DXTimer.SetFPS(50);
    m.MenuEditField = 0;
    m.MenuFadeState = 2;
    m.MenuPage = m.MenuTargetPage;
    MenuFadeFromBlack();
  }
  // Follows in the same call when the block above has just set state 2. MenuTargetPage still tells
  // a game start from a page here, so it is cleared only afterwards.
  if (m.MenuFadeState == 2) {
    if (m.MenuTargetPage == kPageStartGame) {
      f.InMenu = 0;
      StartGame();
      if (Vars().autoshownick) {
        Hud().ShowNickTimer = kShowNickSeconds + 2;
        Vars().shownick = 1;
      }
    }
    m.MenuTargetPage = 0;
    m.MenuEditField = 0;
    m.MenuFadeState = 0;
    FitViewToMap();
  }
}

void DrawPointerAndConsole() {
  auto& g = Frame().PowerGraph;
  g.SetDrawOffset(0, 0);
  g.ResetClipRect();
  g.DrawColoredScaled(Img(IMG_CURSORZ), Frame().CursorX, Frame().CursorY, 256, 0xEE1111FFu, Menu().MenuCursorFrame,
                      kFxText);
  DrawConsole();
}

}  // namespace

// Under the pointer the value swings between 15 and 255 in steps of 15, and a frame that turns the
// direction leaves it unchanged. Off the element it sinks to 15 and rests there, which is why
// GoToMenuPage sets values to 0 for the main page.
void UpdateGlow(MenuGlow& glow, bool inside) {
  if (inside) {
    if (glow.rising) {
      if (glow.value >= 255) glow.rising = 0;
      else glow.value += 15;
    } else {
      if (glow.value < 16) glow.rising = 1;
      else glow.value -= 15;
    }
  } else if (glow.value > 15) {
    glow.value -= 15;
  }
}

uint32_t GlowColour(const MenuGlow& glow) {
  return (static_cast<uint32_t>(std::clamp(glow.value, 0, 255)) << 24) + 0xFFFFFFu;
}

bool PointerOnBackButton() { return PointerIn(10, 415, 110, 465); }
bool PointerOnRightButton() { return PointerIn(520, 415, 621, 465); }

bool DrawBackButton() {
  auto& m = Menu();
  auto& g = Frame().PowerGraph;
  const bool over = PointerOnBackButton();
  UpdateGlow(m.Glows[kGlowBack], over);
  g.Draw(Img(IMG_BUTTONS), 0, 410, 0, kFxAlpha);
  g.DrawColored(Img(IMG_BUTTONS), 0, 410, GlowColour(m.Glows[kGlowBack]), 1, kFxAddText);
  return over;
}

bool DrawRightButton(int face_pattern) {
  auto& m = Menu();
  auto& g = Frame().PowerGraph;
  const bool over = PointerOnRightButton();
  UpdateGlow(m.Glows[kGlowRight], over);
  g.Draw(Img(IMG_BUTTONS), 510, 410, face_pattern, kFxAlpha);
  g.DrawColored(Img(IMG_BUTTONS), 510, 410, GlowColour(m.Glows[kGlowRight]), face_pattern + 1, kFxAddText);
  return over;
}

void GoToMenuPage(uint8_t page) {
  auto& m = Menu();
  if (page == kPageMain) {
    for (int i = 0; i < 6; ++i) m.Glows[static_cast<size_t>(i)].value = 0;
    m.Glows[kGlowBack].value = 0;
    m.Glows[kGlowRight].value = 0;
  }
  if (page == kPageMultiplayer) Net().MultiplayerScreen = 0;
  if (page == kPageLocalGame && IsTeamGame()) Vars().gametype = GT_DEATHMATCH;
  MenuActionSound();
  m.MenuEditField = 0;
  m.MenuEditMaxLen = 0;
  m.MenuEditText.clear();
  m.MenuInputDelay = 20;
  m.MenuFadeState = 1;
  m.MenuTargetPage = page;
  m.MenuItem = 0;
  // Level and target must differ here, or PageChangeSteps would switch the page before any
  // fade-out.
  m.FadeLevel = 0;
  m.FadeTarget = 255;
}

void MenuFadeStep() {
  auto& m = Menu();
  auto& g = Frame().PowerGraph;
  g.SetDrawOffset(0, 0);
  g.ResetClipRect();
  if (Vars().menuanimation) {
    // Black at alpha FadeLevel; at 0 it would leave the frame as it is.
    const auto alpha = static_cast<uint32_t>(std::clamp(std::nearbyint(m.FadeLevel), 0.0, 255.0));
    if (alpha > 0) g.FillRect(0, 0, g.Width, g.Height, alpha << 24, kFxText);
  }
  if (m.FadeLevel == m.FadeTarget) return;
  if (!Vars().menuanimation) {
    m.FadeLevel = m.FadeTarget;
    return;
  }
  // From 0 the level goes 35, 70 and so on to 245, then 280 is clamped to 255: 8 steps. The
  // equality test above needs the level to land exactly, so targets have to be 0 or 255.
  m.FadeLevel += m.FadeLevel < m.FadeTarget ? 35 : -35;
  m.FadeLevel = std::clamp(m.FadeLevel, 0.0, 255.0);
}

void MenuShowMessageBox() {
  auto& m = Menu();
  m.MenuInputDelay = 15;
  m.MenuTargetPage = 0;
  // Equal level and target let PageChangeSteps finish a pending change (MenuFadeState 1) at its
  // next run, now to page 0. When no change is pending, the page stays.
  m.FadeLevel = 0;
  m.FadeTarget = 0;
}

void MenuFadeFromBlack() {
  Menu().FadeLevel = 255;
  Menu().FadeTarget = 0;
}

void MenuReturned() {
  auto& m = Menu();
  m.MenuPage = 0;
  m.MenuTargetPage = 0;
  m.MenuFadeState = 0;
}

void TakeMenuPointer() {
  auto& m = Menu();
  const auto& f = Frame();
  // A surface 800 wide puts the origin at 80, so a cursor at 100 becomes 20 in menu coordinates.
  m.OriginX = (f.PowerGraph.Width - 640) / 2;
  m.OriginY = (f.PowerGraph.Height - 480) / 2;
  m.PointerX = f.CursorX - m.OriginX;
  m.PointerY = f.CursorY - m.OriginY;
}

void MenuFrame() {
  auto& m = Menu();
  auto& f = Frame();
  auto& g = f.PowerGraph;
  // The menus read the pointer where it is: it is not held in the window.
  HoldMouse(false);
  TakeMenuPointer();
  m.Activated = 0;
  m.FrameEnded = 0;
  TileBackground();
  g.SetDrawOffset(m.OriginX, m.OriginY);
  g.ResetClipRect();
  if (++m.CursorDivider >= 2) {
    m.CursorDivider = 0;
    m.MenuCursorFrame = m.MenuCursorFrame < 10 ? static_cast<uint8_t>(m.MenuCursorFrame + 1) : 0;
  }
  // Counted down before the pages run: a delay of 5 set by a page reads 0 in the fifth frame
  // after.
  if (m.MenuInputDelay > 0) --m.MenuInputDelay;
  PageChangeSteps();
  DrawMenuPage();
  if (!m.FrameEnded && !f.CloseRequested) ConnectOverlays();
  // Tested again because ConnectOverlays may have run in between. MouseClicked is cleared on this
  // way out too, so a click does not carry over into the next frame.
  if (m.FrameEnded || f.CloseRequested) {
    f.MouseClicked = 0;
    return;
  }
  f.MenuEditActive = m.MenuEditField != 0 ? 1 : 0;
  if (m.MenuEditField == 0) DrawPointerAndConsole();
  // Drawn after the page and the pointer so that the black covers them as well.
  MenuFadeStep();
  g.EndScene();
  g.Present();
  f.MouseClicked = 0;
}

}  // namespace vrl
