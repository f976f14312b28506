// The locations of the map being edited: creating, the rows the location
// panel lists, editing a row from typed text, deleting, and the location
// nearest to the cursor for the "Test Locations" display.
#pragma once
#include <string>

#include "editor/editor_state.h"

namespace vrl::editor {

constexpr char kNewLocationName[] = "LocationName";

// The location in `slot` when the slot is 1..50 and in use, else null.
TMapLocation* UsedLocation(EditorState& s, int slot);
// The lowest used location standing exactly on a cell, or 0.
int LocationOnCell(const EditorState& s, int x, int y);

// Fills the first free slot 1..50 (at 0, 0, named "LocationName") and puts
// it into editing; 0 when all 50 are used.
int CreateLocation(EditorState& s);

// The panel's rows of a location: pos_x, pos_y and text.
constexpr int kLocationRows = 3;
std::string LocationRowName(int row);
std::string LocationRowValue(const TMapLocation& l, int row);
// The prompt of a row, and the text its entry starts with.
std::string LocationRowPrompt(const EditorState& s, int row);
std::string LocationRowStart(const TMapLocation& l, int row);
// Sets row `row` of the edited location from typed text: an empty result
// when stored, else the message that refuses it. A name is cut to 64
// characters.
std::string SetLocationRow(EditorState& s, int row, const std::string& text);

std::string DeleteLocationQuestion(const EditorState& s, int slot);
// Frees the edited location's slot and ends editing.
void DeleteEditedLocation(EditorState& s);

// The used location nearest to cell (x, y), measured in pixels between
// cells (32 x 16), the lower slot on a tie; 0 when none is used.
int NearestLocation(const EditorState& s, int x, int y);
// "Zone: " and that location's name, or empty.
std::string ZoneText(const EditorState& s);

}  // namespace vrl::editor
