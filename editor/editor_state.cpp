/*
 * Returns parts of the editor state to their empty values; a new map runs the narrower resets and
 * then sets its own defaults.
 */
#include "editor/editor_state.h"

namespace vrl::editor {

void ClearGrid(EditorState& s) {
  for (auto& column : s.EdBricks) column.fill(0);
}

void ClearLocations(EditorState& s) {
  s.EdLocations.fill(TMapLocation{});
  s.EdSelectedLocation = 0;
}

void ClearPalette(EditorState& s) {
  s.EdCustomPalette = 0;
  s.EdPaletteData.clear();
  s.EdTransparent = 0;
  s.EdPaletteFileName.clear();
}

void NewMap(EditorState& s) {
  ClearGrid(s);
  s.EdSpecialObjects.fill(TSpecialObject{});
  // Object slots count from 0, so "none" has to be -1, while for locations 0 is free to mean it.
  s.EdSelectedObject = -1;
  ClearLocations(s);
  ClearPalette(s);
  s.EdMapWidth = kMinMapWidth;
  s.EdMapHeight = kMinMapHeight;
  s.EdMapName = "test map";
  s.EdMapAuthor = "unnamed";
  s.EdBackground = 0;
  s.EdShowCrosslines = 1;
  s.EdShowSpecialObjects = 1;
}

}  // namespace vrl::editor
