/*
 * Runs the map's buttons, triggers and doors, one step per object and frame. A pressed button or
 * an entered trigger calls ActivateTargets, which finds doors and pain areas by `targetname`;
 * ActivateTarget starts a door's timer, and DoorThink counts it down and returns the door to its
 * resting state. Only the local game or the server decides this and passes states on through
 * AnnounceObjectState. Copies take them in ReceiveObjectState and otherwise just animate. All of
 * it works on the shared special object table.
 */
#include "game/world/items/map_objects.h"

#include <algorithm>

#include "common/game_math.h"
#include "game/protocol/sounds.h"
#include "game/world/items/item_pickup.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/screen_view.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_pictures.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

constexpr int kDoorFirstPattern = 73;
constexpr uint16_t kDoorAnimFrames = 6;
constexpr uint16_t kFastcloseRetry = 6;
constexpr uint16_t kGlowStep = 15, kGlowMax = 255;

TSpecialObject* Slot(int slot) {
  if (slot < 0 || slot >= kSpecialObjectSlots) return nullptr;
  return &SpecialObjs().SpecialObjects[slot];
}

// Slots 0..SpecialObjectMax, bounded by the table.
int LastSlot() { return std::min<int>(SpecialObjs().SpecialObjectMax, kSpecialObjectSlots - 1); }

bool Authoritative() { return NetworkRole() != NetRole::kClient && !Match().DemoPlaying; }

// Orientation holds two facts: 0 and 1 rest closed, 2 and 3 rest open; 0 and 2 run across, 1 and 3
// run down. A value above 3 belongs to neither resting group, so activation and timers never move
// such a door.
bool NormallyClosed(uint16_t orientation) { return orientation == 0 || orientation == 1; }
bool NormallyOpen(uint16_t orientation) { return orientation == 2 || orientation == 3; }
bool RunsDown(uint16_t orientation) { return orientation == 1 || orientation == 3; }

void DoorSound(int sound, const TSpecialObject& o) {
  if (Vars().doorsounds) PlaySoundAt(sound, kCellWidth * o.x, kCellHeight * o.y);
}

// The first player in the way of a door: the door's bricks and one more.
bool DoorBlocked(TSpecialObject& o) {
  // The rectangle's ends count as inside, so adding the full length reaches one brick past the
  // door: length 3 at column 10 tests columns 10 to 13. A dead player still in its slot blocks
  // too.
  const int len = sobj::DoorLength(o);
  const bool down = RunsDown(sobj::Orientation(o));
  for (int s = 0; s < kMaxPlayers; ++s) {
    const Tplayer* p = Player(s);
    if (down ? PlayerInBrickRect(o.x, o.y, o.x, o.y + len, p) : PlayerInBrickRect(o.x, o.y, o.x + len, o.y, p))
      return true;
  }
  return false;
}

bool InBorderRing(int column, int row) {
  const auto& g = Grid();
  return column == 0 || row == 0 || column == g.bricks_x - 1 || row == g.bricks_y - 1;
}

// The door's frame pattern offset f from its state.
int DoorFrame(TSpecialObject& o) {
  // DoorThink lowers the counter before asking, so a counter set to 6 first shows as 5. A closing
  // door that runs down goes from 5 to 1 and rests at 0, one that runs across goes from 11 to 7
  // and rests at 6; both rest open at 11. The cap keeps a larger stored word inside the pattern
  // range.
  const int anim = std::min<int>(sobj::Nowanim(o), kDoorAnimFrames);
  const bool closed = sobj::Closed(o) == 1;
  if (RunsDown(sobj::Orientation(o))) {
    if (anim > 0) return closed ? anim : 6 - anim;
    return closed ? 0 : 11;
  }
  if (anim > 0) return closed ? anim + 6 : 12 - anim;
  return closed ? 6 : 11;
}

// Draws every brick of the door and sets its cells: closed cells block,
// open cells are free except walls and the map's border ring.
void DoorBricks(TSpecialObject& o, int f) {
  const uint16_t orientation = sobj::Orientation(o);
  if (orientation > 3) return;
  const bool down = RunsDown(orientation);
  const bool closed = sobj::Closed(o) == 1;
  const int len = std::min<int>(sobj::DoorLength(o), kMapCellsMax);
  for (int n = 0; n < len; ++n) {
    const int column = o.x + (down ? 0 : n), row = o.y + (down ? n : 0);
    TMapCell* cell = MapCell(column, row);
    if (cell == nullptr) break;  // the rest of the door lies outside too
    if (PointInView(column * kCellWidth, row * kCellHeight, 32)) {
      WorldDrawCall c;
      c.image = kImgBricksT2;
      c.x = column * kCellWidth;
      c.y = row * kCellHeight;
      c.pattern = kDoorFirstPattern + f;
      c.effect = 2;
      DrawWorld(c);
    }
    // Written on every step, in view or not, so the cells follow the state at once while the
    // picture may still be in mid-animation.
    if (closed) cell->solid = 1;
    else if (cell->code < BRICK_WALL_FIRST && !InBorderRing(column, row)) cell->solid = 0;
  }
}

