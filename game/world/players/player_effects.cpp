/*
 * Fills pooled objects with the data of a player's effects and turns a hit into velocity. The
 * spawners set up slots that later steps read: BloodThink uses up what SpawnHitBlood stored, and
 * the corpse step ages and moves what SpawnCorpse stored. ApplyKnockback makes no object; it
 * changes a local player's velocity directly and, on the server, sends a remote player the push.
 */
#include "game/world/players/player_effects.h"

#include <cmath>

#include "common/game_math.h"
#include "game/protocol/protocol.h"
#include "game/world/map/screen_view.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

void SpawnBubble(Tplayer* p) {
  if (!Vars().r_drawbubbles || !p) return;
  TMonoSprite* o = NewLiveObject("bubble");
  if (!o) return;
  o->x = p->x;
  o->y = p->y - 25;
  o->owner = PlayerHandle::Of(p);
  o->param2 = static_cast<uint8_t>(120 + Random(70));
  o->dxid = 0;
  o->age = 0;
  o->layer = 0;
  BubbleRecord rec;
  rec.player = p->dxid;
  WriteDemoRecord(rec);
}

void SpawnHitBlood(Tplayer& p, double hitx, double hity) {
  TMonoSprite* o = NewLiveObject("blood");
  if (!o) return;
  // Kept as an offset from the player so that BloodThink can follow him: a hit at x 92 on a player
  // at 100 stores 8, and once he is at 110 the blood appears at 102.
  o->endx = p.x - hitx;
  o->endy = p.y - hity;
  BloodFields(*o, &p);
}

void SpawnCorpse(Tplayer& p) {
  TMonoSprite* o = NewLiveObject("corpse");
  if (!o) return;
  o->x = p.x;
  o->y = p.y;
  o->dx = p.dx;
  o->dy = p.dy;
  // Here endx is the remaining life, lowered by 1 in each 20 ms corpse step: a corpsetime of 4
  // gives 200 steps.
  o->endx = Vars().corpsetime * 50.0;
  o->endy = 0;
  o->param2 = p.dir;
  o->age = 0;
  o->subkind = 0;
  o->counter = 40;
  o->layer = 0;
  o->dxid = 0;  // not yet an id: NewObjectId skips this slot's stale id
  o->dxid = FreshObjectId();
  o->owner = PlayerHandle::Of(&p);
  o->kindflag = p.animdelay;
}

void ApplyKnockback(Tplayer& p, const TMonoSprite& obj, int32_t amount) {
  if (NetworkRole() == NetRole::kClient) return;
  double kx = 0, ky = 0;
  if (obj.x < p.x) kx = amount / 50.0;
  else if (obj.x > p.x) kx = -amount / 50.0;
  if (obj.y < p.y) ky = amount / 60.0;
  else if (obj.y > p.y) ky = -amount / 60.0;
  if (!p.remote) {
    p.dx += kx;
    p.dy += ky;
  }
  const bool shaft2 = obj.objname == "shaft2";
  // In this mode the message goes out only on odd frames, so it carries a double push. The local
  // push above is already applied and stays single.
  if (shaft2 && Vars().sync == 3) {
    kx *= 2;
    ky *= 2;
  }
  kx = std::fmax(-5.0, std::fmin(5.0, kx));
  ky = std::fmax(-5.0, std::fmin(5.0, ky));
  if (NetworkRole() == NetRole::kServer && p.remote &&
      (!shaft2 || (Vars().sync == 3 && CurrentGameFrames() % 2 == 1))) {
    KnockbackMsg m;
    m.player = p.dxid;
    m.push_y = field::PackedVelocity::Pack(ky);
    m.push_x = field::PackedVelocity::Pack(kx);
    SendToPlayer(p, m);
  }
  p.dx = std::fmax(-5.0, std::fmin(5.0, p.dx));
  p.dy = std::fmax(-5.0, std::fmin(5.0, p.dy));
}

bool BloodThink(TMonoSprite& o) {
  auto& add = WorldToFrame().FxParticle;
  if (Tplayer* owner = o.owner.Get()) {
    const double px = owner->x - o.endx, py = owner->y - o.endy;
    if (PointInView(Round32(px), Round32(py), 16)) {
      const double vx = (Random(4) - 2) / 5.0, vy = (Random(4) - 2) / 5.0;
      add(1, Trunc(px) + 4, Trunc(py) + 4, vx, vy);
    }
  } else if (PointInView(Round32(o.endx), Round32(o.endy), 16)) {
    const double vx = (Random(2) - 1) / 5.0, vy = (Random(2) - 1) / 5.0;
    add(0, Trunc(o.endx) + 4, Trunc(o.endy) + 4, vx, vy);
  }
  // A blood object lives for one step, whether or not its point was in view.
  o.dead = kObjFree;
  return false;
}

}  // namespace vrl
