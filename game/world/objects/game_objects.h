// Game objects: every shot, beam, effect, corpse and dropped item of a match
// is one TMonoSprite of a fixed pool of 1001 that exists for the whole run.
// A slot is free while its state byte `dead` is 2; spawners take the first
// free slot, write every field their kind uses and set `dead` to 0. The kind
// is the name in `objname`, and the object pass dispatches on it.
#pragma once
#include <cstdint>
#include <string_view>

#include "common/short_string.h"
#include "game/world/objects/player_handle.h"

namespace vrl {

constexpr int kMaxObjects = 1001;  // slots 0..1000

// Object states.
constexpr uint8_t kObjLive = 0;
constexpr uint8_t kObjDying = 1;
constexpr uint8_t kObjFree = 2;

// Slot states, layers, kinds and network ids are kept twice for the pool's
// own bookkeeping: the object holds its state byte, layer, name and id, and
// the pool keeps a lower bound of the first free slot, per slot the layer
// the sweeps look for and the kind number of the name, and per id the
// number of slots bearing it. All are updated by the assignments below, so
// every write of these fields into a pool slot (also a whole-object copy)
// reaches them.

// The object kinds the object pass and the splash rules tell apart.
enum class ObjKind : uint8_t {
  Other = 0,
  Flash,
  Bubble,
  Blood,
  Smoke,
  Shots2,
  Shots,
  Flag,
  Weapon,
  Powerup,
  Grenade,
  Gib,
  Spark,
  Rocket,
  Plasma,
  Rail,
  Shotgun,
  Shaft,
  Shaft2,
  Machine,
  Gauntlet,
  Corpse,
  Player,
};
// The kind of a name (Other for any name not listed).
ObjKind KindOfName(std::string_view name);

// A field of an object that reads as the plain number; writing it into a
// pool slot also brings the pool's bookkeeping for that field up to date.
template <typename T, typename Tag>
struct PoolField {
  T value{};
  PoolField() = default;
  constexpr PoolField(T v) : value(v) {}  // NOLINT: implicit on purpose
  PoolField(const PoolField&) = default;
  inline PoolField& operator=(T v);
  PoolField& operator=(const PoolField& other) { return *this = other.value; }
  constexpr operator T() const { return value; }  // NOLINT: implicit on purpose
};
struct StateField {};
struct LayerField {};
struct IdField {};
// The state byte (0 live, 1 dying, 2 free): keeps the free-slot bound and
// the sweeps' layer table right.
using ObjectState = PoolField<uint8_t, StateField>;
// The draw layer: keeps the sweeps' layer table right.
using ObjectLayer = PoolField<uint8_t, LayerField>;
// The network id: keeps the count of slots per id right.
using ObjectId = PoolField<uint16_t, IdField>;

// The name of an object: the same bytes as a ShortString<31>; writing it
// into a pool slot updates the slot's kind number.
class ObjectName {
 public:
  ObjectName() = default;
  ObjectName(const ObjectName&) = default;
  inline ObjectName& operator=(std::string_view s);
  ObjectName& operator=(const ObjectName& other) { return this == &other ? *this : *this = other.View(); }
  std::string_view View() const { return name_.View(); }
  std::string Str() const { return name_.Str(); }
  size_t Size() const { return name_.Size(); }
  bool Empty() const { return name_.Empty(); }
  bool operator==(std::string_view s) const { return name_ == s; }
  template <size_t N>
  bool operator==(const char (&s)[N]) const {
    return name_ == s;
  }

