/*
 * Prints the state of the object pool and of the map's special objects to the console. Both
 * handlers walk a fixed-size array from slot 0 up, skip the slots not in use and change nothing,
 * so the output follows slot order and its indexes can be matched with the arrays.
 */
#include "game/console/object_dump.h"

#include <string>

#include "game/console/console_exec.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/ports/console_print.h"

namespace vrl {
namespace {

// Every live or dying object: kind, network id, slot, age and state.
void CmdObjDump(const ConsoleLine&) {
  ConsolePrint("map objects:");
  for (int i = 0; i < kMaxObjects; ++i) {
    const TMonoSprite& o = *GameObject(i);
    // The test relies on the order of the state values: anything from kObjFree up counts as an
    // empty slot. The dead value printed below tells the remaining states apart.
    if (o.dead >= kObjFree) continue;
    // The number after "#" is the network id and the one after "id:" is the pool slot: a grenade
    // with dxid 300 in slot 7 starts "grenade #300 id:7".
    ConsolePrint(o.objname.Str() + " #" + std::to_string(o.dxid) + " id:" + std::to_string(i) +
                 " FRAME:" + std::to_string(o.age) + " dead:" + std::to_string(o.dead));
  }
}

// Every slot in use, one line per word (word 20 is not listed).
void CmdSObjDump(const ConsoleLine&) {
  ConsolePrint("map special objects:");
  const auto& so = SpecialObjs();
  for (int i = 0; i < kSpecialObjectSlots; ++i) {
    const TSpecialObject& o = so.SpecialObjects[i];
    if (o.active != 1) continue;
    const std::string head = "ddd[" + std::to_string(i) + "].";
    // The order of the pairs is the order of the printed lines, and each value is widened to int
    // first. For slot 4 with x 12 the first line reads "ddd[4].x:=12;". Listing another field
    // takes just one more pair.
    const struct {
      const char* name;
      int value;
    } words[] = {{"x", o.x},           {"y", o.y},
                 {"lenght", o.lenght}, {"dir", o.dir},
                 {"wait", o.wait},     {"targetname", o.targetname},
                 {"target", o.target}, {"objtype", o.objtype},
                 {"orient", o.orient}, {"nowanim", o.nowanim}};
    for (const auto& w : words) ConsolePrint(head + w.name + ":=" + std::to_string(w.value) + ";");
    ConsolePrint("--------------------");
  }
}

}  // namespace

void RegisterObjectDumpCommands() {
  RegisterConsoleCommand("objdump", CmdObjDump);
  RegisterConsoleCommand("sobjdump", CmdSObjDump);
}

}  // namespace vrl
