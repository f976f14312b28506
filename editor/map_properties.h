// The map's properties as the "Map properties" dialog shows and stores
// them: size, background, name and author, each kept within its range.
#pragma once
#include <string>

#include "editor/editor_state.h"

namespace vrl::editor {

constexpr int kMaxMapNameLength = 70;  // name and author each

struct MapProperties {
  int width = kMinMapWidth;
  int height = kMinMapHeight;
  int background = 0;
  std::string name;
  std::string author;
};

// The values the dialog opens with.
MapProperties ReadMapProperties(const EditorState& s);
// Stores the values, each brought into its range: width 20..250, height
// 30..250, background 0..255, name and author cut to 70 characters. The
// cells are neither cleared nor moved.
void StoreMapProperties(EditorState& s, const MapProperties& p);

}  // namespace vrl::editor
