// Playback of the weapon records: each record, read as the demo's playback
// reads it, replays its shot for the player it names (the fire sound, the
// object or puffs at the recorded place, no ammunition spent); a record
// that is refused, cut short or names nobody changes nothing.
#include <cmath>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

#include "game/demo/demo_apply.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_kinds.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/weapons.h"
#include "tests/world/fixtures/combat_fixture.h"

namespace weaponrecordtest {

using namespace combattest;
using vrl::TMonoSprite;
using vrl::Tplayer;

class WeaponsTest : public CombatTest {
 protected:
  // A player standing at (300, 100) facing right, aiming level, owning
  // every weapon with 10 rounds each.
  static Tplayer& Gunner(uint16_t dxid = 5) {
    Tplayer& p = AddPlayer("gunner", 300, 100, dxid);
    p.has_mg = p.has_sg = p.has_gl = p.has_rl = p.has_sh = p.has_rg = p.has_pg = p.has_bfg = 1;
    for (int w = 1; w <= 8; ++w) p.ammo[w] = 10;
    return p;
  }
};

// A record's payload as the demo stream holds it.
template <class R>
std::vector<uint8_t> Payload(const R& rec) {
  std::vector<uint8_t> out(R::kSize);
  EXPECT_EQ(vrl::EncodeRecordPayload(rec, out.data(), out.size()), R::kSize);
  return out;
}

// A weapon record's payload read as the demo's playback reads it, and
// applied through its overload; false when it is refused.
template <class R>
bool PlayPayload(const uint8_t* payload, size_t size) {
  R rec;
  if (!vrl::DecodeRecord(payload, size, rec)) return false;
  if constexpr (std::is_same_v<decltype(vrl::ApplyRecord(rec)), bool>) {
    return vrl::ApplyRecord(rec);
  } else {
    vrl::ApplyRecord(rec);
    return true;
  }
}

template <class R>
bool Play(const R& rec) {
  const auto bytes = Payload(rec);
  return PlayPayload<R>(bytes.data(), bytes.size());
}

TEST_F(WeaponsTest, PlaybackOfBulletRecordsMakesPuffsOnly) {
  Tplayer& p = Gunner();
  vrl::Match().DemoPlaying = 1;
  vrl::FireMachinegunRecord rec;
  rec.x = 400;
  rec.y = 120;
  rec.shooter = p.dxid;
  vrl::ApplyRecord(rec);
  EXPECT_EQ(CountObjects("machine"), 0);
  EXPECT_EQ(CountObjects("shots2"), 1);
  EXPECT_DOUBLE_EQ(std::round(FirstObject("shots2")->endx / 10), 40);
  EXPECT_EQ(p.ammo[1], 10);  // playback spends nothing
}

TEST_F(WeaponsTest, PlaybackRocketTakesRecordAndRefusesBrokenOne) {
  Tplayer& p = Gunner();
  vrl::Match().DemoPlaying = 1;
  vrl::FireRocketRecord rec;
  rec.object = 777;
  rec.shooter = p.dxid;
  rec.angle = 45;
  rec.x = 210;
  rec.y = 90;
  vrl::ApplyRecord(rec);
  TMonoSprite* r = FirstObject("rocket");
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->dxid, 777);
  EXPECT_EQ(r->remotecopy, 1);
  EXPECT_EQ(r->halfsize, 0);
  EXPECT_DOUBLE_EQ(r->x, 210);
  EXPECT_DOUBLE_EQ(r->fangle, 45);
  EXPECT_EQ(p.ammo[4], 10);  // playback spends nothing
  EXPECT_EQ(p.rl_shots, 1);

  // Through the demo's decoder: the same record plays; a broken one, one cut
  // short and one naming no player change nothing at all.
  vrl::ResetGameObjects();
  Rec().sounds.clear();
  EXPECT_TRUE(Play(rec));
  EXPECT_EQ(CountObjects("rocket"), 1);
  vrl::ResetGameObjects();
  Rec().sounds.clear();
  const uint16_t shots = p.rl_shots;
  vrl::FireRocketRecord bad = rec;
  bad.object = 778;
  bad.angle = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(Play(bad));
  const auto whole = Payload(rec);
  EXPECT_FALSE(PlayPayload<vrl::FireRocketRecord>(whole.data(), 3));  // cut short
  vrl::FireRocketRecord stranger = rec;
  stranger.shooter = static_cast<uint16_t>(p.dxid + 1);
  EXPECT_TRUE(Play(stranger));  // read, but nobody fires it
  EXPECT_EQ(CountObjects("rocket"), 0);
  EXPECT_EQ(p.rl_shots, shots);
  EXPECT_TRUE(Rec().sounds.empty());
}

