// The drop-down address box of the direct-connect screen: the address typed
// or chosen and the list of recent addresses (newest first, at most six),
// which is the connect history kept in the start-up settings file. Also the
// routine that brings the game's own window to the front.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrl {

struct TComboBoxVRL {
  std::vector<std::string>* items = nullptr;  // the recent addresses
  uint8_t open = 0;
  std::string text;
};

// The one box; its items are the frame's ConnectHistory.
TComboBoxVRL& AddressBox();

constexpr size_t kAddressMaxLen = 21;
constexpr size_t kRecentAddressMax = 6;

// Whether a typed character may enter an address: ":", ".", "/", digits
// and letters.
bool IsAddressChar(int ch);
// Applies one typed character to a text: Backspace (8) removes the last
// character, an address character is appended while the text is shorter
// than 21 characters; true when the character was taken.
bool TypeAddressChar(std::string& text, int ch);

// Remembers the box's text at the head of its items: an address already
// listed swaps places with the first; a new one goes first and pushes out
// a seventh.
void AddRecentAddress(TComboBoxVRL& box);

// Draws and handles the box at (x, y) for one frame.
void DrawAddressBox(int x, int y, TComboBoxVRL& box);

// The main window's character and paste handlers for the box (taken only
// on the direct-connect screen with the list closed).
bool AddressBoxKey(int ch);
bool AddressBoxPaste(const std::string& text);

}  // namespace vrl
