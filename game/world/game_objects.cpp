/*
 * Keeps the fixed pool of game objects and gives each object in use its step. A slot is free while
 * its dead field is kObjFree, and new objects take the lowest such slot. A sweep walks the pool
 * for one layer and picks the rule by objname: live objects go through two dispatch groups, dying
 * ones through a shorter list of endings.
 */
#include "game/world/game_objects.h"

#include <array>

#include "game/world/console_print.h"
#include "game/world/effects.h"
#include "game/world/object_kinds.h"

namespace vrl {
namespace {

TMonoSprite (&Pool())[kMaxObjects] { return objects_detail::Pool().objects; }

// First dispatch group: the rule of the first kind that matches runs; true
// when it ended the step early.
bool ThinkFirstGroup(TMonoSprite& obj) {
  const auto& n = obj.objname;
  if (n == "flash") return FlashThink(obj);
  if (n == "bubble") return BubbleThink(obj);
  if (n == "blood") return BloodThink(obj);
  if (n == "smoke") return SmokeThink(obj);
  if (n == "shots2" || n == "shots") return ImpactPuffThink(obj);
  if (n == "flag") {
    // Drawing comes first, so it works from the object's state before this step changes it.
    FlagObjectDraw(obj);
    return FlagObjectThink(obj);
  }
  if (n == "weapon") {
    DrawDroppedWeapon(obj);
    return DroppedWeaponThink(obj);
  }
  if (n == "powerup") {
    DrawDroppedPowerup(obj);
    return DroppedPowerupThink(obj);
  }
  if (n == "grenade") return GrenadeThink(obj);
  if (n == "gib") return GibThink(obj);
  if (n == "spark") return SparkThink(obj);
  return false;
}

void ThinkSecondGroup(TMonoSprite& obj) {
  const auto& n = obj.objname;
  if (n == "rocket") {
    RocketThink(obj);
  } else if (n == "plasma") {
    PlasmaThink(obj);
  } else if (n == "rail") {
    RailThink(obj);
  } else if (n == "shotgun") {
    TraceShotThink(obj);
  } else if (n == "shaft") {
    ShaftThink(obj);
  } else if (n == "shaft2") {
    Shaft2Think(obj);
  } else if (n == "machine" || n == "gauntlet") {
    TraceShotThink(obj);
  }
}

}  // namespace

int GameObjectSlot(const TMonoSprite* obj) {
  const TMonoSprite* base = Pool();
  if (obj < base || obj >= base + kMaxObjects) return -1;
  return static_cast<int>(obj - base);
}

int FindFreeObjectSlot() {
  auto& pool = Pool();
  for (int i = 0; i < kMaxObjects; ++i)
    if (pool[static_cast<size_t>(i)].dead == kObjFree) return i;
  return -1;
}

TMonoSprite* FindFreeObject() { return GameObject(FindFreeObjectSlot()); }

// Only the name, the state and remotecopy are set. Other fields keep what the slot's last object
// left there, so the caller must fill in those it relies on, such as layer, age and owner. A full
// pool gives null.
TMonoSprite* NewLiveObject(const char* kind) {
  TMonoSprite* o = FindFreeObject();
  if (!o) return nullptr;
  o->objname = kind;
  o->dead = kObjLive;
  o->remotecopy = 0;
  return o;
}

void ObjectThink(TMonoSprite& obj) {
  if (obj.objname == "player") {
    ConsolePrint("MAJOR INTERNAL ERROR.#1");
    return;
  }
  if (obj.dead == kObjFree) return;
  if (obj.dead == kObjDying) {
    ObjectDyingThink(obj);
    return;
  }
  // On false the second group reads objname afresh. The two groups share no names, so a
  // first-group object gets a second rule only if its own step renamed it.
  if (ThinkFirstGroup(obj)) return;
  ThinkSecondGroup(obj);
  // Any other name ("corpse" among them) is left as it is and not drawn.
}

void ObjectDyingThink(TMonoSprite& obj) {
  const auto& n = obj.objname;
  if (n == "blood" || n == "smoke") {
    obj.dead = kObjFree;
  } else if (n == "rocket") {
    ExplosionThink(obj);
  } else if (n == "rail") {
    RailTrailFadeThink(obj);
  }
  // Any other kind does nothing and stays dying.
}

namespace {

// The sweep itself; the object pass instantiates it with ObjectThink, so
// no object's step goes through a pointer.
template <typename Step>
int SweepLayer(int layer, Step step) {
  auto& pool = Pool();
  const HeldView view;  // one view for every object's on-screen test
  int calls = 0;
  for (int slot = 0; slot < kMaxObjects; ++slot) {
    TMonoSprite& obj = pool[static_cast<size_t>(slot)];
    // An object made during the sweep is stepped in the same pass if it lands in a higher slot of
    // this layer, otherwise not before the next one.
    if (obj.dead >= kObjFree || obj.layer != layer) continue;
    step(obj);
    if (layer == 0) {
      // A live corpse has no rule in ObjectThink, so this is where it moves, and only on layer 0.
      if (obj.objname == "corpse") CorpsePhysics(slot);
      if (obj.objname == "shaft2" && obj.dead == kObjFree) ConsolePrint("^3 OBJCYCLE DEAD!");
    }
    ++calls;
  }
  return calls;
}

}  // namespace

int ObjectSweepWith(int layer, ObjectStep step) { return SweepLayer(layer, step); }

int ObjectSweep(int layer) {
  return SweepLayer(layer, [](TMonoSprite& obj) { ObjectThink(obj); });
}

void ClearObjectOwners(const PlayerHandle& player) {
  if (player.IsNone()) return;
  // Only the slot is compared, so handles left from an earlier player of that slot are cleared
  // too.
  for (auto& obj : Pool())
    if (obj.owner.slot == player.slot) obj.owner.Clear();
}

void ResetGameObjects() {
  for (auto& obj : Pool()) {
    obj = TMonoSprite{};
    obj.dead = kObjFree;
  }
}

}  // namespace vrl
