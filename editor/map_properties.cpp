/*
 * Copies the map's size, background and names between the editor state and the dialog's values,
 * clamping numbers before narrowing them to bytes, so a width of 300 becomes 250 instead of
 * wrapping to 44.
 */
#include "editor/map_properties.h"

#include <algorithm>

namespace vrl::editor {

MapProperties ReadMapProperties(const EditorState& s) {
  return MapProperties{s.EdMapWidth, s.EdMapHeight, s.EdBackground, s.EdMapName, s.EdMapAuthor};
}

void StoreMapProperties(EditorState& s, const MapProperties& p) {
  s.EdMapWidth = static_cast<uint8_t>(std::clamp(p.width, kMinMapWidth, kMapMaxSide));
  s.EdMapHeight = static_cast<uint8_t>(std::clamp(p.height, kMinMapHeight, kMapMaxSide));
  s.EdBackground = static_cast<uint8_t>(std::clamp(p.background, 0, 255));
  s.EdMapName = p.name.substr(0, kMaxMapNameLength);
  s.EdMapAuthor = p.author.substr(0, kMaxMapNameLength);
}

}  // namespace vrl::editor
