/*
 * Keeps one address field for the whole process and fills it from typed keys, a paste or a click
 * in the list. Keys and pastes both go through TypeAddressChar, so one filter and one length limit
 * hold for both. DrawAddressBox draws the field and handles the mouse and Enter in the same call,
 * and Enter hands the text to the console's connect command. Typing, clicks and Enter all wait
 * until the shared Menu().MenuInputDelay is zero.
 */
#include "game/menu/address_box.h"

#include <SDL.h>

#include <algorithm>

#include "common/key_codes.h"
#include "common/text_words.h"
#include "game/console/console_state.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_palette.h"
#include "game/menu/menu_state.h"
#include "game/net/net_state.h"
#include "game/world/ports/world_services.h"

namespace vrl {

namespace {

// The direct-connect screen of the multiplayer page takes typing.
bool TypingAccepted(const TComboBoxVRL& box) {
  const auto& f = Frame();
  // The 4 is the lobby state that the choice screen names kAddressBoxOpen, so the two must change
  // together.
  return Menu().MenuInputDelay == 0 && f.InMenu && Net().LobbyState == 4 && !box.open;
}

}  // namespace

TComboBoxVRL& AddressBox() {
  static TComboBoxVRL box;
  // Set again on each call; the text and the open flag live on in the static box between frames.
  box.items = &Net().ConnectHistory;
  return box;
}

bool IsAddressChar(int ch) {
  return ch == ':' || ch == '.' || ch == '/' || (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') ||
         (ch >= 'a' && ch <= 'z');
}

bool TypeAddressChar(std::string& text, int ch) {
  if (ch == kKeyBackspace) {
    // Backspace on an empty text changes nothing but still counts as taken.
    if (!text.empty()) text.pop_back();
    return true;
  }
  if (!IsAddressChar(ch) || text.size() >= kAddressMaxLen) return false;
  text.push_back(static_cast<char>(ch));
  return true;
}

void AddRecentAddress(TComboBoxVRL& box) {
  if (box.text.empty() || box.items == nullptr) return;
  auto& items = *box.items;
  const std::string key = LowerCase(box.text);
  for (size_t i = 0; i < items.size(); ++i) {
    // Case is ignored and the listed spelling stays: with A, B, C listed and c typed, the list
    // becomes C, B, A.
    if (LowerCase(items[i]) != key) continue;
    if (i > 0) std::swap(items[i], items[0]);
    return;
  }
  items.insert(items.begin(), box.text);
  if (items.size() > kRecentAddressMax) items.resize(kRecentAddressMax);
}

void DrawAddressBox(int x, int y, TComboBoxVRL& box) {
  auto& m = Menu();
  auto& f = Frame();
  auto& g = f.PowerGraph;
  static const std::vector<std::string> kNone;
  const auto& items = box.items ? *box.items : kNone;
  const int count = static_cast<int>(items.size());
  g.FillFrameRect(x, y, 220, 20, kMenuColour202, 0, kFxOpaque);
  MenuText(box.text, x + 2, y + 1, kFont2b);
  const int w = MenuTextWidth(box.text, kFont2b);
  if (f.FrameTime % 800 < 400) g.Line(x + w + 4, y + 2, x + w + 4, y + 17, kWhite, kFxOpaque);
  const bool on_arrow = PointerIn(x + 202, y + 1, x + 220, y + 19);
  g.DrawColoredScaled(Img(IMG_GUI), x + 202, y + 1, 330, on_arrow ? kMenuTint218 : kMenuTint202, 17, kFxAlpha);
  const bool click = MenuClicked() && m.MenuInputDelay == 0;
  if (click && on_arrow) {
    box.open = box.open ? 0 : 1;
    // The delay keeps the next frames from toggling the list again.
    m.MenuInputDelay = 2;
  } else if (box.open && count > 0) {
    g.FillFrameRect(x, y + 19, 220, 20 * count + 1, kMenuColour202, 0xAA000000u, kFxText);
    for (int i = 0; i < count; ++i) MenuText(items[static_cast<size_t>(i)], x + 2, y + 20 + 20 * i, kFont2b);
    if (PointerIn(x, y + 19, x + 220, y + 20 + 20 * count)) {
      for (int i = 0; i < count; ++i) {
        if (!PointerIn(x, y + 20 + 20 * i, x + 220, y + 38 + 20 * i)) continue;
        // Capped at 255 because the value is shifted into the top byte of the colour; a larger one
        // would lose its high bits.
        const uint32_t alpha = std::min<uint32_t>(f.GlowValue, 255);
        g.FillRect(x + 1, y + 19 + 20 * i, 218, 20, (alpha << 24) | (kMenuColour202 & 0xFFFFFFu), kFxText);
        if (click) {
          box.text = items[static_cast<size_t>(i)];
          box.open = 0;
        }
        break;
      }
    }
    if (click) box.open = 0;
  } else if (box.open) {
    // With no recent addresses the open list is only a thin strip, and a click closes it.
    g.FillFrameRect(x, y + 19, 220, 4, kMenuColour202, 0xAA000000u, kFxText);
    if (click) box.open = 0;
  }
  if (!box.open && m.MenuInputDelay == 0 && MenuInputDown(kKeyEnter) && !box.text.empty()) {
    AddRecentAddress(box);
    // The same road as a typed "connect": its checks and messages.
    ConsoleExecuteQuiet("connect " + box.text);
    m.MenuInputDelay = 2;
    MenuActionSound();
  }
}

bool AddressBoxKey(int ch) {
  auto& box = AddressBox();
  if (!TypingAccepted(box)) return false;
  return TypeAddressChar(box.text, ch);
}

bool AddressBoxPaste(const std::string& text) {
  auto& box = AddressBox();
  if (!TypingAccepted(box)) return false;
  bool took = false;
  for (char c : text) took = TypeAddressChar(box.text, static_cast<unsigned char>(c)) || took;
  return took;
}

}  // namespace vrl
