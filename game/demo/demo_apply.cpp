#include "game/demo/demo_apply.h"

#include "game/world/players.h"
#include "game/world/weapon_apply.h"

namespace vrl {

namespace {

template <class R>
constexpr bool kHasApplier = requires(const R& r) {
  ApplyRecord(r);
};

bool IsWeaponRecord(uint8_t kind) {
  switch (kind) {
    case DDEMO_FIREROCKET:
    case DDEMO_FIREBFG:
    case DDEMO_FIREPLASMA:
    case DDEMO_FIREPLASMAOLD:
    case DDEMO_FIREGRENADE:
    case DDEMO_FIREGRENADEOLD:
    case DDEMO_FIRERAIL:
    case DDEMO_FIRESHAFT:
    case DDEMO_FIRESHOTGUN:
    case DDEMO_FIREMACHINEGUN:
    case DDEMO_SHAFTSTART:
    case DDEMO_MUZZLEFLASH:
    case DDEMO_NOAMMO:
      return true;
    default:
      return false;
  }
}

}  // namespace

bool DemoRecordHasApplier(uint8_t kind) {
  if (IsWeaponRecord(kind)) return true;
  bool has = false;
  VisitRecordKind(kind, [&](auto tag) { has = kHasApplier<typename decltype(tag)::type>; });
  return has;
}

bool ApplyDemoRecord(uint8_t kind, const uint8_t* payload, size_t size) {
  // Shots go through the weapons' own playback, which also picks the
  // grenade layout of the demo's version.
  if (IsWeaponRecord(kind)) return PlayWeaponRecord(kind, payload, size);
  bool applied = false;
  VisitRecordKind(kind, [&](auto tag) {
    using R = typename decltype(tag)::type;
    R rec;
    if (!DecodeRecord(payload, size, rec)) return;
    // A kind without an applier is read and checked only.
    if constexpr (kHasApplier<R>) {
      ApplyRecord(rec);
      applied = true;
    }
  });
  return applied;
}

}  // namespace vrl
