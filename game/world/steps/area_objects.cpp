/*
 * Runs one step of the map's special objects: SpecialObjectThink checks the slot and passes it to
 * the routine for its type. The area routines turn the object into a brick rectangle, look through
 * the player slots for those inside, and then push, hurt, teleport or finish the run. Countdowns
 * are kept in the objects' own fields, so their pace follows the number of steps run. Teleports
 * and pushes move just the players of this machine, while damage and finished runs are decided by
 * the local game or the server, never by a client or a demo playback.
 */
#include "game/world/steps/area_objects.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "common/text_words.h"
#include "game/protocol/game_type.h"
#include "game/world/items/map_objects.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/map/screen_view.h"
#include "game/world/match/match_end.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/effects.h"
#include "game/world/objects/game_objects.h"
#include "game/world/objects/object_pictures.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/weapons/damage.h"

namespace vrl {
namespace {

constexpr int kWarmupFinishDamage = 10;

TSpecialObject& Obj(int slot) { return SpecialObjs().SpecialObjects[slot]; }

// The rectangle of an area: lenght_x by lenght_y bricks from (x, y).
struct BrickRect {
  int x1, y1, x2, y2;
};
// Both corners belong to the area, hence the - 1: x 5 with a length of 3 covers columns 5 to 7.
BrickRect AreaRect(TSpecialObject& o, int len_x, int len_y) { return {o.x, o.y, o.x + len_x - 1, o.y + len_y - 1}; }
bool Inside(const BrickRect& r, const Tplayer* p) { return PlayerInBrickRect(r.x1, r.y1, r.x2, r.y2, p); }

bool Deciding() { return NetworkRole() != NetRole::kClient && !Match().DemoPlaying; }

// Moves a player of this machine to a destination brick: half the speed to
// the right is kept, any other speed stays.
void MovePlayerTo(Tplayer& p, int goto_x, int goto_y) {
  // Goto (10, 20) gives x 336 and y 312. TeleportThink adds 13 to y before dividing, so it finds
  // this player in column 10, row 20 (325 div 16), the destination brick itself.
  p.x = goto_x * 32.0 + 16;
  p.y = goto_y * 16.0 - 8;
  if (p.dx > 1.0) p.dx /= 2;
}

void SendTeleportFlashes(int x1, int y1, int x2, int y2) {
  if (NetworkRole() == NetRole::kLocal) return;
  SendFromThisMachine(TeleportMsg{.x = static_cast<int16_t>(x1),
                                  .y = static_cast<int16_t>(y1),
                                  .to_x = static_cast<int16_t>(x2),
                                  .to_y = static_cast<int16_t>(y2)});
}

// A destination outside the map makes a teleport inert.
bool DestinationInMap(int goto_x, int goto_y) { return InMap(goto_x, goto_y); }

// Speeds are stored in tenths, so 35 becomes 3.5. The push replaces the speed on its own axis
// instead of adding to it, so repeated pushes do not build up, and the other axis keeps its value.
void PushSpeed(double& dx, double& dy, uint16_t direction, uint16_t speed) {
  const double v = speed / 10.0;
  switch (direction) {
    case 0:
      dx = -v;
      break;
    case 1:
      dy = -v;
      break;
    case 2:
      dx = v;
      break;
    case 3:
      dy = v;
      break;
    default:
      break;  // any other direction pushes nowhere
  }
}

void PainTick(TSpecialObject& o, const BrickRect& r) {
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (p == nullptr || p->dead != 0 || p->health <= 0 || !Inside(r, p)) continue;
    DamagePlayer(*p, sobj::Damage(o), *GameObject(0), DIE_PAIN);
    // The slot is read again because the damage may have changed who is in it; blood is drawn only
    // if the same player is still there.
    if (Player(s) == p) SpawnBlood(p);
  }
}

std::string TwoDigits(int v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%s%d", v < 10 ? "0" : "", v);
  return buf;
}

const Tplayer* LowestPlayer() {
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s)) return p;
  return nullptr;
}

// Announces the finish, tells the clients when this is a server, writes the demo record and then
// ends the match. The record has to come before EndMatch to belong to the run. Keeping the demo
// under its own name is the last step and depends on trixmasta.
void FinishRun(Tplayer& p) {
  const auto& flow = MatchFlow();
  const std::string clock = TrixFinishClock(flow.GameSeconds);
  // Frames follow the clock as a plain count, not a decimal fraction: 125 seconds and 7 frames
  // print as 02:05.7.
  ConsolePrint(p.name.Str() + " ^7^nfinished the level. Time: " + clock + "." + std::to_string(flow.GameFrames));
  if (NetworkRole() == NetRole::kServer)
    SendToAll(TrixFinishMsg{.frames = flow.GameFrames, .player = p.dxid, .seconds = flow.GameSeconds});
  WriteDemoRecord(TrixFinishRecord{.player = p.dxid});
  EndMatch(END_TRIXFINISH);
  if (!Vars().trixmasta) return;
  // The recording was written to the game directory when one is in use.
  const auto& dirs = MapSearch();
  const std::string& demo_dir = dirs.GameDir.empty() ? dirs.BaseDir : dirs.GameDir;
  const Tplayer* first = LowestPlayer();
  const std::string saved =
      SaveTrixRecord(demo_dir, clock, flow.GameFrames, first ? StripColorCodes(first->name.Str()) : std::string());
  if (!saved.empty()) ConsolePrint("demo saved as \"" + saved + "\"");
}

}  // namespace

