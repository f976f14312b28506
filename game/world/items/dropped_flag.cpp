/*
 * Decides a lying flag's fate on the side that made it: each frame a touching player takes or
 * returns it, else a hazard or spent countdown sends it home, and broadcasts tell the others. A
 * remote copy skips those decisions and just falls. The state sits in the object itself: param is
 * the flag's team, param2 its lean and counter the frames left. The shot rules are separate and
 * work on the map's special objects, through slot lists when those are held.
 */
#include "game/world/items/dropped_flag.h"

#include <algorithm>

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/protocol/sounds.h"
#include "game/world/items/dropped_items.h"
#include "game/world/items/item_pickup.h"
#include "game/world/items/map_objects.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/screen_view.h"
#include "game/world/map/shootables.h"
#include "game/world/match/ctf.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_pictures.h"
#include "game/world/objects/shot_collision.h"
#include "game/world/players/players.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

constexpr int kFlagFrames = 14;

// A frame number outside 0..13 falls back to 0, as it would otherwise reach into the other team's
// pictures or past them.
uint8_t AnimFrame() {
  const uint8_t frame = WorldToFrame().FlagAnimFrame();
  return frame < kFlagFrames ? frame : 0;
}

// The first player touching the flag: alive, free to pick up, the flag
// within 16 px left or right and 0..64 px below the player's centre.
Tplayer* Toucher(const TMonoSprite& o) {
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (p == nullptr || p->health <= 0 || p->pickupblock != 0) continue;
    if (p->x - 16 <= o.x && o.x <= p->x + 16 && p->y <= o.y && o.y <= p->y + 64) return p;
  }
  return nullptr;
}

void FlagGoesHome(TMonoSprite& o) {
  ReturnFlagHome(o.param);
  PrintCtfMessage(o.param, "retur");
  BroadcastFlagReturn(o.dxid, o.param);
  PlaySoundAt(SND_FLAGRET, 0, 0);
  o.dead = kObjFree;
}

// True when a player took or returned the flag.
bool TouchFlag(TMonoSprite& o) {
  Tplayer* p = Toucher(o);
  if (p == nullptr) return false;
  // A player of another team becomes the carrier and the flag stays away from its base; a team
  // mate falls through to the return below, worth one frag.
  if (p->team != o.param) {
    p->flagcarrier = 1;
    PlaySoundAt(SND_FLAGTK, 0, 0);
    o.dead = kObjFree;
    PrintCtfMessage(p->dxid, "taken");
    BroadcastFlagPickup(o, *p);
    return true;
  }
  o.dead = kObjFree;
  ReturnFlagHome(p->team);
  PrintCtfMessage(o.param, "retur");
  p->frags += 1;
  BroadcastFlagReturn(o.dxid, p->team);
  PlaySoundAt(SND_FLAGRET, 0, 0);
  return true;
}

}  // namespace

void FlagObjectDraw(TMonoSprite& o) {
  const int x = Trunc32(o.x), y = Trunc32(o.y);
  if (!PointInView(x, y, 64)) return;
  WorldDrawCall c;
  c.op = DrawOp::DrawRotated;
  c.image = kImgFlag;
  c.scale = 256;
  // The first 14 pictures belong to team 0 and the next 14 to team 1: param 1 at frame 5 gives 1 *
  // 14 + 5 = 19. The cap at 1 keeps a larger param inside these 28.
  c.pattern = std::min<int>(o.param, 1) * kFlagFrames + AnimFrame();
  c.y = y - 12;
  if (o.param2 == 0) {
    c.x = x + 12;
    c.angle = 76;
    c.effect = 2;
  } else {
    c.x = x - 12;
    c.angle = 52;
    c.effect = 0x202;
  }
  DrawWorld(c);
}

bool FlagObjectThink(TMonoSprite& o) {
  if (o.remotecopy == 0) {
    if (TouchFlag(o)) return false;
    const uint8_t code = CellCode(Div(Trunc32(o.x), kCellWidth), Div(Trunc32(o.y), kCellHeight));
    // Zeroing the countdown makes the test below send the flag home in this same frame.
    if (code == BRICK_LAVA || code == BRICK_DEATH_AREA) o.counter = 0;
    if (o.counter > 0) --o.counter;
    else FlagGoesHome(o);
  }
  DropPhysics(o, BroadcastFlagMove, DropLanding::kWhereItIs);
  return false;
}

namespace {

// Visits the slots 0..SpecialObjectMax in order, or only the listed slots
// of the type while the lists are held (the others are of another type and
// the visit skips them anyway).
template <typename Visit>
void VisitSlots(const ShootableSlots& listed, Visit visit) {
  if (listed.held) {
    for (int k = 0; k < listed.count; ++k) visit(static_cast<int>(listed.slots[k]));
    return;
  }
  const int last = std::min<int>(SpecialObjs().SpecialObjectMax, kSpecialObjectSlots - 1);
  for (int i = 0; i <= last; ++i) visit(i);
}

}  // namespace

void ShootButton(int px, int py) {
  if (px < 0 || py < 0 || Match().DemoPlaying || NetworkRole() == NetRole::kClient) return;
  auto& so = SpecialObjs();
  VisitSlots(HeldButtonSlots(), [&](int i) {
    TSpecialObject& b = so.SpecialObjects[i];
    if (b.active != 1 || b.objtype != SOBJ_BUTTON || sobj::Pressed(b) != 0 || sobj::Shootable(b) != 1) return;
    if (!ButtonShotArea(b).Contains(px, py)) return;
    const int bx = b.x * kCellWidth, by = b.y * kCellHeight;
    // Pressed is set before the targets run, and a pressed button is skipped above, so further
    // shots do nothing until it is cleared.
    sobj::Pressed(b) = 1;
    sobj::Holdtime(b) = sobj::ButtonWait(b);
    PlaySoundAt(SND_BUTTON, bx, by);
    AnnounceObjectState(i, 1);
    ActivateTargets(sobj::ButtonTarget(b));
  });
}

bool ShootDoorTrigger(int px, int py) {
  auto& so = SpecialObjs();
  const int last = std::min<int>(so.SpecialObjectMax, kSpecialObjectSlots - 1);
  bool moved = false;
  VisitSlots(HeldDoorTriggerSlots(), [&](int i) {
    TSpecialObject& t = so.SpecialObjects[i];
    if (t.active != 1 || t.objtype != SOBJ_DOORTRIGGER || sobj::Locktime(t) != 0) return;
    if (!DoorTriggerShotArea(t).Contains(px, py)) return;  // outside the strip, or no strip
    // Doors are searched over the full range even while the trigger list is held, since that list
    // names triggers and no doors. One trigger can open several doors that share its target.
    for (int j = 0; j <= last; ++j) {
      TSpecialObject& d = so.SpecialObjects[j];
      if (d.active != 1 || d.objtype != SOBJ_DOOR || sobj::Closed(d) != 1 || sobj::Doortime(d) != 0) continue;
      if (sobj::Orientation(d) > 1 || d.targetname != t.target) continue;
      ActivateTarget(j);
      moved = true;
    }
  });
  return moved;
}

}  // namespace vrl
