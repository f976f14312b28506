#include "game/world/objects/game_objects.h"

#include <array>
#include <cmath>
#include <string_view>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/world/map/screen_view.h"
#include "game/world/map/shootables.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/ports/console_print.h"

namespace vrl {
namespace {

TMonoSprite (&Pool())[kMaxObjects] { return objects_detail::Pool().objects; }

// The kind of the object in pool slot `slot`, or of the name of an object
// outside the pool (slot -1). The sweep knows the slot, so it is not worked
// out again from the object's address for every question.
ObjKind KindIn(const TMonoSprite& obj, int slot) {
  return slot >= 0 ? PoolSlotKind(slot) : KindOfName(obj.objname.View());
}

// First dispatch group: the rule of the object's kind runs; true when it
// ended the step early. Kinds are numbers kept with the names, so the
// dispatch compares no strings. Inline (like the second group), so the
// object pass dispatches from its own loop without a call per group.
inline __attribute__((always_inline)) bool ThinkFirstGroup(TMonoSprite& obj, int slot) {
  switch (KindIn(obj, slot)) {
    case ObjKind::Flash:
      return FlashThink(obj);
    case ObjKind::Bubble:
      return BubbleThink(obj);
    case ObjKind::Blood:
      return BloodThink(obj);
    case ObjKind::Smoke:
      return SmokeThink(obj);
    case ObjKind::Shots2:
    case ObjKind::Shots:
      return ImpactPuffThink(obj);
    case ObjKind::Flag:
      FlagObjectDraw(obj);
      return FlagObjectThink(obj);
    case ObjKind::Weapon:
      DrawDroppedWeapon(obj);
      return DroppedWeaponThink(obj);
    case ObjKind::Powerup:
      DrawDroppedPowerup(obj);
      return DroppedPowerupThink(obj);
    case ObjKind::Grenade:
      return GrenadeThink(obj);
    case ObjKind::Gib:
      return GibThink(obj);
    case ObjKind::Spark:
      return SparkThink(obj);
    default:
      return false;
  }
}

// Second group, by the kind the name has now (a rule of the first group
// may have renamed the object).
inline __attribute__((always_inline)) void ThinkSecondGroup(TMonoSprite& obj, int slot) {
  switch (KindIn(obj, slot)) {
    case ObjKind::Rocket:
      RocketThink(obj);
      break;
    case ObjKind::Plasma:
      PlasmaThink(obj);
      break;
    case ObjKind::Rail:
      RailThink(obj);
      break;
    case ObjKind::Shaft:
      ShaftThink(obj);
      break;
    case ObjKind::Shaft2:
      Shaft2Think(obj);
      break;
    case ObjKind::Shotgun:
    case ObjKind::Machine:
    case ObjKind::Gauntlet:
      TraceShotThink(obj);
      break;
    default:
      break;
  }
}

// The dying-state step; inline like the groups, since every explosion
// passes through it each frame of its fade.
inline __attribute__((always_inline)) void DyingThink(TMonoSprite& obj, int slot) {
  const ObjKind kind = KindIn(obj, slot);
  if (kind == ObjKind::Blood || kind == ObjKind::Smoke) {
    obj.dead = kObjFree;
  } else if (kind == ObjKind::Rocket) {
    ExplosionThink(obj);
  } else if (kind == ObjKind::Rail) {
    RailTrailFadeThink(obj);
  }
  // Any other kind does nothing and stays dying.
}

// ObjectThink for the object in `slot` (-1: outside the pool). Inline, so
// the object pass runs it in its own loop. `in_use`: the caller knows the
// object is live or dying.
template <bool in_use = false>
inline __attribute__((always_inline)) void ThinkIn(TMonoSprite& obj, int slot) {
  if (KindIn(obj, slot) == ObjKind::Player) {
    ConsolePrint("MAJOR INTERNAL ERROR.#1");
    return;
  }
  if (!in_use && obj.dead == kObjFree) return;
  if (obj.dead == kObjDying) {
    DyingThink(obj, slot);
    return;
  }
  if (ThinkFirstGroup(obj, slot)) return;
  ThinkSecondGroup(obj, slot);
  // Any other name ("corpse" among them) is left as it is and not drawn.
}

}  // namespace

int GameObjectSlot(const TMonoSprite* obj) {
  const TMonoSprite* base = Pool();
  if (obj < base || obj >= base + kMaxObjects) return -1;
  return static_cast<int>(obj - base);
}

ObjKind KindOfName(std::string_view n) {
  static constexpr std::pair<std::string_view, ObjKind> kNames[] = {
      {"flash", ObjKind::Flash},     {"bubble", ObjKind::Bubble},     {"blood", ObjKind::Blood},
      {"smoke", ObjKind::Smoke},     {"shots2", ObjKind::Shots2},     {"shots", ObjKind::Shots},
      {"flag", ObjKind::Flag},       {"weapon", ObjKind::Weapon},     {"powerup", ObjKind::Powerup},
      {"grenade", ObjKind::Grenade}, {"gib", ObjKind::Gib},           {"spark", ObjKind::Spark},
      {"rocket", ObjKind::Rocket},   {"plasma", ObjKind::Plasma},     {"rail", ObjKind::Rail},
      {"shotgun", ObjKind::Shotgun}, {"shaft", ObjKind::Shaft},       {"shaft2", ObjKind::Shaft2},
      {"machine", ObjKind::Machine}, {"gauntlet", ObjKind::Gauntlet}, {"corpse", ObjKind::Corpse},
      {"player", ObjKind::Player},
  };
  for (const auto& [name, kind] : kNames)
    if (n == name) return kind;
  return ObjKind::Other;
}

int FindFreeObjectSlot() {
  // Slots below free_from are all in use, so the first free slot is the
  // first free one from there on; when there is none, a full pool is
  // answered at once until an object is freed.
  auto& state = objects_detail::Pool();
  for (int i = state.free_from; i < kMaxObjects; ++i)
    if (state.objects[i].dead == kObjFree) {
      state.free_from = i;
      return i;
    }
  state.free_from = kMaxObjects;
  return -1;
}

TMonoSprite* FindFreeObject() { return GameObject(FindFreeObjectSlot()); }

TMonoSprite* LiveObjectWithId(uint16_t id, const char* kind) {
  for (int i = 0; i < kMaxObjects; ++i)
    if (TMonoSprite* o = GameObject(i); o->dead == kObjLive && o->dxid == id && o->objname == kind) return o;
  return nullptr;
}

TMonoSprite* NewLiveObject(const char* kind) {
  TMonoSprite* o = FindFreeObject();
  if (!o) return nullptr;
  o->objname = kind;
  o->dead = kObjLive;
  o->remotecopy = 0;
  return o;
}

void ObjectThink(TMonoSprite& obj) { ThinkIn(obj, objects_detail::SlotOfField(&obj)); }

void ObjectDyingThink(TMonoSprite& obj) { DyingThink(obj, objects_detail::SlotOfField(&obj)); }

namespace {

// The first slot from `from` on whose entry in the layer table is `layer`,
// or kMaxObjects when none is. Sixteen entries are compared at a time, so
// the slots of other layers between two of this one cost no branch each.
// The table is read afresh at every call: a step may move any slot to or
// from the layer, and the sweep meets each slot as the table has it then.
int NextSlotOnLayer(const uint8_t* layers, int from, int layer) {
#if defined(__SSE2__)
  // (A layer no byte holds is left to the plain loop, which finds none.)
  const __m128i want = _mm_set1_epi8(static_cast<char>(layer));
  const int blocks_end = layer >= 0 && layer <= 255 ? kMaxObjects - 15 : 0;
  for (; from < blocks_end; from += 16) {
    const __m128i got = _mm_loadu_si128(reinterpret_cast<const __m128i*>(layers + from));
    if (const unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(got, want))); hits != 0)
      return from + __builtin_ctz(hits);
  }
#endif
  while (from < kMaxObjects && layers[from] != layer) ++from;
  return from;
}

