/*
 * Turns player slots and corpses into sprites, and bodies past the gib threshold into objects and
 * blood. DrawPlayer smooths the drawn position, settles gibbing, steps the animation, then draws
 * flag, body and glow. DrawPlayerWeapon belongs after it, as it uses the drawn position left
 * there. Both write to the player record, so an extra call in a frame would advance the animation
 * or the aim turning again. The angle helpers work on bytes where a full turn is 255 steps.
 */
#include "game/frame/player_draw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "common/game_math.h"
#include "game/frame/camera.h"
#include "game/frame/frame_state.h"
#include "game/frame/particles.h"
#include "game/frame/texture_upload.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Packs red into the lowest byte and alpha into the highest: Tint(119, 255, 146, 11) is
// 0x770B92FF.
constexpr uint32_t Tint(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | b << 16 | g << 8 | r; }
constexpr uint32_t kTintNormal = Tint(255, 255, 255, 255);
constexpr int kGibHealth = -40;

bool FacingRight(const Tplayer& p) { return p.dir == 1 || p.dir == 3; }
bool IsBot(const Tplayer& p) { return p.control == 2; }
bool RedSkin(const Tplayer& p) { return Vars().cg_swapskins ? p.team == 0 : p.team == 1; }

// Screen position of a world coordinate: truncated, then offset.
int ScreenX(double x) { return static_cast<int>(Trunc(x)) + Camera().ViewOffsetX; }
int ScreenY(double y) { return static_cast<int>(Trunc(y)) + Camera().ViewOffsetY; }

// The invisibility rows of the tint table.
uint32_t BodyTint(const Tplayer& p) {
  // A powerup or a regeneration flash gives an invisible player away at full opacity. Otherwise
  // alpha is 51, a fifth, for a local player or in a demo, and 1 for remote players and bots.
  if (p.invis == 0 || p.quad > 0 || p.battle > 0 || p.regenflash > 0) return kTintNormal;
  const bool own_view = (!p.remote && !IsBot(p)) || Match().DemoPlaying;
  return Tint(own_view ? 51 : 1, 255, 255, 255);
}

uint32_t QuadGlow(const Tplayer& p) {
  if (IsTeamGame() && Vars().r_fx_quad && RedSkin(p)) return Tint(48, 255, 0, 0);
  return Tint(119, 0, 255, 255);
}

uint32_t GlowTint(const Tplayer& p) {
  uint32_t t = 0;
  if (p.quad > 0 && p.battle > 0) t = p.paintimer > 0 ? Tint(119, 255, 146, 11) : QuadGlow(p);
  else if (p.quad > 0) t = QuadGlow(p);
  else if (p.battle > 0) t = Tint(119, 255, 146, 11);
  // Tested last so that a regeneration flash replaces any other glow. Between flashes, a player
  // with regeneration alone gets colour 0.
  if (p.regen > 0 && p.regenflash > 0) t = Tint(119, 255, 0, 0);
  return t;
}

void SmoothAxis(double& drawn, double truth, double c, double k) {
  const double d = std::fabs(drawn - truth);
  // Moves a share c * (1 - 1/k) of the gap, in whole pixels: a gap of 10 with c 1 and k 2.5 gives
  // |4 - 10| = 6.
  int64_t step = Trunc(std::fabs(d * c / k - d * c));
  // Small gaps truncate to a step of 0; this minimum keeps the drawn position from stalling while
  // it is still a whole pixel off.
  if (step == 0 && Trunc(drawn) != Trunc(truth)) step = 1;
  if (drawn >= truth) drawn -= static_cast<double>(step);
  else drawn += static_cast<double>(step);
}

void BloodParticle(double x, double y, double dx, double dy) { ParticleEngine().Add(1, x, y, dx, dy); }