// A closing door destroys or ends what lies in its bricks.
void CrushSweep(TSpecialObject& o) {
  const int len = sobj::DoorLength(o);
  const bool down = RunsDown(sobj::Orientation(o));
  auto in = [&](const TMonoSprite& obj, bool wide) {
    if (wide)
      return down ? ObjectInBrickRect(o.x, o.y - 1, o.x, o.y + len + 1, obj)
                  : ObjectInBrickRect(o.x, o.y - 1, o.x + len + 1, o.y, obj);
    return down ? ObjectInBrickRect(o.x, o.y, o.x, o.y + len, obj) : ObjectInBrickRect(o.x, o.y, o.x + len, o.y, obj);
  };
  // Corpses go in a pass of their own over a wider area that contains the narrower one. The second
  // pass therefore finds none of them live and writes no destroy record for them.
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite& obj = *GameObject(i);
    if (obj.dead == kObjLive && obj.objname == "corpse" && in(obj, true)) obj.dead = kObjFree;
  }
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite& obj = *GameObject(i);
    if (obj.dead != kObjLive || !in(obj, false)) continue;
    const auto& n = obj.objname;
    if (n == "corpse" || n == "blood" || n == "plasma" || n == "gib") {
      obj.dead = kObjFree;
    } else if (n == "rocket" || n == "grenade") {
      // `n` is a reference to the name, so a grenade renamed here passes the "rocket" test below
      // and its destroy message is sent. With a copy of the name, clients would not be told of a
      // crushed grenade.
      obj.objname = "rocket";
      obj.dead = kObjDying;
      obj.subkind = 0;
      obj.age = 0;
    } else if (n == "weapon" || n == "flag") {
      obj.counter = 0;
    }
    const int16_t x = RoundWord(obj.x), y = RoundWord(obj.y);
    if ((n == "rocket" || n == "plasma") && NetworkRole() == NetRole::kServer)
      SendToAll(ObjDestroyMsg{.zero = {}, .object = obj.dxid, .x = x, .y = y}, SendAs::kReliable);
    if (obj.dxid != 0) WriteDemoRecord(ObjDestroyRecord{.object = obj.dxid, .x = x, .y = y});
  }
}

void PressButton(int slot, TSpecialObject& o) {
  sobj::Pressed(o) = 1;
  sobj::Holdtime(o) = sobj::ButtonWait(o);
  AnnounceObjectState(slot, 1);
  PlaySoundAt(SND_BUTTON, kCellWidth * o.x, kCellHeight * o.y);
  ActivateTargets(sobj::ButtonTarget(o));
}

void DrawButton(TSpecialObject& o) {
  if (!PointInView(o.x * kCellWidth, o.y * kCellHeight, 48)) return;
  // The plain picture fades out as the coloured one fades in: glow 60 draws them with alpha 195
  // and 60.
  const uint32_t glow = std::min<uint16_t>(sobj::Glow(o), kGlowMax);
  WorldDrawCall c;
  c.op = DrawOp::DrawColored;
  c.image = kImg24x24;
  c.x = o.x * kCellWidth + 4;
  c.y = o.y * kCellHeight - 4;
  c.effect = 0x102;
  c.pattern = 6;
  c.colour = Argb(255 - glow, 255, 255, 255);
  DrawWorld(c);
  c.pattern = 7 + sobj::Color(o);
  c.colour = Argb(glow, 255, 255, 255);
  DrawWorld(c);
}

}  // namespace

bool PlayerInBrickRect(int x1, int y1, int x2, int y2, const Tplayer* p) {
  if (p == nullptr) return false;
  // Bricks are 32 by 16 pixels and touching counts: for column 5 alone the edges are 160 and 192,
  // so a player overlaps from x 151 to 200.
  const double left = x1 * 32.0, right = x2 * 32.0 + 32, top = y1 * 16.0, bottom = y2 * 16.0 + 16;
  return left <= p->x + 9 && right >= p->x - 8 && top <= p->y + 23 && bottom >= p->y - 23;
}

bool ObjectInBrickRect(int x1, int y1, int x2, int y2, const TMonoSprite& obj) {
  const double left = x1 * 32.0, right = x2 * 32.0 + 32, top = y1 * 16.0, bottom = y2 * 16.0 + 16;
  return left <= obj.x + 3 && right >= obj.x - 3 && top <= obj.y + 3 && bottom >= obj.y - 3;
}

