/*
 * Builds a demo in memory as a run of stamped records, then has the stream packed and saved. Two
 * routes lead into the shared stream: Append writes whatever the recording flag says, while
 * WriteRecord, open to other code, drops its record unless recording is on. A recording therefore
 * begins with the map block and the snapshot, then raises the flag, then describes the lying
 * objects. After that RecordingFrame compares the players with the values last written and appends
 * the differences. StopDemoRecording adds the closing records and lowers the flag once the file is
 * saved.
 */
#include "game/demo/demo_recorder.h"

#include <algorithm>
#include <string_view>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "game/console/console_exec.h"
#include "game/demo/demo_container.h"
#include "game/demo/demo_map_block.h"
#include "game/demo/demo_state.h"
#include "game/frame/hud.h"
#include "game/protocol/wire_values.h"
#include "game/sound/models.h"
#include "game/world/items/dropped_items.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"
#include "game/world/match/ctf.h"
#include "game/world/match/domination.h"
#include "game/world/match/flag_copies.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/player_state_bits.h"
#include "game/world/players/player_stats.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Does not look at DemoRecording, so the snapshot can use it before the flag is raised; code that
// runs each frame has to check the flag first. The buffer has room for the header and the largest
// payload.
template <class R>
void Append(const R& rec, uint8_t frame, uint16_t second) {
  uint8_t buf[DemoRecordHeader::kSize + kMaxRecordPayload];
  const size_t n = EncodeRecord(rec, frame, second, buf);
  Demo().DemoStream.insert(Demo().DemoStream.end(), buf, buf + n);
}
// Stamped with the match clock.
template <class R>
void Append(const R& rec) {
  Append(rec, MatchFlow().GameFrames, MatchFlow().GameSeconds);
}

// Goes through int32_t because converting a negative double straight to an unsigned type is
// undefined; this way -3.0 wraps to 65533.
uint16_t RoundWord(double v) { return static_cast<uint16_t>(static_cast<int32_t>(Round(v))); }

AddPlayerRecord AddPlayerOf(const Tplayer& p) {
  AddPlayerRecord rec;
  rec.player = p.dxid;
  rec.x = RoundWord(p.x);
  rec.y = RoundWord(p.y);
  rec.dir = p.dir < 4 ? p.dir : 0;
  rec.dead = p.dead < 3 ? p.dead : 0;
  rec.model = ModelExists(p.savedmodel.View()) ? p.savedmodel.View() : p.model.View();
  rec.name = p.name.View();
  rec.team = p.team < 3 ? p.team : 2;
  return rec;
}

// What playback must see at once: the clock, the players, who follows
// whom, the items present and the doors and buttons as they stand.
void WriteStartSnapshot() {
  const auto& flow = MatchFlow();
  Append(MapRestartRecord{.frames = flow.GameFrames,
                          .seconds = flow.GameSeconds,
                          .warmup_left = static_cast<uint16_t>(Match().warmupleft)});
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s)) Append(AddPlayerOf(*p));
  if (NetworkRole() != NetRole::kLocal)
    Append(
        RecordInfoRecord{.role = RoleByte(NetworkRole()), .followed = static_cast<uint16_t>(flow.FollowedPlayer & 7)});
  // Only cells whose item is there now, with a code set and no countdown running, get a record.
  // They are stamped 0/0 instead of with the match clock, a time already reached whenever
  // recording starts.
  const auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y) {
      const TMapCell& c = g.MapCells[x][y];
      if (c.code != 0 && c.itemcell == 1 && c.countdown == 0)
        Append(ItemRespawnRecord{PickupRecord{
                   .column = static_cast<uint8_t>(x), .row = static_cast<uint8_t>(y), .code = c.code}},
               0, 0);
    }
  // An active door is written in any state, as the low byte of its target; a button gets a record
  // only while its targetname is 1.
  auto& so = SpecialObjs().SpecialObjects;
  for (int slot = 0; slot < kSpecialObjectSlots; ++slot) {
    TSpecialObject& o = so[slot];
    if (o.active != 1) continue;
    ObjChangeStateMsg msg;
    msg.slot = static_cast<uint8_t>(slot);
    if (o.objtype == SOBJ_BUTTON && o.targetname == 1) {
      msg.state = 1;
      Append(ObjChangeStateRecord{msg});
    } else if (o.objtype == SOBJ_DOOR) {
      msg.state = static_cast<uint8_t>(o.target & 0xFF);
      Append(ObjChangeStateRecord{msg});
    }
  }
}

