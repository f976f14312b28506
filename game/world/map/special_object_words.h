// The run-time meaning of the type words of a special map object
// (TSpecialObject): which word holds what, by the object's type.
#pragma once
#include <cstdint>

#include "common/map_file.h"

namespace vrl {

// The run-time meaning of the type words of TSpecialObject, by type.
namespace sobj {
// Button.
inline uint16_t& Holdtime(TSpecialObject& o) { return o.lenght; }
inline uint16_t& ButtonWait(TSpecialObject& o) { return o.wait; }
inline uint16_t& Pressed(TSpecialObject& o) { return o.targetname; }
inline uint16_t& ButtonTarget(TSpecialObject& o) { return o.target; }
inline uint16_t& Color(TSpecialObject& o) { return o.orient; }
inline uint16_t& Glow(TSpecialObject& o) { return o.nowanim; }
inline uint16_t& Shootable(TSpecialObject& o) { return o.aux; }
// Door.
inline uint16_t& DoorLength(TSpecialObject& o) { return o.lenght; }
inline uint16_t& Doortime(TSpecialObject& o) { return o.dir; }
inline uint16_t& DoorWait(TSpecialObject& o) { return o.wait; }
inline uint16_t& Closed(TSpecialObject& o) { return o.target; }
inline uint16_t& Orientation(TSpecialObject& o) { return o.orient; }
inline uint16_t& Nowanim(TSpecialObject& o) { return o.nowanim; }
inline uint16_t& Fastclose(TSpecialObject& o) { return o.aux; }
// Trigger and area_push (area_push adds direction and pushspeed).
inline uint16_t& LengthX(TSpecialObject& o) { return o.lenght; }
inline uint16_t& LengthY(TSpecialObject& o) { return o.dir; }
inline uint16_t& Checktime(TSpecialObject& o) { return o.targetname; }
inline uint16_t& Direction(TSpecialObject& o) { return o.orient; }
inline uint16_t& Pushspeed(TSpecialObject& o) { return o.aux; }
// Areas of types 6, 7, 8 and 10: the rectangle.
inline uint16_t& AreaLengthX(TSpecialObject& o) { return o.aux; }
inline uint16_t& AreaLengthY(TSpecialObject& o) { return o.orient; }
// Area_pain.
inline uint16_t& Activetime(TSpecialObject& o) { return o.lenght; }
inline uint16_t& Damage(TSpecialObject& o) { return o.dir; }
inline uint16_t& Dmgtime(TSpecialObject& o) { return o.target; }
inline uint16_t& Dmginterval(TSpecialObject& o) { return o.nowanim; }
// Teleport and area_teleport destinations.
inline uint16_t& TeleportGotoX(TSpecialObject& o) { return o.lenght; }
inline uint16_t& TeleportGotoY(TSpecialObject& o) { return o.dir; }
inline uint16_t& Animphase(TSpecialObject& o) { return o.wait; }
inline uint16_t& AreaGotoX(TSpecialObject& o) { return o.dir; }
inline uint16_t& AreaGotoY(TSpecialObject& o) { return o.wait; }
// Door trigger.
inline uint16_t& Locktime(TSpecialObject& o) { return o.targetname; }
}  // namespace sobj

}  // namespace vrl