// 125 seconds give 2 minutes and 5 left over, so "02:05". Minutes are not wrapped into hours; 6000
// seconds give "100:00".
std::string TrixFinishClock(int game_seconds) {
  const int minutes = game_seconds / 60;
  return TwoDigits(minutes) + ":" + TwoDigits(game_seconds - 60 * minutes);
}

// Gives demos/temp.vdm a lasting name in the same folder and returns that name. An empty result
// means nothing was saved: no directory, no temporary recording, a refused name, or a name already
// taken.
std::string SaveTrixRecord(const std::string& demo_dir, const std::string& clock, int game_frames,
                           const std::string& player_name) {
  const auto sanitize = SanitizeFileName;
  if (demo_dir.empty()) return {};
  const auto temp = ResolveName(demo_dir, "demos/temp.vdm");
  if (!temp) return {};
  const std::string name = LowerCase("myrecords_" + sanitize(MapInfo().MapFileName.Str()) + "_" + sanitize(clock) +
                                     "_" + std::to_string(game_frames) + "s_" + sanitize(player_name) + ".vdm");
  // Map and player names go into the file name, so the finished name is checked as a whole;
  // refusing '/' keeps the record directly in the demos folder.
  if (!IsSafeRelativeName(name) || name.find('/') != std::string::npos) return {};
  const auto folder = ResolveName(demo_dir, "demos");
  if (!folder) return {};
  const std::string target = JoinPath(*folder, name);
  // A hard link fails when the name is taken, so no record is replaced.
  if (::link(temp->c_str(), target.c_str()) != 0) return {};
  ::unlink(temp->c_str());
  return name;
}

void TeleportThink(int slot) {
  TSpecialObject& o = Obj(slot);
  const int px = o.x * kCellWidth, py = o.y * kCellHeight;
  uint16_t& phase = sobj::Animphase(o);
  const bool shown = PointInView(px, py, 48);
  if (shown) {
    WorldDrawCall c;
    c.image = kImgPortal;
    c.x = px - 16;
    c.y = py - 30;
    c.effect = 2;
    DrawWorld(c);
  }
  // Advances even when the portal is out of view, so the animation does not stall. The 16 phases
  // divided by 4 show patterns 0 to 3, each for four steps.
  phase = phase < 15 ? phase + 1 : 0;
  if (shown) {
    WorldDrawCall c;
    c.op = DrawOp::DrawColored;
    c.image = kImgPortalAnim;
    c.x = px + 6;
    c.y = py - 25;
    c.pattern = phase / 4;
    c.colour = Argb(0xAA, 255, 255, 255);
    c.effect = 2;
    DrawWorld(c);
  }
  // Drawing comes before this point, so portals still appear in a playback and when their
  // destination is outside the map.
  if (Match().DemoPlaying) return;
  const int gx = sobj::TeleportGotoX(o), gy = sobj::TeleportGotoY(o);
  if (!DestinationInMap(gx, gy)) return;
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (p == nullptr || p->dead != 0 || p->health <= 0 || p->remote != 0) continue;
    const int column = Div(Trunc32(p->x), kCellWidth), row = Div(Trunc32(p->y + 13), kCellHeight);
    if (column != o.x || row != o.y) continue;
    MovePlayerTo(*p, gx, gy);
    SpawnFlash(column * kCellWidth, row * kCellHeight);
    SpawnFlash(gx * kCellWidth, gy * kCellHeight);
    SendTeleportFlashes(column * kCellWidth, row * kCellHeight, gx * kCellWidth, gy * kCellHeight);
  }
}

void AreaPushThink(int slot) {
  TSpecialObject& o = Obj(slot);
  uint16_t& check = sobj::Checktime(o);
  // The step that brings the count to 0 also pushes: a wait of 3 pushes on every third step, while
  // 0 and 1 both push on every step.
  if (check > 0) --check;
  if (check > 0) return;
  check = o.wait;
  const BrickRect r = AreaRect(o, sobj::LengthX(o), sobj::LengthY(o));
  const uint16_t direction = sobj::Direction(o), speed = sobj::Pushspeed(o);
  if (!Match().DemoPlaying) {
    for (int s = 0; s < kMaxPlayers; ++s) {
      Tplayer* p = Player(s);
      if (p == nullptr || p->dead != 0 || !Inside(r, p)) continue;
      // A remote player's speed is left to its own machine, but that player still sets off the
      // area's targets here unless this program is a client.
      if (p->remote == 0) PushSpeed(p->dx, p->dy, direction, speed);
      if (NetworkRole() != NetRole::kClient && o.target > 0) ActivateTargets(o.target);
    }
  }
  // Every slot named "gib" is pushed, in use or not; the pool's table of
  // kinds names them without reading every object.
  if (!PoolHasCorpsesOrGibs()) return;
  const ObjKind* kinds = PoolKinds();
  for (int i = 0; i < kMaxObjects; ++i) {
    if (kinds[i] != ObjKind::Gib) continue;
    TMonoSprite& g = *GameObject(i);
    if (ObjectInBrickRect(r.x1, r.y1, r.x2, r.y2, g)) PushSpeed(g.dx, g.dy, direction, speed);
  }
}