void SpawnGib(double x, double y) {
  TMonoSprite* o = FindFreeObject();
  // With no free object, neither the gib nor its blood is made.
  if (o == nullptr) return;
  o->objname = "gib";
  o->halfsize = 4;
  o->x = x;
  o->y = y;
  o->age = 0;
  o->gravity = 5.0;
  o->dxid = 0;
  o->remotecopy = 0;
  o->param2 = static_cast<uint8_t>(Random(2));           // bounce direction of the grenade physics
  o->kindflag = static_cast<uint8_t>(Random(75) + 125);  // lifetime in frames
  o->fangle = Random(360);
  // The pattern count of the loaded gib picture (0 patterns: pattern 0).
  o->param = static_cast<uint8_t>(Random(Textures().GibPatternCount()));
  o->subkind = static_cast<uint8_t>(Random(38) + 128);  // scale in 1/256
  o->layer = 0;
  for (int i = 0; i < 4; ++i) {
    const double bx = static_cast<double>(Trunc(x) + 10 - Random(20));
    const double by = static_cast<double>(Trunc(y) + 20 - Random(40));
    // Random(6) - 3 runs from -3 to 2, so each speed lies between -0.6 and 0.4.
    const double dx = (Random(6) - 3) / 5.0;
    const double dy = (Random(6) - 3) / 5.0;
    BloodParticle(bx, by, dx, dy);
  }
  o->dx = (Random(30) - 15) / 7.0;
  // The gib starts upward, at -1 to about -2.83, and gravity brings it back.
  o->dy = -1 - Random(12) / 6.0;
  o->dead = kObjLive;
}

}  // namespace

uint8_t AngleDiff(uint8_t a, uint8_t b) {
  // Counts the steps from b up to a, through the wrap if needed: for a 10 and b 250 it is 255 -
  // 250 + 10 = 15.
  return a >= b ? static_cast<uint8_t>(a - b) : static_cast<uint8_t>(255 - b + a);
}

uint8_t AngleDistance(uint8_t a, uint8_t b) {
  const int d = std::abs(int{a} - int{b});
  // Takes the shorter way round, so the result is at most 127: 10 and 250 differ by 240, which
  // becomes 15.
  return static_cast<uint8_t>(d > 127 ? 255 - d : d);
}

// Both 0 and 255 pass through unchanged although they mean the same direction; 256 becomes 1 and
// -1 becomes 254.
uint8_t WrapAngle(int64_t n) {
  if (n < 0 && (n %= 255) < 0) n += 255;  // as adding 255 while below 0
  if (n > 255) n = (n - 1) % 255 + 1;     // as taking 255 away while above 255
  return static_cast<uint8_t>(n);
}

void TurnAngleToward(uint8_t& angle, uint8_t target, int step) {
  if (step == 0) return;
  int a = angle;
  // A difference of 127 or more means that going up is the shorter way. From 250 toward 10 the
  // difference is 240, so a step of 6 gives 256, which wraps to 1.
  if (AngleDiff(angle, target) >= 127) {
    a += step;
    if (a > 255) a -= 255;
  } else {
    a -= step;
    if (a < 0) a += 255;
  }
  angle = static_cast<uint8_t>(std::clamp(a, 0, 255));
}

void SmoothDrawnPosition(Tplayer& p) {
  const double c = Vars().net_coordinterpolate;
  // Local players are drawn exactly where they are. The negated comparison also catches a NaN
  // setting, and a drawn position that is not finite is replaced, since smoothing could not bring
  // it back.
  if (!p.remote || !(c > 0) || !std::isfinite(p.drawx) || !std::isfinite(p.drawy)) {
    p.drawx = p.x;
    p.drawy = p.y;
    return;
  }
  SmoothAxis(p.drawx, p.x, c, 2.5);
  SmoothAxis(p.drawy, p.y, c, 3.0);
  // A gap still this large after the step, as after a teleport, is closed at once, on each axis by
  // itself.
  if (std::llabs(Trunc(p.x - p.drawx)) >= 32) p.drawx = p.x;
  if (std::llabs(Trunc(p.y - p.drawy)) >= 16) p.drawy = p.y;
}

void SpawnPlayerGibs(const Tplayer& player) { SpawnGib(player.x, player.y); }
void SpawnCorpseGibs(float x, float y) { SpawnGib(x, y); }

void DrawCarriedFlag(int slot, double x, double y) {
  const Tplayer* p = Player(slot);
  if (p == nullptr || p->team > 1 || !p->flagcarrier) return;
  const int pattern = Frame().FlagAnimFrame + (p->team == 0 ? 14 : 0);
  const int sy = ScreenY(y) + 2 + (p->crouch ? 10 : 0);
  auto& g = Frame().PowerGraph;
  // The two angles lean 12 steps to either side of 64, so the flag tilts backward in mirror image
  // for the two directions.
  if (FacingRight(*p)) g.DrawRotated(Img(IMG_FLAG), ScreenX(x) - 12, sy, 52, 256, pattern, 0x202);
  else g.DrawRotated(Img(IMG_FLAG), ScreenX(x) + 12, sy, 76, 256, pattern, 2);
}