// The sweep itself; the object pass instantiates it with ObjectThink, so
// no object's step goes through a pointer. The step is given the slot too.
// `kAnyLayer`: whether `layer` may be 255, the mark of the free slots too;
// for any other layer the table holds it only for slots in use.
template <bool kAnyLayer, typename Step>
int SweepLayer(int layer, Step step) {
  auto& pool = Pool();
  const HeldView view;                // one view for every object's on-screen test
  const ShootablesHolder shootables;  // the buttons and door triggers shots can set off
  int calls = 0;
  const uint8_t* layers = PoolSweepLayers();
  // The pool's layer table passes only the slots in use on this layer (and
  // free ones when 255 is asked), without reading the others.
  for (int slot = NextSlotOnLayer(layers, 0, layer); slot < kMaxObjects;
       slot = NextSlotOnLayer(layers, slot + 1, layer)) {
    TMonoSprite& obj = pool[static_cast<size_t>(slot)];
    // The table holds a layer below 255 only for a slot in use on that
    // layer, so only the free slots' mark needs the object's own fields.
    if (kAnyLayer && (obj.dead >= kObjFree || obj.layer != layer)) continue;
    step(obj, slot, std::bool_constant<!kAnyLayer>{});
    if (layer == 0) {
      if (PoolSlotKind(slot) == ObjKind::Corpse) CorpsePhysics(slot);
      if (PoolSlotKind(slot) == ObjKind::Shaft2 && obj.dead == kObjFree) ConsolePrint("^3 OBJCYCLE DEAD!");
    }
    ++calls;
  }
  return calls;
}

// Every layer but 255 takes the sweep that trusts the table. The step is
// told (as a type) whether the object it is given is known to be in use.
template <typename Step>
int Sweep(int layer, Step step) {
  if (layer == objects_detail::ObjectPool::kNoLayer) return SweepLayer<true>(layer, step);
  return SweepLayer<false>(layer, step);
}

}  // namespace

int ObjectSweepWith(int layer, ObjectStep step) {
  return Sweep(layer, [step](TMonoSprite& obj, int, auto) { step(obj); });
}

int ObjectSweep(int layer) {
  return Sweep(layer, [](TMonoSprite& obj, int slot, auto in_use) { ThinkIn<decltype(in_use)::value>(obj, slot); });
}

void ClearObjectOwners(const PlayerHandle& player) {
  if (player.IsNone()) return;
  for (auto& obj : Pool())
    if (obj.owner.slot == player.slot) obj.owner.Clear();
}

bool SanePosition(float x, float y, float dx, float dy) {
  for (float v : {x, y, dx, dy})
    if (!std::isfinite(v) || std::fabs(v) > 1e6f) return false;
  return true;
}

void ResetGameObjects() {
  for (auto& obj : Pool()) {
    obj = TMonoSprite{};
    obj.dead = kObjFree;
  }
}

}  // namespace vrl
