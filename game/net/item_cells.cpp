/*
 * Server and client walk the item cells through the same filter, so what the one announces and the
 * other hides is chosen by one rule.
 */
#include "game/net/item_cells.h"

#include "common/map_file.h"
#include "game/world/map/map_grid.h"
#include "game/world/ports/event_out.h"

namespace vrl {

namespace {

bool IsItemCode(uint8_t code) { return code >= BRICK_SHOTGUN && code <= BRICK_TRIX_ROCKET_LAUNCHER; }

template <class F>
void ForEachItemCell(F&& f) {
  for (const CellPos& pos : RuleCells()) {
    TMapCell* c = MapCell(pos.x, pos.y);
    if (c != nullptr && IsItemCode(c->code)) f(pos, *c);
  }
}

}  // namespace

void SendPresentItemsTo(const std::string& address, uint16_t port) {
  ForEachItemCell([&](const CellPos& pos, const TMapCell& c) {
    // An item with a countdown of 1 or more is still away and goes unsent, so the newcomer keeps
    // it hidden.
    if (c.countdown < 1) SendToAddress(address, port, ItemRespawnMsg{.column = pos.x, .row = pos.y});
  });
}

void MarkItemsAbsent() {
  ForEachItemCell([](const CellPos&, TMapCell& c) { c.countdown = 2; });
}

}  // namespace vrl