TEST_F(WeaponsTest, PlaybackGrenadeLayoutsByDemoVersion) {
  Tplayer& p = Gunner();
  vrl::Match().DemoPlaying = 1;
  vrl::FireGrenadeOldRecord older;  // version 1: positions as words
  older.object = 31;
  older.x = 250;
  older.y = 90;
  older.shooter = p.dxid;
  older.dx = 1.5f;
  older.dy = -2;
  older.angle = -30;
  older.life = 1;
  vrl::MapInfo().DemoVersion = 1;
  EXPECT_TRUE(Play(older));
  TMonoSprite* g = FirstObject("grenade");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->dxid, 31);
  EXPECT_DOUBLE_EQ(g->x, 250);
  EXPECT_DOUBLE_EQ(g->dx, 1.5);
  EXPECT_DOUBLE_EQ(g->fangle, 330);
  EXPECT_EQ(g->param2, 1);
  EXPECT_EQ(g->remotecopy, 0);
  vrl::ResetGameObjects();
  vrl::FireGrenadeRecord newer;  // from version 3: positions as reals
  newer.object = 32;
  newer.shooter = p.dxid;
  newer.x = 260.5f;
  newer.y = 91;
  newer.dx = -1;
  newer.dy = 2;
  newer.angle = 10;
  newer.life = 2;
  vrl::MapInfo().DemoVersion = 2;  // no layout: nothing made
  EXPECT_FALSE(Play(older));
  EXPECT_FALSE(Play(newer));
  EXPECT_EQ(CountObjects("grenade"), 0);
  vrl::MapInfo().DemoVersion = 5;
  EXPECT_FALSE(Play(older));  // the older layout belongs to version 1 only
  EXPECT_EQ(CountObjects("grenade"), 0);
  EXPECT_TRUE(Play(newer));
  g = FirstObject("grenade");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->dxid, 32);
  EXPECT_DOUBLE_EQ(g->x, 260.5);
  EXPECT_DOUBLE_EQ(g->dy, 2);
  EXPECT_EQ(g->param2, 2);
}