// The objects lying on the map and the team states, written through the
// world's own writers once recording is on.
void WriteLyingObjects() {
  for (int i = 0; i < kMaxObjects; ++i) {
    const TMonoSprite* o = GameObject(i);
    if (o->dead != kObjLive) continue;
    if (o->objname == "flag") DemoWriteFlagObject(*o);
    else if (o->objname == "weapon") DemoWriteWeaponDrop(*o);
    else if (o->objname == "powerup") DemoWritePowerupDrop(*o);
  }
  const uint8_t gt = Vars().gametype;
  if (gt == GT_DOMINATION) DemoWriteDomPoints();
  if (gt != GT_CTF) return;
  const auto& flow = MatchFlow();
  CtfStateMsg state;
  state.flag40_home = IsFlag40Home() ? 1 : 0;
  state.flag41_home = IsFlag41Home() ? 1 : 0;
  state.red_score = static_cast<uint16_t>(flow.TeamScores[0]);
  state.blue_score = static_cast<uint16_t>(flow.TeamScores[1]);
  Append(CtfStateRecord{state});
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s); p && p->flagcarrier) Append(FlagCarrierRecord{FlagCarrierMsg{.player = p->dxid}});
}

// A demo that is not saved is always said, also when the stop comes from a
// quiet line (quitting, leaving the game from the menu).
bool SaveStream() {
  auto& d = Demo();
  std::vector<uint8_t> file;
  const DemoFileError packed = PackDemoFile(d.DemoStream, file);
  if (packed != DemoFileError::kNone) {
    ConsolePrintForced("^1Could not save demo " + d.DemoFileName + ": " + DemoFileErrorText(packed));
    return false;
  }
  // The view is given an explicit length because packed data may contain zero bytes.
  if (!WriteWholeFile(d.DemoFileName, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()))) {
    ConsolePrintForced("^1Could not save demo " + d.DemoFileName + ": the file cannot be written");
    return false;
  }
  return true;
}

// Per player, the vitals last written.
struct VitalsCopy {
  uint16_t id = 0;
  bool written = false;
  int32_t health = 0, armor = 0, frags = 0;
};
// Indexed by slot. The player id is kept beside the values so that a newcomer taking over a slot
// is written even when health, armor and frags happen to match; `written` does the same for the
// first pass of a recording.
VitalsCopy g_vitals[kMaxPlayers];

void WriteChangedVitals() {
  for (int s = 0; s < kMaxPlayers; ++s) {
    const Tplayer* p = Player(s);
    if (p == nullptr) continue;
    VitalsCopy& c = g_vitals[s];
    if (c.written && c.id == p->dxid && c.health == p->health && c.armor == p->armor && c.frags == p->frags) continue;
    // The raw values are remembered while the record holds clamped ones, so armor falling from 300
    // to 280 still writes a record, with 255 both times.
    c = VitalsCopy{.id = p->dxid, .written = true, .health = p->health, .armor = p->armor, .frags = p->frags};
    Append(PlayerVitalsRecord{.player = p->dxid,
                              .health = static_cast<int16_t>(std::clamp(p->health, -32768, 32767)),
                              .armor = static_cast<uint8_t>(std::clamp(p->armor, 0, 255)),
                              .frags = static_cast<int16_t>(std::clamp(p->frags, -32768, 32767))});
  }
}

void WriteChangedPings() {
  for (int s = 0; s < kMaxPlayers; ++s) {
    Tplayer* p = Player(s);
    if (p == nullptr || p->demoping == p->ping) continue;
    p->demoping = p->ping;
    Append(PingRecord{.player = p->dxid, .ping = p->ping});
  }
}

}  // namespace

// The stream is cleared first because playback uses the same one. The vitals copies are blanked so
// that the first pass writes each player present, and the flag goes up before WriteLyingObjects
// because WriteRecord discards records until then.
void StartDemoRecording(const std::string& name, const std::string& path) {
  auto& d = Demo();
  ConsolePrint("recording ^3" + name + ".vdm");
  d.DemoStream.clear();
  d.DemoFileName = path;
  WriteDemoMapBlock(d.DemoStream);
  WriteStartSnapshot();
  d.DemoRecordName = name.substr(0, 70);
  Hud().RecordingName = d.DemoRecordName;
  for (auto& c : g_vitals) c = VitalsCopy{};
  d.DemoRecording = 1;
  WriteLyingObjects();
}

bool IsDemoRecording() { return Demo().DemoRecording != 0; }

void WriteRecord(uint8_t kind, const uint8_t* body, size_t len) {
  auto& d = Demo();
  // An oversized payload is dropped whole; a shortened one would make a reader take its missing
  // bytes from the next record.
  if (!d.DemoRecording || len > kMaxRecordPayload) return;
  const auto& flow = MatchFlow();
  uint8_t head[DemoRecordHeader::kSize];
  ByteWriter w(head, sizeof head);
  DemoRecordHeader{flow.GameFrames, flow.GameSeconds, kind}.Write(w);
  d.DemoStream.insert(d.DemoStream.end(), head, head + sizeof head);
  d.DemoStream.insert(d.DemoStream.end(), body, body + len);
}

