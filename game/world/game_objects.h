// Game objects: every shot, beam, effect, corpse and dropped item of a match
// is one TMonoSprite of a fixed pool of 1001 that exists for the whole run.
// A slot is free while its state byte `dead` is 2; spawners take the first
// free slot, write every field their kind uses and set `dead` to 0. The kind
// is the name in `objname`, and the object pass dispatches on it.
#pragma once
#include <cstdint>

#include "common/short_string.h"
#include "game/world/players.h"

namespace vrl {

constexpr int kMaxObjects = 1001;  // slots 0..1000

// Object states.
constexpr uint8_t kObjLive = 0;
constexpr uint8_t kObjDying = 1;
constexpr uint8_t kObjFree = 2;

// One game object, fields in their declared order. The meaning of the
// per-kind fields (kindflag, subkind, fxtimer, fxtimer2, param, param2,
// counter, endx, endy) depends on the kind; see each kind's rule.
struct TMonoSprite {
  uint8_t dead{};      // 0 live, 1 dying, 2 free slot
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
  ShortString<31> objname;          // the kind
  uint16_t dxid{};                  // network identifier of a networked object; 0 for local effects
  uint8_t remotecopy{};             // 1: a copy or a pure effect that never hits, damages or sends
  uint8_t layer{};                  // draw layer 0, 1 or 2
  double gravity{};                 // falling objects: dy grows by 0.02 * gravity each frame
  double dx{}, dy{};                // velocity in pixels per frame
};

namespace objects_detail {
// The pool, created once: every object zeroed and free.
struct ObjectPool {
  TMonoSprite objects[kMaxObjects]{};
  ObjectPool() {
    for (auto& o : objects) o.dead = kObjFree;
  }
};
inline ObjectPool& Pool() {
  static ObjectPool pool;
  return pool;
}
}  // namespace objects_detail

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

// Start-up state (and tests): every slot zeroed and free.
void ResetGameObjects();

}  // namespace vrl