// Each weapon record replays its shot for the player it names: the fire
// sound, the object (or puffs) at the recorded place, and no ammunition
// spent.
TEST_F(WeaponsTest, EveryWeaponRecordReplaysItsShot) {
  struct Case {
    const char* name;
    uint8_t weapon;
    int sound;
    std::function<bool(uint16_t shooter)> play;
    std::function<void()> check;
  };
  const Case cases[] = {
      {"bfg", 8, vrl::SND_BFG_FIRE,
       [](uint16_t id) {
         vrl::FireBfgRecord r;
         r.object = 41;
         r.shooter = id;
         r.angle = -90;
         r.x = 200;
         r.y = 80;
         return Play(r);
       },
       [] {
         TMonoSprite* o = FirstObject("rocket");
         ASSERT_NE(o, nullptr);
         EXPECT_EQ(o->kindflag, 1);
         EXPECT_EQ(o->dxid, 41);
         EXPECT_EQ(o->halfsize, 0);
         EXPECT_EQ(o->remotecopy, 1);
         EXPECT_DOUBLE_EQ(o->fangle, 270);
         EXPECT_DOUBLE_EQ(o->speed, 7.0);
       }},
      {"plasma", 7, vrl::SND_PLASMA,
       [](uint16_t id) {
         vrl::FirePlasmaRecord r;
         r.object = 42;
         r.shooter = id;
         r.angle = 30;
         r.x = 201.5f;
         r.y = 81;
         return Play(r);
       },
       [] {
         TMonoSprite* o = FirstObject("plasma");
         ASSERT_NE(o, nullptr);
         EXPECT_EQ(o->dxid, 42);
         EXPECT_EQ(o->remotecopy, 1);
         EXPECT_DOUBLE_EQ(o->x, 201.5);
         EXPECT_DOUBLE_EQ(o->fangle, 30);
       }},
      {"older plasma", 7, vrl::SND_PLASMA,
       [](uint16_t id) {
         vrl::FirePlasmaOldRecord r;
         r.object = 43;
         r.x = 202;
         r.y = -4;
         r.shooter = id;
         r.angle = -10;
         return Play(r);
       },
       [] {
         TMonoSprite* o = FirstObject("plasma");
         ASSERT_NE(o, nullptr);
         EXPECT_EQ(o->dxid, 43);
         EXPECT_DOUBLE_EQ(o->x, 202);
         EXPECT_DOUBLE_EQ(o->y, -4);
         EXPECT_DOUBLE_EQ(o->fangle, 350);
       }},
      {"rail", 6, vrl::SND_RAIL,
       [](uint16_t id) {
         vrl::FireRailRecord r;
         r.object = 44;
         r.start_x = 300;
         r.start_y = 95;
         r.shooter = id;
         r.end_x = 608;
         r.end_y = 95;
         r.angle = 90;
         r.colour = 6;
         return Play(r);
       },
       [] {
         TMonoSprite* o = FirstObject("rail");
         ASSERT_NE(o, nullptr);
         EXPECT_EQ(o->dxid, 0);
         EXPECT_DOUBLE_EQ(o->x, 300);
         EXPECT_DOUBLE_EQ(o->endx, 608);
         EXPECT_EQ(o->kindflag, 6);
         EXPECT_DOUBLE_EQ(o->fangle, 90);
       }},
      {"shotgun", 2, vrl::SND_SHOTGUN,
       [](uint16_t id) {
         vrl::FireShotgunRecord r;
         r.x = 400;
         r.y = 120;
         r.shooter = id;
         return Play(r);
       },
       [] {
         EXPECT_EQ(CountObjects("shotgun"), 0);
         EXPECT_GT(CountObjects("shots"), 0);
       }},
      {"older shaft beam", 5, vrl::SND_LG_START,
       [](uint16_t id) {
         vrl::FireShaftRecord r;
         r.object = 45;
         r.shooter = id;
         r.angle = -45;
         r.length = 70;
         return Play(r);
       },
       [] {
         TMonoSprite* o = FirstObject("shaft");
         ASSERT_NE(o, nullptr);
         EXPECT_EQ(o->dxid, 45);
         EXPECT_EQ(o->kindflag, 70);
         EXPECT_DOUBLE_EQ(o->x, 300);
         EXPECT_DOUBLE_EQ(o->y, 95);
         EXPECT_DOUBLE_EQ(o->fangle, 315);
       }},
      {"shaft start", 5, vrl::SND_LG_START,
       [](uint16_t id) {
         vrl::ShaftStartRecord r;
         r.ammo = 33;
         r.player = id;
         return Play(r);
       },
       [] {
         TMonoSprite* o = FirstObject("shaft2");
         ASSERT_NE(o, nullptr);
         EXPECT_EQ(o->param, 34);  // the ammunition + 1
         const Tplayer* p = vrl::Player(0);
         EXPECT_EQ(p->ammo[5], 33);
         EXPECT_EQ(p->shafting, 1);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    vrl::ResetGameObjects();
    vrl::ResetPlayers();
    Rec().sounds.clear();
    Tplayer& p = Gunner(0x0506);
    p.ammo[c.weapon] = 10;
    vrl::Match().DemoPlaying = 1;
    EXPECT_TRUE(c.play(p.dxid));
    EXPECT_EQ(CountSound(c.sound), 1);
    c.check();
    if (c.weapon != 5) {
      EXPECT_EQ(p.ammo[c.weapon], 10);
    }
    // Nobody with another id fires.
    vrl::ResetGameObjects();
    Rec().sounds.clear();
    EXPECT_TRUE(c.play(0x0507));
    EXPECT_TRUE(Rec().sounds.empty());
    int live = 0;
    for (int i = 0; i < vrl::kMaxObjects; ++i) live += vrl::GameObject(i)->dead != vrl::kObjFree;
    EXPECT_EQ(live, 0);
  }
}

TEST_F(WeaponsTest, PlaybackOfMuzzleFlashAndEmptyClick) {
  Tplayer& p = Gunner();
  vrl::Match().DemoPlaying = 1;
  vrl::MuzzleFlashRecord flash;
  flash.player = p.dxid;
  flash.on = 1;
  EXPECT_TRUE(Play(flash));
  EXPECT_EQ(p.gauntletframe, 1);
  flash.on = 0;
  EXPECT_TRUE(Play(flash));
  EXPECT_EQ(p.gauntletframe, 0);
  uint8_t two_on[3] = {static_cast<uint8_t>(p.dxid), 0, 2};  // only 0 and 1 are read
  EXPECT_FALSE(PlayPayload<vrl::MuzzleFlashRecord>(two_on, sizeof two_on));
  EXPECT_EQ(p.gauntletframe, 0);
  vrl::NoAmmoRecord click;
  click.x = 120;
  click.y = 64;
  EXPECT_TRUE(Play(click));
  EXPECT_EQ(CountSound(vrl::SND_NOAMMO), 1);
}

// The rail record the object pass writes is the one playback reads: the
// replayed trail lies where the shot went.
TEST_F(WeaponsTest, RecordedRailReplaysTheSameTrail) {
  Rec().recording = true;
  vrl::Vars().railcolor = 7;
  Tplayer& p = Gunner();
  vrl::FireRail(p, 0, 0, 0, 0);
  TMonoSprite* shot = FirstObject("rail");
  ASSERT_NE(shot, nullptr);
  vrl::RailThink(*shot);
  const auto* r = FindRecord(vrl::DDEMO_FIRERAIL);
  ASSERT_NE(r, nullptr);
  const double x = shot->x, y = shot->y, endx = shot->endx, endy = shot->endy;
  vrl::ResetGameObjects();
  Rec().recording = false;
  vrl::Match().DemoPlaying = 1;
  ASSERT_EQ(r->kind, vrl::DDEMO_FIRERAIL);
  ASSERT_TRUE(PlayPayload<vrl::FireRailRecord>(r->data.data(), r->data.size()));
  const TMonoSprite* trail = FirstObject("rail");
  ASSERT_NE(trail, nullptr);
  EXPECT_DOUBLE_EQ(trail->x, x);
  EXPECT_DOUBLE_EQ(trail->y, y);
  EXPECT_DOUBLE_EQ(trail->endx, endx);
  EXPECT_DOUBLE_EQ(trail->endy, endy);
  EXPECT_EQ(trail->kindflag, 7);
}

}  // namespace weaponrecordtest
