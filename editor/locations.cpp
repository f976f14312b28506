/*
 * Manages the map's location slots: finding, filling, editing as text and freeing them.
 * EdSelectedLocation links the steps: creating a location sets it, and row edits and deletion act
 * on the slot it names. Searches run from slot 1 upwards and use 0 for "none", so the lowest slot
 * wins.
 */
#include "editor/locations.h"

#include <cmath>

#include "editor/property_input.h"

namespace vrl::editor {

namespace {

TMapLocation* EditedLocation(EditorState& s) { return UsedLocation(s, s.EdSelectedLocation); }

}  // namespace

TMapLocation* UsedLocation(EditorState& s, int slot) {
  if (slot < 1 || slot > kMaxMapLocations) return nullptr;
  TMapLocation& l = s.EdLocations[static_cast<size_t>(slot)];
  // The pointer leads into the state's own array, so a write through it changes the map directly.
  return l.used != 0 ? &l : nullptr;
}

int LocationOnCell(const EditorState& s, int x, int y) {
  for (int slot = 1; slot <= kMaxMapLocations; ++slot) {
    const TMapLocation& l = s.EdLocations[static_cast<size_t>(slot)];
    if (l.used != 0 && l.x == x && l.y == y) return slot;
  }
  return 0;
}

int CreateLocation(EditorState& s) {
  for (int slot = 1; slot <= kMaxMapLocations; ++slot) {
    TMapLocation& l = s.EdLocations[static_cast<size_t>(slot)];
    if (l.used != 0) continue;
    // Clearing the slot first makes the new location start at 0, 0 whatever the unused slot still
    // held.
    l = TMapLocation{};
    l.used = 1;
    l.name = kNewLocationName;
    s.EdSelectedLocation = slot;
    return slot;
  }
  return 0;
}

std::string LocationRowName(int row) {
  static const char* const kNames[kLocationRows] = {"pos_x", "pos_y", "text"};
  return row >= 0 && row < kLocationRows ? kNames[row] : "";
}

std::string LocationRowValue(const TMapLocation& l, int row) {
  switch (row) {
    case 0:
      return std::to_string(l.x);
    case 1:
      return std::to_string(l.y);
    case 2:
      return l.name.Str();
    default:
      return {};
  }
}

std::string LocationRowPrompt(const EditorState& s, int row) {
  switch (row) {
    case 0:
      return "value(0-" + std::to_string(s.EdMapWidth - 1) + ").";
    case 1:
      return "value(0-" + std::to_string(s.EdMapHeight - 1) + ").";
    default:
      return "value(64 chars max).";
  }
}

// A name is offered for correction, while a coordinate is typed afresh.
std::string LocationRowStart(const TMapLocation& l, int row) { return row == 2 ? l.name.Str() : ""; }

std::string SetLocationRow(EditorState& s, int row, const std::string& text) {
  TMapLocation* l = EditedLocation(s);
  // With nothing being edited, or an unknown row, the result is empty just as after a successful
  // store, so callers cannot tell the two apart.
  if (l == nullptr || row < 0 || row >= kLocationRows) return {};
  if (row == 2) {
    l->name = text;  // the name holds 64 characters: the rest is cut
    return {};
  }
  // On a map 20 wide, pos_x takes 0 to 19. Map sides are bytes, so the upper bound never exceeds
  // 254 and an accepted value fits the cast below.
  const int high = (row == 0 ? s.EdMapWidth : s.EdMapHeight) - 1;
  const TypedValue v = ReadTypedValue(text, 0, high);
  if (!v.ok) return v.message;
  (row == 0 ? l->x : l->y) = static_cast<uint8_t>(v.value);
  return {};
}

std::string DeleteLocationQuestion(const EditorState& s, int slot) {
  // The range test guards the array index; a slot outside it still gets a question, with an empty
  // name.
  const std::string name =
      slot >= 1 && slot <= kMaxMapLocations ? s.EdLocations[static_cast<size_t>(slot)].name.Str() : "";
  return "delete location #" + std::to_string(slot) + " (" + name + ") ?";
}

void DeleteEditedLocation(EditorState& s) {
  if (TMapLocation* l = EditedLocation(s)) *l = TMapLocation{};
  s.EdSelectedLocation = 0;
}

int NearestLocation(const EditorState& s, int x, int y) {
  int best = 0;
  long best_distance = 0;
  for (int slot = 1; slot <= kMaxMapLocations; ++slot) {
    const TMapLocation& l = s.EdLocations[static_cast<size_t>(slot)];
    if (l.used == 0) continue;
    const double dx = (l.x - x) * double{kCellWidth}, dy = (l.y - y) * double{kCellHeight};
    const long d = std::lround(std::sqrt(dx * dx + dy * dy));
    // The first used slot is taken at any distance; later ones must be strictly nearer. A location
    // one column away (32) ties with one two rows away (32), and the lower slot stays.
    if (best == 0 || d < best_distance) {
      best = slot;
      best_distance = d;
    }
  }
  return best;
}

std::string ZoneText(const EditorState& s) {
  const int slot = NearestLocation(s, s.EdCursorX, s.EdCursorY);
  if (slot == 0) return {};
  return "Zone: " + s.EdLocations[static_cast<size_t>(slot)].name.Str();
}

}  // namespace vrl::editor