void AnnounceObjectState(int slot, uint8_t state) {
  const auto s = static_cast<uint8_t>(slot);
  const ObjChangeStateMsg msg{.slot = s, .state = state};
  if (NetworkRole() == NetRole::kServer) SendToAll(msg);
  WriteDemoRecord(ObjChangeStateRecord{msg});
}

namespace {

// The corpses that lie where a closing door of a copy comes down: its bricks
// and one more at the far end, and the row above a door that runs across.
void ClearCorpsesUnderDoor(TSpecialObject& o) {
  const int len = sobj::DoorLength(o);
  const uint16_t orientation = sobj::Orientation(o);
  // CrushSweep, too, runs only for doors that rest closed. It sends no message about corpses, so a
  // copy has to clear its own here.
  if (orientation > 1) return;
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite& obj = *GameObject(i);
    if (obj.dead != kObjLive || obj.objname != "corpse") continue;
    const bool in = orientation == 0 ? ObjectInBrickRect(o.x, o.y - 1, o.x + len + 1, o.y, obj)
                                     : ObjectInBrickRect(o.x, o.y, o.x, o.y + len + 1, obj);
    if (in) obj.dead = kObjFree;
  }
}

}  // namespace

bool ReceiveObjectState(int slot, uint8_t state) {
  TSpecialObject* o = Slot(slot);
  if (o == nullptr || slot > LastSlot() || o->active != 1) return false;
  // Recorded before the comparison with the present state, so a repeated state still reaches the
  // demo although it restarts no sound or animation.
  WriteDemoRecord(ObjChangeStateRecord{ObjChangeStateMsg{.slot = static_cast<uint8_t>(slot), .state = state}});
  if (o->objtype == SOBJ_BUTTON) {
    if (sobj::Pressed(*o) == state) return true;
    sobj::Pressed(*o) = state;
    if (state == 1) PlaySoundAt(SND_BUTTON, kCellWidth * o->x, kCellHeight * o->y);
  } else if (o->objtype == SOBJ_DOOR) {
    if (sobj::Closed(*o) == state) return true;
    sobj::Nowanim(*o) = kDoorAnimFrames;
    sobj::Closed(*o) = state;
    if (state == 1) ClearCorpsesUnderDoor(*o);
    DoorSound(state == 1 ? SND_DR1_END : SND_DR1_STRT, *o);
  }
  return true;
}

void ActivateTargets(uint16_t target) {
  auto& so = SpecialObjs();
  for (int j = 0; j <= LastSlot(); ++j) {
    const TSpecialObject& o = so.SpecialObjects[j];
    // Several objects may share a name, and then each matching door and pain area is activated.
    // ActivateTarget follows no further links, so one activation cannot loop.
    if (o.active == 1 && o.targetname == target && (o.objtype == SOBJ_DOOR || o.objtype == SOBJ_AREA_PAIN))
      ActivateTarget(j);
  }
}

void LockDoorTriggers(int door) {
  TSpecialObject* d = Slot(door);
  if (d == nullptr) return;
  auto& so = SpecialObjs();
  for (int j = 0; j <= LastSlot(); ++j) {
    TSpecialObject& o = so.SpecialObjects[j];
    if (o.active == 1 && o.objtype == SOBJ_DOORTRIGGER && o.target == d->targetname)
      sobj::Locktime(o) = sobj::DoorWait(*d);
  }
}

void ActivateTarget(int slot) {
  TSpecialObject* o = Slot(slot);
  if (o == nullptr) return;
  if (o->objtype == SOBJ_AREA_PAIN) {
    sobj::Dmgtime(*o) = 1;
    sobj::Activetime(*o) = 100;
    return;
  }
  if (o->objtype != SOBJ_DOOR) return;
  const uint16_t orientation = sobj::Orientation(*o);
  if (NormallyClosed(orientation)) {
    // Must come before the state changes: a door already open gets 0 and does not replay its
    // opening, a closed one gets the full 6.
    sobj::Nowanim(*o) = sobj::Closed(*o) == 0 ? 0 : kDoorAnimFrames;
    sobj::Closed(*o) = 0;
    // A running timer means an earlier activation is still in effect, so only the wait is renewed,
    // without a second sound or message.
    if (sobj::Doortime(*o) == 0) {
      LockDoorTriggers(slot);
      DoorSound(SND_DR1_STRT, *o);
      AnnounceObjectState(slot, 0);
    }
    sobj::Doortime(*o) = sobj::DoorWait(*o);
  } else if (NormallyOpen(orientation)) {
    if (DoorBlocked(*o)) {
      sobj::Closed(*o) = 0;
      AnnounceObjectState(slot, 0);
    } else {
      sobj::Nowanim(*o) = sobj::Closed(*o) == 1 ? 0 : kDoorAnimFrames;
      sobj::Closed(*o) = 1;
      if (sobj::Doortime(*o) == 0) DoorSound(SND_DR1_END, *o);
      AnnounceObjectState(slot, 1);
    }
    sobj::Doortime(*o) = sobj::DoorWait(*o);
  }
}