template <class R>
void WriteRecordOf(const R& rec) {
  uint8_t body[kMaxRecordPayload];
  if (const size_t n = EncodeRecordPayload(rec, body, sizeof body)) WriteRecord(R::kKind, body, n);
}

void WriteItemRespawnRecord(const ItemRespawnRecord& rec) { WriteRecordOf(rec); }
void WritePowerupSoonRecord(const PowerupSoonRecord& rec) { WriteRecordOf(rec); }

// The closing records go in before saving, since the file is packed from the stream, and
// before_end marks where they begin. On success the stream is emptied and the flag falls last; on
// failure the stream is cut back to before_end with the flag still up.
void StopDemoRecording(int reason) {
  auto& d = Demo();
  if (!d.DemoRecording) return;
  const size_t before_end = d.DemoStream.size();
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s)) Append(PlayerStatsOf<PlayerStatsRecord>(*p));
  Append(GameEndRecord{.reason = static_cast<uint8_t>(reason)});
  if (!SaveStream()) {
    // Recording goes on and a later stop tries again: it writes the
    // statistics and the end once, as they stand then.
    d.DemoStream.resize(before_end);
    return;
  }
  d.DemoStream.clear();
  d.DemoStream.shrink_to_fit();
  const auto& dirs = MapSearch();
  const std::string game_demos = dirs.GameDir.empty() ? std::string() : JoinPath(dirs.GameDir, "demos");
  // rfind at position 0 tests for a prefix, and the added slash keeps a sibling folder such as
  // demos2 from matching. With a game directory ending in foo, a file a.vdm there is shown as
  // /foo/demos/a.vdm.
  if (!game_demos.empty() && d.DemoFileName.rfind(game_demos + "/", 0) == 0)
    ConsolePrint("Record is stopped. ^3Demo saved to /" + PathFileName(dirs.GameDir) + "/demos/" +
                 PathFileName(d.DemoFileName));
  else ConsolePrint("Record is stopped.");
  d.DemoRecording = 0;
}

void DemoWritePlayerState(int slot) {
  Tplayer* p = Player(slot);
  const auto& flow = MatchFlow();
  if (p == nullptr || !Demo().DemoRecording) return;
  // Keeps a player to one movement record a frame, even when RecordingFrame and another caller
  // both ask.
  if (p->demolastframe == flow.GameFrames) return;
  // Position, speed and angle are rounded before the comparison, so a speed drifting from 2.3 to
  // 2.4 counts as unchanged and costs no record.
  const uint16_t x = RoundWord(p->x), y = RoundWord(p->y);
  const float dx = static_cast<float>(Round(p->dx)), dy = static_cast<float>(Round(p->dy));
  const uint8_t angle = static_cast<uint8_t>(static_cast<int32_t>(Round(p->fangle)));
  if (x == p->demolastx && y == p->demolasty && dx == p->demolastdx && dy == p->demolastdy &&
      p->dir == p->demolastdir && p->dead == p->demolastdead && p->weapon == p->demolastweapon &&
      p->crouch == p->demolastcrouch && p->balloon == p->demolastballoon && angle == p->demolastangle)
    return;
  p->demolastx = x;
  p->demolasty = y;
  p->demolastdx = dx;
  p->demolastdy = dy;
  p->demolastdir = p->dir;
  p->demolastdead = p->dead;
  p->demolastweapon = p->weapon;
  p->demolastcrouch = p->crouch;
  p->demolastballoon = p->balloon;
  p->demolastangle = angle;
  p->demolastframe = flow.GameFrames;
  Append(PlayerStateRecordOf(*p));
}

// A stream larger than playback reads would be saved and then refused:
// recording stops while the room left still holds far more than a frame
// writes and the closing records.
constexpr size_t kStreamRoomKept = 1u << 20;

void RecordingFrame() {
  if (!Demo().DemoRecording) return;
  // Recording ends 1048576 bytes short of the limit, which leaves room for the statistics and the
  // end that StopDemoRecording still appends.
  if (Demo().DemoStream.size() + kStreamRoomKept > kMaxDemoStreamBytes) {
    ConsolePrint("^3The demo has reached the largest size that plays back; recording stops.");
    StopDemoRecording(kStopReason);
    return;
  }
  const auto& flow = MatchFlow();
  // Odd frames sample nothing, which halves the passes; pings are looked at only on frame 0 and
  // not in a local game.
  if (flow.GameFrames % 2 != 0) return;
  WriteChangedVitals();
  if (NetworkRole() != NetRole::kLocal && flow.GameFrames == 0) WriteChangedPings();
  for (int s = 0; s < kMaxPlayers; ++s)
    if (const Tplayer* p = Player(s); p && p->remote == 0) DemoWritePlayerState(s);
}

}  // namespace vrl
