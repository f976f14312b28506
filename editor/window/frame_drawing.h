// The drawing steps of the editor's frame, in the order the frame calls
// them: water-illusion areas, bricks, the map border, the cross lines,
// objects with their labels and links, locations, the info bar, the
// cursor, the selection, the brush strip and the texts.
#pragma once
#include <QPainter>

#include "editor/editor_state.h"
#include "editor/window/editor_images.h"

namespace vrl::editor {

struct FrameCanvas {
  QPainter& p;
  const EditorState& s;
  const EditorImages& images;
  int width, height;  // the view's size
};

void DrawWaterIllusions(FrameCanvas& f);
void DrawBricks(FrameCanvas& f);
void DrawMapBorder(FrameCanvas& f);
void DrawCrosslines(FrameCanvas& f);
void DrawSpecialObjects(FrameCanvas& f);
void DrawLocations(FrameCanvas& f);
void DrawInfoBar(FrameCanvas& f);
void DrawCursor(FrameCanvas& f);
void DrawSelection(FrameCanvas& f);
void DrawBrushStrip(FrameCanvas& f);
void DrawTexts(FrameCanvas& f);
// "Zone: " and the name of the location nearest to the cursor.
void DrawZone(FrameCanvas& f);

// The texts' font: bold "verdana" 8 point.
QFont EditorFont();

}  // namespace vrl::editor