void ButtonThink(int slot) {
  TSpecialObject& o = *Slot(slot);
  uint16_t& glow = sobj::Glow(o);
  // The word is unsigned, so 10 - 15 would wrap instead of stopping at 0. Going from 0 to 255 in
  // steps of 15 takes 17 frames. This runs ahead of the authority test so that copies glow too.
  if (sobj::Pressed(o) == 0 && glow > 0) glow = glow > kGlowStep ? glow - kGlowStep : 0;
  if (sobj::Pressed(o) == 1 && glow < kGlowMax) glow = std::min<uint16_t>(glow + kGlowStep, kGlowMax);
  DrawButton(o);
  if (!Authoritative()) return;
  if (sobj::Pressed(o) > 0) {
    if (sobj::Holdtime(o) > 0) --sobj::Holdtime(o);
    if (sobj::Holdtime(o) == 0) {
      sobj::Pressed(o) = 0;
      AnnounceObjectState(slot, 0);
    }
    return;
  }
  // Every matching row of every player presses again in the same frame.
  for (int s = 0; s < kMaxPlayers; ++s) {
    const Tplayer* p = Player(s);
    if (p == nullptr || p->dead != 0) continue;
    const int column = Div(Trunc32(p->x), kCellWidth);
    const int rows[3] = {Div(Trunc32(p->y + 23), kCellHeight), Div(Trunc32(p->y - 23), kCellHeight),
                         Div(Trunc32(p->y), kCellHeight)};
    for (int row : rows)
      if (column == o.x && row == o.y) PressButton(slot, o);
  }
}

void TriggerThink(int slot) {
  if (!Authoritative()) return;
  TSpecialObject& o = *Slot(slot);
  uint16_t& check = sobj::Checktime(o);
  if (check > 0) --check;
  if (check > 0) return;
  // Rearmed whether or not somebody is found, so players are looked for every `wait` steps; 0 and
  // 1 both mean each step.
  check = o.wait;
  const int x2 = o.x + sobj::LengthX(o) - 1, y2 = o.y + sobj::LengthY(o) - 1;
  for (int s = 0; s < kMaxPlayers; ++s) {
    const Tplayer* p = Player(s);
    if (p != nullptr && p->dead == 0 && PlayerInBrickRect(o.x, o.y, x2, y2, p)) {
      ActivateTargets(o.target);
      return;
    }
  }
}

void DoorThink(int slot) {
  TSpecialObject& o = *Slot(slot);
  uint16_t& anim = sobj::Nowanim(o);
  if (!Authoritative()) {
    if (anim > 0) --anim;
    DoorBricks(o, DoorFrame(o));
    return;
  }
  uint16_t& doortime = sobj::Doortime(o);
  if (doortime > 0) --doortime;
  if (anim > 0) --anim;
  // Taken before the state can change below, so the step that closes or opens a door still draws
  // the old picture, while DoorBricks already sets the cells for the new state.
  const int f = DoorFrame(o);
  const uint16_t orientation = sobj::Orientation(o);
  // The change comes at 1 because 0 is the idle value. A wait of 50 reaches 1 on the 49th step; a
  // wait of 0 or 1 never shows a 1 here, so the door then keeps its state.
  if (NormallyClosed(orientation) && doortime == 1 && sobj::Closed(o) == 0) {
    if (DoorBlocked(o)) {
      LockDoorTriggers(slot);
      // With fast closing, a blocked door tries again on the fifth step from here (6 down to 1);
      // otherwise it waits its full time again.
      doortime = sobj::Fastclose(o) == 1 ? kFastcloseRetry : sobj::DoorWait(o);
    } else {
      sobj::Closed(o) = 1;
      CrushSweep(o);
      AnnounceObjectState(slot, 1);
      DoorSound(SND_DR1_END, o);
      anim = kDoorAnimFrames;
    }
  } else if (NormallyOpen(orientation) && doortime == 1 && sobj::Closed(o) == 1) {
    sobj::Closed(o) = 0;
    DoorSound(SND_DR1_STRT, o);
    AnnounceObjectState(slot, 0);
    anim = kDoorAnimFrames;
  }
  DoorBricks(o, f);
}

}  // namespace vrl
