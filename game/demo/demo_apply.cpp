#include "game/demo/demo_apply.h"

#include <type_traits>

#include "game/world/players/players.h"

namespace vrl {

namespace {

template <class R>
constexpr bool kHasApplier = requires(const R& r) {
  ApplyRecord(r);
};

}  // namespace

bool DemoRecordHasApplier(uint8_t kind) {
  bool has = false;
  VisitRecordKind(kind, [&](auto tag) { has = kHasApplier<typename decltype(tag)::type>; });
  return has;
}

bool ApplyDemoRecord(uint8_t kind, const uint8_t* payload, size_t size) {
  bool applied = false;
  VisitRecordKind(kind, [&](auto tag) {
    using R = typename decltype(tag)::type;
    R rec;
    if (!DecodeRecord(payload, size, rec)) return;
    // A kind without an applier is read and checked only; an applier that
    // answers may still refuse the record (a grenade of the other layout
    // than the demo's).
    if constexpr (kHasApplier<R>) {
      if constexpr (std::is_same_v<decltype(ApplyRecord(rec)), bool>) {
        applied = ApplyRecord(rec);
      } else {
        ApplyRecord(rec);
        applied = true;
      }
    }
  });
  return applied;
}

}  // namespace vrl