void DrawPlayer(int slot) {
  Tplayer* pp = Player(slot);
  if (pp == nullptr) return;
  Tplayer& p = *pp;
  SmoothDrawnPosition(p);
  const double px = p.drawx, py = p.drawy;
  const uint8_t meat = Vars().meatlevel;
  const bool gibbed = meat > 0 && p.health <= kGibHealth;

  // A dead value of 2 marks a body already burst, which keeps the sound and the gibs below from
  // repeating each frame.
  if (p.dead == 2 && gibbed) return;
  // Demo playback only marks the body as gone; no gibs or sound are made here.
  if (Match().DemoPlaying && gibbed) {
    p.dead = 2;
    return;
  }
  if (p.dead >= 1 && gibbed) {
    PlaySoundAt(Random(2) == 0 ? SND_GIB2 : SND_GIB1, p.x, p.y);
    // Meat levels 1, 2 and 3 give 4, 7 and 10 gibs, and each gib that finds a free object adds
    // four blood particles.
    int gibs = 4;
    if (meat >= 2) gibs += 3;
    if (meat == 3) gibs += 3;
    for (int i = 0; i < gibs; ++i) SpawnPlayerGibs(p);
    p.dead = 2;
    return;
  }
  if (p.dead > 0) return;

  auto& g = Frame().PowerGraph;
  if (!Match().DemoPlaying && MapInfo().DemoVersion == 0 && p.heard == 0)
    g.Draw(Img(IMG_32X32), ScreenX(px) - 16, ScreenY(py) - 55, 0, 0x102);

  // Animation.
  if (p.animdelay > 0) --p.animdelay;
  if (p.dir <= 1 && p.animdelay == 0) {
    const int refresh = (p.crouch ? p.crouchrefreshtime : p.framerefreshtime) - (p.haste > 0 ? 1 : 0);
    // Haste can take a refresh time of 0 down to -1, which would become 255 in the byte; the floor
    // of 0 prevents that long pause.
    p.animdelay = static_cast<uint8_t>(std::max(refresh, 0));
    const int frames = p.crouch ? p.crouchframes : p.walkframes;
    p.animframe = p.animframe >= frames - 1 ? 0 : static_cast<uint8_t>(p.animframe + 1);
  }
  if (MatchFlow().FunModes.bloodpunk) {
    const double bx = static_cast<double>(Trunc(p.x)), by = static_cast<double>(Trunc(p.y) - 22);
    const double dx = (Random(12) - 6) / 5.0;
    const double dy = -Random(4) - 1;
    BloodParticle(bx, by, dx, dy);
  }
  int pattern = 0;
  // Pattern 0 is the standing picture, so walking frames are shifted by one: 10 frames count 0..9
  // and draw patterns 1..10.
  if (p.dir <= 1) pattern = p.animframe + 1;
  else p.animframe = p.crouch ? p.crouchstartframe : p.walkstartframe;

  DrawCarriedFlag(slot, px, py);

  const bool right = FacingRight(p);
  int x = 0, y = 0;
  if (p.crouch) {
    x = ScreenX(px) - p.crouchsizex / 2;
    // Anchors the feet: the bottom edge stays 24 pixels below the player's position whatever the
    // crouch sheet's height, so a height of 32 starts at -8.
    y = ScreenY(py) - 24 + 48 - p.crouchsizey;
  } else {
    x = ScreenX(px) - p.modelsizex / 2;
    y = ScreenY(py) - 24;
  }
  g.DrawColored(Img(p.crouch ? p.crouchtex : p.walktex), x, y, BodyTint(p), pattern, right ? 0x102 : 0x302);
  if (p.quad > 0 || p.battle > 0 || p.regen > 0)
    g.DrawColored(Img(p.crouch ? p.crouchpowertex : p.walkpowertex), x, y, GlowTint(p), pattern, right ? 0x103 : 0x303);
}

void DrawCorpse(const TMonoSprite& corpse, const Tplayer& owner, int alpha) {
  const int x = ScreenX(corpse.x - 26);
  // Anchors the lower edge in the same way, 25 pixels below the corpse's position, for any height
  // of the die sheet.
  const int y = ScreenY(corpse.y - 27) + 52 - owner.diesizey;
  const uint32_t colour = static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | 0xFFFFFFu;
  const bool right = corpse.param2 == 1 || corpse.param2 == 3;
  Frame().PowerGraph.DrawColoredScaled(Img(owner.dietex), x, y, 256, colour, corpse.age, right ? 0x102 : 0x302);
}

