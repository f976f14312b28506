/*
 * Goes through the special objects without changing them and gives active teleports and buttons
 * each their own check. Every failed condition adds a line, so one object can appear several
 * times.
 */
#include "editor/map_check.h"

namespace vrl::editor {

namespace {

// A cell of the editor's grid; a position beyond it holds nothing.
uint8_t CellAt(const EditorState& s, int x, int y) {
  // Object words are 16 bits wide and may name cells far beyond the 255 x 255 grid, so the bounds
  // must be tested before indexing.
  if (x < 0 || y < 0 || x >= kGridSide || y >= kGridSide) return BRICK_NONE;
  return s.Cell(x, y);
}

// Whether a button with this target opens something in the game. A pain
// area named 0 is always active, so only doors answer target 0.
bool TargetExists(const EditorState& s, uint16_t target) {
  for (const TSpecialObject& o : s.EdSpecialObjects) {
    if (o.active != 1 || o.targetname != target) continue;
    // With target 5, a door or a pain area named 5 is enough; with target 0, only a door named 0
    // counts.
    if (o.objtype == SOBJ_DOOR || (o.objtype == SOBJ_AREA_PAIN && target != 0)) return true;
  }
  return false;
}

void CheckTeleport(const EditorState& s, const TSpecialObject& o, const std::string& prefix,
                   std::vector<std::string>& out) {
  const uint16_t goto_x = o.Word(6), goto_y = o.Word(8);
  if (CellAt(s, o.x, o.y) != BRICK_NONE) out.push_back(prefix + " not stand on empty position.");
  // The destination may hold a low code, unlike the teleport's own cell, which must be empty: code
  // 35 passes and 36 is reported.
  if (CellAt(s, goto_x, goto_y) > BRICK_RESPAWN_RED) out.push_back(prefix + " teleport player to non empty position.");
  if (o.y < 2) out.push_back(prefix + " have incorrect \"pos_y\" value. it must be >= 2.");
  if (goto_y < 2) out.push_back(prefix + " have incorrect \"goto_y\" value. it must be >= 2.");
}

void CheckButton(const EditorState& s, const TSpecialObject& o, const std::string& prefix,
                 std::vector<std::string>& out) {
  const uint16_t target = o.Word(14);
  if (CellAt(s, o.x, o.y) != BRICK_NONE) out.push_back(prefix + " not stand on empty position.");
  // The search comes before the test for 0, so a button with target 0 is not reported when a door
  // named 0 exists.
  if (TargetExists(s, target)) return;
  if (target == 0) out.push_back(prefix + " have not a target.");
  else out.push_back(prefix + " have null target. door with same targetname does not exists.");
}

}  // namespace

std::vector<std::string> FindMapErrors(const EditorState& s) {
  std::vector<std::string> out;
  for (int slot = 0; slot < kSpecialObjectSlots; ++slot) {
    const TSpecialObject& o = s.EdSpecialObjects[static_cast<size_t>(slot)];
    // Inactive slots are skipped but still counted, so the number in a message is the object's
    // slot: with only slots 0 and 2 active, they appear as #0 and #2.
    if (o.active != 1) continue;
    if (o.objtype == SOBJ_TELEPORT) CheckTeleport(s, o, ">>> TELEPORT #" + std::to_string(slot), out);
    else if (o.objtype == SOBJ_BUTTON) CheckButton(s, o, ">>> BUTTON #" + std::to_string(slot), out);
  }
  return out;
}

}  // namespace vrl::editor