 private:
  ShortString<31> name_;
};

// One game object, fields in their declared order. The meaning of the
// per-kind fields (kindflag, subkind, fxtimer, fxtimer2, param, param2,
// counter, endx, endy) depends on the kind; see each kind's rule.
struct TMonoSprite {
  ObjectState dead{};  // 0 live, 1 dying, 2 free slot
  int16_t halfsize{};  // half the edge of the collision box in pixels
  uint8_t traced{};    // set to 1 before every hit-scan trace
  uint8_t kindflag{};
  uint8_t subkind{};
  uint8_t fxtimer{};
  uint8_t fxtimer2{};
  uint8_t param{};
  uint8_t param2{};
  uint8_t param3{};
  PlayerHandle owner;               // the player that fired or dropped it; empty for none
  uint8_t age{};                    // frames since the object began its current phase
  int16_t counter{};                // per-kind countdown
  uint8_t hitflags[kMaxPlayers]{};  // per player slot: 1 once this hit-scan shot hit it
  double x{}, y{};                  // world position in pixels
  double endx{}, endy{};            // end point of a beam or trail; other uses by kind
  double fangle{};                  // flight direction (degrees clockwise from up) or drawing angle
  double speed{};                   // flight speed in pixels per frame
  ObjectName objname;               // the kind
  ObjectId dxid{};                  // network identifier of a networked object; 0 for local effects
  uint8_t remotecopy{};             // 1: a copy or a pure effect that never hits, damages or sends
  ObjectLayer layer{};              // draw layer 0, 1 or 2
  double gravity{};                 // falling objects: dy grows by 0.02 * gravity each frame
  double dx{}, dy{};                // velocity in pixels per frame
};

namespace objects_detail {
// The pool, created once: every object zeroed and free.
struct ObjectPool {
  TMonoSprite objects[kMaxObjects]{};
  // Every slot below this one is in use (live or dying): the search for a
  // free slot starts here, so a full pool is known without a scan.
  int free_from = 0;
  // Per slot, the kind of its name; and how many slots are named "corpse"
  // or "gib" (live or not), the only kinds an explosion moves.
  ObjKind kinds[kMaxObjects]{};
  int splash_targets = 0;
  // Per slot, the layer of an object in use (live or dying) or kNoLayer
  // for a free slot: a sweep finds the objects of its layer without
  // reading every object.
  static constexpr uint8_t kNoLayer = 255;
  uint8_t sweep_layers[kMaxObjects]{};
  // Per network id, how many slots bear it (live, dying or free: a free
  // slot keeps its stale id), so a fresh id is found without a scan.
  uint16_t id_slots[65536]{};
  constexpr ObjectPool() {
    for (auto& o : objects) o.dead.value = kObjFree;  // not through the pool: it is being made
    for (auto& l : sweep_layers) l = kNoLayer;
    id_slots[0] = kMaxObjects;
  }
};
// Made before the program starts (its first state is a constant), so the
// many calls a frame makes reach it without a test for its construction.
inline constinit ObjectPool pool_storage;
inline ObjectPool& Pool() { return pool_storage; }
// The slot whose object holds the field at `field`, or -1 for a field of
// an object outside the pool.
inline int SlotOfField(const void* field) {
  const auto at = reinterpret_cast<uintptr_t>(field);
  const auto base = reinterpret_cast<uintptr_t>(Pool().objects);
  if (at < base || at >= base + sizeof(TMonoSprite) * kMaxObjects) return -1;
  return static_cast<int>((at - base) / sizeof(TMonoSprite));
}
}  // namespace objects_detail

namespace objects_detail {
inline void RefreshSweepLayer(ObjectPool& pool, int slot) {
  const TMonoSprite& o = pool.objects[slot];
  pool.sweep_layers[slot] = o.dead.value < kObjFree ? o.layer.value : ObjectPool::kNoLayer;
}
inline void Written(StateField, ObjectPool& pool, int slot, uint8_t, uint8_t v) {
  if (v == kObjFree && slot < pool.free_from) pool.free_from = slot;
  RefreshSweepLayer(pool, slot);
}
inline void Written(LayerField, ObjectPool& pool, int slot, uint8_t, uint8_t) { RefreshSweepLayer(pool, slot); }
inline void Written(IdField, ObjectPool& pool, int, uint16_t old, uint16_t v) {
  --pool.id_slots[old];
  ++pool.id_slots[v];
}
}  // namespace objects_detail

template <typename T, typename Tag>
inline PoolField<T, Tag>& PoolField<T, Tag>::operator=(T v) {
  const T old = value;
  value = v;
  if (const int slot = objects_detail::SlotOfField(this); slot >= 0)
    objects_detail::Written(Tag{}, objects_detail::Pool(), slot, old, v);
  return *this;
}

namespace objects_detail {
inline bool IsSplashTarget(ObjKind k) { return k == ObjKind::Corpse || k == ObjKind::Gib; }
}  // namespace objects_detail

inline ObjectName& ObjectName::operator=(std::string_view s) {
  name_ = s;
  const int slot = objects_detail::SlotOfField(this);
  if (slot >= 0) {
    auto& pool = objects_detail::Pool();
    const ObjKind kind = KindOfName(name_.View());
    pool.splash_targets +=
        int{objects_detail::IsSplashTarget(kind)} - int{objects_detail::IsSplashTarget(pool.kinds[slot])};
    pool.kinds[slot] = kind;
  }
  return *this;
}

// The kind of the name of the object in a pool slot (0..1000).
inline ObjKind PoolSlotKind(int slot) { return objects_detail::Pool().kinds[slot]; }
// The whole table, slots 0..1000, for rules that look for one kind.
inline const ObjKind* PoolKinds() { return objects_detail::Pool().kinds; }
// Per slot 0..1000, the layer of the object when it is in use, or 255 for
// a free slot (an object in use may have layer 255 too).
inline const uint8_t* PoolSweepLayers() { return objects_detail::Pool().sweep_layers; }
// Whether any slot (live, dying or free) bears the network id.
inline bool PoolHasObjectId(uint16_t id) { return objects_detail::Pool().id_slots[id] != 0; }
// Whether any slot is named "corpse" or "gib" (live, dying or free).
inline bool PoolHasCorpsesOrGibs() { return objects_detail::Pool().splash_targets > 0; }
// The kind of an object's name: from the pool's table for a pool object,
// from the name itself for any other.
inline ObjKind KindOf(const TMonoSprite& obj) {
  const int slot = objects_detail::SlotOfField(&obj);
  return slot >= 0 ? PoolSlotKind(slot) : KindOfName(obj.objname.View());
}

// The object in slot 0..1000 (never null for a slot in range; null outside).
// Inline: the object pass and every rule that scans the pool call it per slot.
inline TMonoSprite* GameObject(int slot) {
  if (slot < 0 || slot >= kMaxObjects) return nullptr;
  return &objects_detail::Pool().objects[slot];
}
// The slot of an object of the pool, or -1.
int GameObjectSlot(const TMonoSprite* obj);

// Slot allocation: the first slot 0..1000 whose `dead` is 2, or -1 when the
// pool is exhausted (nothing is made and nothing is reported). The free
// slot keeps its stale field values: the spawner writes what its kind uses.
int FindFreeObjectSlot();
TMonoSprite* FindFreeObject();
// The first free slot made live as a fresh local object of the kind
// (objname set, `dead` 0, not a remote copy); null when the pool is full.
TMonoSprite* NewLiveObject(const char* kind);

// The first live object (`dead` 0) of the kind with the network id, or null.
TMonoSprite* LiveObjectWithId(uint16_t id, const char* kind);

// Advances and draws one object for the current frame, by its kind.
void ObjectThink(TMonoSprite& obj);
// The dying-state step, run by ObjectThink for an object whose `dead` is 1.
void ObjectDyingThink(TMonoSprite& obj);

// One sweep of the object pass: slots 0..1000 in order, ObjectThink for
// every object whose `dead` is below 2 and whose layer is `layer` when the
// sweep reaches it (an object moved to a later layer is met again by that
// later sweep). The layer-0 sweep also moves corpses after ObjectThink and
// reports a "shaft2" beam that ended during its step. Returns the number of
// ObjectThink calls made, for the frame's object counter.
int ObjectSweep(int layer);
// The same sweep with another per-object step in place of ObjectThink
// (tests observe the visiting order through it).
using ObjectStep = void (*)(TMonoSprite& obj);
int ObjectSweepWith(int layer, ObjectStep step);

// Empties every owner reference to the player of this handle.
void ClearObjectOwners(const PlayerHandle& player);
// A position and motion from outside (a message, a record): finite and
// within a generous world.
bool SanePosition(float x, float y, float dx, float dy);

// Start-up state (and tests): every slot zeroed and free.
void ResetGameObjects();

}  // namespace vrl