void DrawPlayerWeapon(int slot) {
  Tplayer* pp = Player(slot);
  if (pp == nullptr || pp->dead) return;
  Tplayer& p = *pp;
  auto& f = Frame();
  auto& g = f.PowerGraph;
  const bool was = g.Antialias;
  g.Antialias = true;

  const double px = p.drawx, py = p.drawy;
  const int h = p.crouch ? 3 : -5;
  const bool right = FacingRight(p);
  double v = 0;
  if (!p.remote && !IsBot(p) && !Match().DemoPlaying) {
    // Turns the line to the aim point into degrees with 0 straight up. Aiming level to the right
    // gives 180 - 90 = 90, stored as 90 * 255 / 360 = 63.75.
    double deg = std::atan2(p.y - p.aimy + h - 3, p.x - p.aimx) * 180.0 / M_PI - 90;
    if (deg < 0) deg += 360;
    v = std::min(deg * 255 / 360, 256.0);
    if (!std::isfinite(v)) v = 0;
    p.fangle = v;
  } else if (IsBot(p)) {
    v = p.botangle * 256 / 360;
  } else {
    v = p.fangle;
  }
  if (!std::isfinite(v)) v = 0;
  if (!right && v < 130) v -= 2;

  int a = 0;
  if (p.remote) {
    // Right-facing angles lie in 0..127 and left-facing ones above. When the body turns round, the
    // drawn angle is mirrored, 200 becoming 55, so the weapon flips with it instead of sweeping
    // through half a turn.
    if ((right && p.drawangle > 127) || (!right && p.drawangle <= 127))
      p.drawangle = static_cast<uint8_t>(255 - p.drawangle);
    const uint8_t target = WrapAngle(Round(v));
    // Closes half of the remaining distance, at most 6 steps a frame, so it cannot overshoot. A
    // distance of 1 gives 0 and is left alone.
    const int step = std::min(AngleDistance(target, p.drawangle) / 2, 6);
    if (step > 0) {
      if (p.drawanglesnap) {
        p.drawangle = target;
        p.drawanglesnap = 0;
      } else {
        TurnAngleToward(p.drawangle, target, step);
      }
    }
    a = WrapAngle(p.drawangle);
  } else {
    a = WrapAngle(Round(v));
  }

  const uint32_t tint = BodyTint(p);
  const int sx = ScreenX(px), sy = ScreenY(py) + h;
  if (MatchFlow().FunModes.comeonlady) {
    if (p.weapon >= 1 && p.weapon <= 8)
      g.DrawRotatedColored(Img(IMG_WEAPONS), sx, sy, a, 512, tint, p.weapon - 1, right ? 0x102 : 0x502);
    g.Antialias = was;
    return;
  }
  if (p.weapon == 0) {
    g.DrawRotatedColored(Img(IMG_GAUNTLET), sx, sy, a, 256, tint, 2 * p.gauntletframe, right ? 0x502 : 0x102);
    if (p.gauntletframe > 0) {
      // Converts the angle to degrees for the tables: 64 facing right gives 90 + 90 - 1 = 179. The
      // clamp bounds the index to 0..360, so each table needs 361 entries.
      int m = static_cast<int>(Round(a * 360 / 256.0)) + 90 - (right ? 1 : 0);
      if (m > 360) m -= 360;
      m = std::clamp(m, 0, 360);
      const double mx = px - f.CosTable[static_cast<size_t>(m)] * 15;
      const double my = py + h - f.SinTable[static_cast<size_t>(m)] * 15;
      g.DrawRotatedColored(Img(IMG_GLOW), ScreenX(mx), ScreenY(my), 0, 32 + Random(32), Tint(255, 119, 255, 255), 0, 3);
    }
  } else if (p.weapon == 1) {
    const PowerImage& mg = Img(IMG_MGUN_EX);
    const uint32_t e = right ? 0x102 : 0x502;
    // The animated pattern goes first, so pattern 0 covers it where they overlap.
    g.DrawRotatedColored(mg, sx, sy, a, 256, tint, p.mgframe + 1, e);
    g.DrawRotatedColored(mg, sx, sy, a, 256, tint, 0, e);
  } else if (p.weapon <= 8) {
    g.DrawRotatedColored(Img(IMG_WEAPONS), sx, sy - (right ? 0 : 1), a, 256, tint, p.weapon - 1, right ? 0x102 : 0x502);
  }
  g.Antialias = was;
}

void FxCorpseGibs(double x, double y) { SpawnCorpseGibs(static_cast<float>(x), static_cast<float>(y)); }

}  // namespace vrl