void AreaPainThink(int slot) {
  if (!Deciding()) return;
  TSpecialObject& o = Obj(slot);
  const BrickRect r = AreaRect(o, sobj::AreaLengthX(o), sobj::AreaLengthY(o));
  uint16_t& dmgtime = sobj::Dmgtime(o);
  // Without a targetname the area is always on and hurts once per dmginterval steps; an interval
  // of 0 or 1 hurts on every step.
  if (o.targetname == 0) {
    if (dmgtime > 0) --dmgtime;
    if (dmgtime > 0) return;
    dmgtime = sobj::Dmginterval(o);
    PainTick(o, r);
    return;
  }
  // An area with a targetname works only while activetime lasts, and dmgtime stands still in
  // between. With dmgtime and dmginterval at 50 and activetime at 120, damage falls on steps 50
  // and 100, and dmgtime is left at 30.
  uint16_t& active = sobj::Activetime(o);
  if (active == 0) return;
  if (dmgtime > 0) {
    --dmgtime;
    if (dmgtime == 0) {
      dmgtime = sobj::Dmginterval(o);
      PainTick(o, r);
    }
  }
  --active;
}

// Takes the first living player in slot order inside the area and stops there, so one step handles
// at most one finisher.
void TrixArenaEndThink(int slot) {
  if (Vars().gametype != GT_TRIXARENA || !Deciding() || MatchFlow().MatchOver) return;
  TSpecialObject& o = Obj(slot);
  const BrickRect r = AreaRect(o, sobj::AreaLengthX(o), sobj::AreaLengthY(o));
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (p == nullptr || p->dead != 0 || p->health <= 0 || !Inside(r, p)) continue;
    // Reaching the end in warm-up costs health instead of ending the match, and does so again on
    // each step the player stays inside.
    if (Match().warmupleft != 0) {
      ConsolePrint("Rare zevev doesnt works in warmup.");
      DamagePlayer(*p, kWarmupFinishDamage, *GameObject(0), DIE_DEATHAREA);
      return;
    }
    FinishRun(*p);
    return;
  }
}

void AreaTeleportThink(int slot) {
  if (Match().DemoPlaying || MatchFlow().MatchOver) return;
  TSpecialObject& o = Obj(slot);
  const BrickRect r = AreaRect(o, sobj::AreaLengthX(o), sobj::AreaLengthY(o));
  const int gx = sobj::AreaGotoX(o), gy = sobj::AreaGotoY(o);
  if (!DestinationInMap(gx, gy)) return;
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (p == nullptr || p->dead != 0 || p->health <= 0 || p->remote != 0 || !Inside(r, p)) continue;
    // Read before MovePlayerTo overwrites the position. The area can span many bricks, so the
    // first flash is placed by the player and not by the object's corner.
    const double from_x = p->x - 16, from_y = p->y;
    SpawnFlash(from_x, from_y);
    MovePlayerTo(*p, gx, gy);
    SpawnFlash(gx * kCellWidth, gy * kCellHeight);
    SendTeleportFlashes(RoundWord(from_x), RoundWord(from_y), gx * kCellWidth, gy * kCellHeight);
  }
}

// Only counts the lock down, stopping at 0 because the unsigned field would otherwise wrap to
// 65535.
void DoorTriggerThink(int slot) {
  uint16_t& lock = sobj::Locktime(Obj(slot));
  if (lock > 0) --lock;
}

// The think routines index the table without a check of their own, so the slot range is tested
// here first. An object whose active is not exactly 1 gets no step, which also freezes its
// countdowns and stops its drawing.
void SpecialObjectThink(int slot) {
  if (slot < 0 || slot >= kSpecialObjectSlots) return;
  const TSpecialObject& o = Obj(slot);
  if (o.active != 1) return;
  switch (o.objtype) {
    case SOBJ_TELEPORT:
      TeleportThink(slot);
      break;
    case SOBJ_BUTTON:
      ButtonThink(slot);
      break;
    case SOBJ_DOOR:
      DoorThink(slot);
      break;
    case SOBJ_TRIGGER:
      TriggerThink(slot);
      break;
    case SOBJ_AREA_PUSH:
      AreaPushThink(slot);
      break;
    case SOBJ_AREA_PAIN:
      AreaPainThink(slot);
      break;
    case SOBJ_AREA_TRICKARENA_END:
      TrixArenaEndThink(slot);
      break;
    case SOBJ_AREA_TELEPORT:
      AreaTeleportThink(slot);
      break;
    case SOBJ_DOORTRIGGER:
      DoorTriggerThink(slot);
      break;
    default:
      break;  // area_waterillusion has no step
  }
}

}  // namespace vrl
