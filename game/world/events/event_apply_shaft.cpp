// The shaft beams a server tells, as a client shows them from its messages
// and a playback from a demo's records: the older one-frame beam and the
// start of the continuous one.
#include <algorithm>

#include "common/game_math.h"
#include "game/protocol/record_twins.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/event_out.h"
#include "game/world/weapons/launch_values.h"
#include "game/world/weapons/weapon_launch.h"
#include "game/world/weapons/weapons.h"

namespace vrl {

namespace shaft_beams {

// The player's earlier one-frame beam goes: on a client the first one of a
// player bearing the id, in playback every one of the player found. (Each
// beam frees the one before it, so a player has one at most either way.)
void FreeEarlierBeam(const Tplayer& p, bool playback) {
  const PlayerHandle me = PlayerHandle::Of(&p);
  for (int i = 0; i < kMaxObjects; ++i) {
    TMonoSprite* o = GameObject(i);
    if (o->dead != kObjLive || o->objname != "shaft") continue;
    if (playback) {
      if (!me.IsNone() && o->owner == me) o->dead = kObjFree;
      continue;
    }
    const Tplayer* owner = o->owner.Get();
    if (owner == nullptr || owner->dxid != p.dxid) continue;
    o->dead = kObjFree;
    break;
  }
}

// The start sound while the beam has been silent, the beam's frame, and
// the hum every tenth beam.
void BeamSounds(Tplayer& p, bool playback) {
  if (p.shaftsoundtimer == 0) {
    PlaySoundAtPlayer(SND_LG_START, p);
    p.shaftsoundtimer = 2;
    QuadSound(p);
  }
  if (!playback && p.quad > 0) p.quadsoundtimer = kQuadSoundWait;
  if (playback || p.remote) {
    p.shaftsoundtimer = static_cast<uint8_t>(std::min(255, p.shaftsoundtimer + 2));
    p.shaftframe = p.shaftframe >= 15 ? 0 : static_cast<uint8_t>(p.shaftframe + 1);
  }
  if (p.shaftsoundtimer >= 22) {
    PlaySoundAtPlayer(SND_LG_HUM, p);
    p.shaftsoundtimer = 2;
  }
}

}  // namespace shaft_beams

bool ApplyShaftBeam(const ShaftStreemMsg& msg, double angle, uint16_t id, EventFrom from) {
  Tplayer* pp = PlayerById(msg.owner);
  if (pp == nullptr) return false;
  Tplayer& p = *pp;
  const bool playback = from == EventFrom::kDemo;
  shaft_beams::FreeEarlierBeam(p, playback);
  if (playback) {
    shaft_beams::BeamSounds(p, true);
    ++p.sh_shots;
  }
  TMonoSprite* o = NewShot(p, "shaft");
  if (o == nullptr) return false;
  o->fxtimer = 1;
  o->age = 0;
  o->subkind = playback ? 0 : 1;
  o->x = o->endx = static_cast<double>(Trunc(p.x));
  o->y = o->endy = static_cast<double>(Trunc(p.y + LaunchOffset(p)));
  o->dxid = id;
  o->kindflag = msg.length;
  o->fangle = NormalizedAngle(angle);
  if (playback) return true;
  o->remotecopy = 1;
  WriteDemoRecord(RecordOf(msg, RoundWord(o->x), RoundWord(o->y)));
  shaft_beams::BeamSounds(p, false);
  return true;
}

void ApplyShaftStart(const ShaftStartMsg& msg, EventFrom from) {
  Tplayer* p = PlayerById(msg.player);
  if (p == nullptr) return;
  const bool playback = from == EventFrom::kDemo;
  if (!playback) p->weapon = WPN_SHAFT;
  p->has_sh = 1;
  if (playback || p->remote) p->ammo[WPN_SHAFT] = msg.ammo;
  if (playback) {
    p->shafting = 0;
    StartShaft(*p, 0);
    return;
  }
  FireShaft(*p, 1);
  p->shafting = 1;
}

}  // namespace vrl
