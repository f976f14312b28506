// The plug-in reads the map: a cell's solid flag, whole cells, game
// objects and special objects, copied into its buffers.
#include <algorithm>

#include "game/botapi/bot_records.h"
#include "game/botapi/bot_routines.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

constexpr int kLastCell = kMapCellsMax - 1;

bool HasBuffer(const char* routine, const uint8_t* out) {
  if (out != nullptr) return true;
  BotFault(routine, "no buffer to fill");
  return false;
}

}  // namespace

uint8_t BD_TestBlocked(uint16_t x, uint16_t y) {
  const auto& g = Grid();
  // Cells are 32 pixels wide and 16 high. A pixel far off the map is pulled back to column
  // bricks_x + 1 (row bricks_y + 1), and the second clamp keeps the index inside MapCells even
  // when the grid has its full size.
  const int px = std::min<int>(x, g.bricks_x * 32 + 32);
  const int py = std::min<int>(y, g.bricks_y * 16 + 16);
  return g.MapCells[std::min(px / 32, kLastCell)][std::min(py / 16, kLastCell)].solid;
}

void BD_GetBrickStructure(uint16_t column, uint16_t row, uint8_t* out) {
  if (!HasBuffer("BD_GetBrickStructure", out)) return;
  // Both numbers are unsigned, so the upper bound is the only one to test; a refused cell leaves
  // the buffer as it was.
  if (column > kLastCell || row > kLastCell) {
    BotFault("BD_GetBrickStructure", "a cell outside the grid");
    return;
  }
  FillMapCellRecord(Grid().MapCells[column][row], out);
}

void BD_GetObjectStructure(uint16_t index, uint8_t* out) {
  if (!HasBuffer("BD_GetObjectStructure", out)) return;
  if (index > kMaxObjects - 1) {
    BotFaultLine("BD_GetObjectStructure: index", "^1BOT.DLL ERROR: Wrong ID requested in BD_GetObjectStructure");
    // The call goes on with the last object, so the buffer is filled even after a wrong index.
    index = kMaxObjects - 1;
  }
  FillObjectRecord(*GameObject(index), out);
}

void BD_GetSpecialObjectStructure(uint8_t slot, uint8_t* out) {
  if (!HasBuffer("BD_GetSpecialObjectStructure", out)) return;
  FillSpecialObjectRecord(SpecialObjs().SpecialObjects[slot], out);
}

}  // namespace vrl
