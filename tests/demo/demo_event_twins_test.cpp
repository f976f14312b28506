// Playback of the records that have a network twin: each record, applied
// while a demo plays, changes the world exactly as its message changes it on
// a client (the same players, objects, flags, cells, clock, lines and
// sounds), and the change is not nothing. Then the few places where a
// playback deliberately goes further than a client.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/game_math.h"
#include "common/map_file.h"
#include "game/demo/demo_apply.h"
#include "game/frame/match_flow.h"
#include "game/net/chat_handlers.h"
#include "game/net/combat_handlers.h"
#include "game/net/flag_handlers.h"
#include "game/net/item_handlers.h"
#include "game/net/join_server.h"
#include "game/net/match_flow_handlers.h"
#include "game/net/membership_handlers.h"
#include "game/net/shot_handlers.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/items/item_pickup.h"
#include "game/world/items/map_objects.h"
#include "game/world/map/map_grid.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/steps/area_objects.h"
#include "tests/net/net_fixture.h"
#include "tests/world/fixtures/item_fixture.h"
#include "tests/world/players/open_map_fixture.h"

namespace {

using TwinBytes = std::vector<uint8_t>;

constexpr const char* kServer = "10.0.0.9";
constexpr uint16_t kServerPort = 29991;
constexpr uint16_t kWatcherId = 7, kRedId = 21, kBlueId = 32;
constexpr uint16_t kRocketId = 501, kGrenadeId = 502, kPlasmaId = 503, kWeaponId = 504, kPowerupId = 505, kFlagId = 506;

std::vector<int>& Sounds() {
  static std::vector<int> s;
  return s;
}

// The world tests' builders, reached from outside their fixtures.
struct OpenMapMaker : openmap::OpenMapFixture {
  using openmap::OpenMapFixture::BuildMap;
};
struct ObjectMaker : itemtest::ItemTest {
  using itemtest::ItemTest::AddObject;
};

template <class M>
TwinBytes MessageBytes(const M& msg) {
  return vrltest::Encode(msg);
}

template <class R>
std::pair<uint8_t, TwinBytes> RecordBytes(const R& rec) {
  uint8_t buf[300];
  const size_t n = vrl::EncodeRecordPayload(rec, buf, sizeof buf);
  return {R::kKind, TwinBytes(buf, buf + n)};
}

// One event: the message a server sends and the record a client's demo
// keeps of it; the match clock at the record, for a record stamped with the
// time its message carries (none: the clock stays as it is).
struct Twin {
  const char* what;
  TwinBytes message;
  std::pair<uint8_t, TwinBytes> record;
  int record_second = -1;
  uint8_t record_frame = 0;
  // The version of the demo the record is in (0: as the fixture leaves it).
  uint8_t demo_version = 0;
  // Records that follow the first as part of the same event.
  std::vector<std::pair<uint8_t, TwinBytes>> then = {};
};

// A taken item's cell, back when its message or record comes.
constexpr int kItemColumn = 12, kItemRow = 25;
// A powerup's cell whose item is there, to be taken.
constexpr int kHasteColumn = 14, kHasteRow = 25;

class DemoEventTwins : public vrltest::NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::ClearMessageHandlers();
    vrl::RegisterShotHandlers();
    vrl::RegisterItemHandlers();
    vrl::RegisterFlagHandlers();
    vrl::RegisterCombatHandlers();
    vrl::RegisterChatHandlers();
    vrl::RegisterMatchFlowHandlers();
    vrl::RegisterJoinServerHandlers();
    vrl::RegisterMembershipHandlers();
    vrl::ResetClientWarmup();
    Sounds().clear();
    vrl::WorldToSound().PlaySoundAt = [](int s, double, double) { Sounds().push_back(s); };
    vrl::WorldToFrame().ShowOvertimeBanner = &vrl::ShowOvertimeBanner;
    vrl::ResetMatchFlowFrame();
    BuildWorld();
  }
  void TearDown() override {
    vrl::ClearMessageHandlers();
    NetTest::TearDown();
  }

  // A capture-the-flag map in a warm-up: a red and a blue player (the blue
  // one carrying the red flag), a rocket, a grenade and a plasma ball in
  // flight, a lying weapon, powerup and blue flag, a button and a door.
  static void BuildWorld() {
    OpenMapMaker::BuildMap(40, 30);
    vrl::Vars().gametype = vrl::GT_CTF;
    vrl::Grid().MapCells[3][20].code = vrl::BRICK_RED_FLAG;
    vrl::Grid().MapCells[36][20].code = vrl::BRICK_BLUE_FLAG;
    vrl::Match().warmupleft = 400;
    // Lines about flags are told from one player's view: the client's own
    // player, and the followed one in playback.
    AddPlayer(kWatcherId, "watcher", 2, 100, 300);
    AddPlayer(kRedId, "red", 1, 200, 300)->shafting = 1;
    AddPlayer(kBlueId, "blue", 0, 600, 300)->flagcarrier = 1;
    Flyer("rocket", kRocketId, 300, 200);
    Flyer("grenade", kGrenadeId, 320, 220);
    Flyer("plasma", kPlasmaId, 340, 240);
    Flyer("weapon", kWeaponId, 400, 400)->param = vrl::WPN_RAILGUN;
    vrl::TMonoSprite* pw = Flyer("powerup", kPowerupId, 420, 400);
    pw->param = 20;  // seconds
    pw->param2 = 3;  // haste
    Flyer("flag", kFlagId, 500, 380)->param = 1;
    vrl::TMapCell& item = vrl::Grid().MapCells[kItemColumn][kItemRow];
    item.code = vrl::BRICK_MEGAHEALTH;
    item.countdown = 2;
    item.animphase = 255;
    vrl::Grid().MapCells[kHasteColumn][kHasteRow].code = vrl::BRICK_HASTE;
    // A match start holds a powerup back for a drawn time: the same draw
    // for a message and its record.
    vrl::SetRandomSeed(1);
    ObjectMaker::AddObject(vrl::SOBJ_BUTTON, 5, 6);
    vrl::TSpecialObject& door = ObjectMaker::AddObject(vrl::SOBJ_DOOR, 10, 12);
    vrl::sobj::DoorLength(door) = 2;
  }
  static vrl::Tplayer* AddPlayer(uint16_t id, const char* name, uint8_t team, double x, double y) {
    vrl::Tplayer p;
    p.objname = "player";
    p.name = name;
    p.model = "sarge+default";
    p.dxid = id;
    p.team = team;
    p.remote = 1;
    p.control = 255;
    p.health = 100;
    p.x = x;
    p.y = y;
    p.ip = kServer;
    p.port = kServerPort;
    return vrl::Player(vrl::RegisterPlayer(p));
  }
  static vrl::TMonoSprite* Flyer(const char* kind, uint16_t id, double x, double y) {
    vrl::TMonoSprite* o = vrl::NewLiveObject(kind);
    o->dxid = id;
    o->x = x;
    o->y = y;
    o->dx = 1;
    o->dy = -1;
    return o;
  }
  // Everything an event of these kinds may change, as text.
  static std::string Snapshot() {
    std::ostringstream s;
    for (int slot = 0; slot < vrl::kMaxPlayers; ++slot)
      if (const vrl::Tplayer* p = vrl::Player(slot))
        s << "player " << p->dxid << ' ' << p->name.Str() << ' ' << p->model.Str() << " team " << int(p->team)
          << " carrier " << int(p->flagcarrier) << " health " << p->health << " armor " << int(p->armor) << " frags "
          << p->frags << " dead " << int(p->dead) << " at " << p->x << ',' << p->y << " haste " << int(p->haste)
          << " mg " << p->mgfiringuntil << " shafting " << int(p->shafting) << " shaft frame " << int(p->shaftframe)
          << " sound " << int(p->shaftsoundtimer) << " quad sound " << int(p->quadsoundtimer) << " ping " << p->ping
          << " reward " << int(p->rewardkind) << ' ' << int(p->rewardtimer) << '\n';
    for (int i = 0; i < vrl::kMaxObjects; ++i) {
      const vrl::TMonoSprite* o = vrl::GameObject(i);
      if (o->dead == vrl::kObjFree) continue;
      s << "object " << o->objname.Str() << " id " << o->dxid << " state " << int(o->dead) << " sub " << int(o->subkind)
        << " at " << o->x << ',' << o->y << " moving " << o->dx << ',' << o->dy << " kind " << int(o->kindflag)
        << " team " << int(o->param);
      // A trail's end is the server's; a puff's place is scattered anew.
      if (o->objname == "rail") s << " to " << o->endx << ',' << o->endy;
      // A flying object's heading (an explosion's is drawn at random), a
      // grenade's life.
      if (o->dead == vrl::kObjLive) s << " angle " << o->fangle;
      if (o->objname == "grenade") s << " life " << int(o->param2);
      s << '\n';
    }
    for (const auto& [x, y] : {std::pair{3, 20}, std::pair{36, 20}})
      s << "base " << x << ' ' << int(vrl::Grid().MapCells[x][y].state) << '\n';
    const vrl::TMapCell& item = vrl::Grid().MapCells[kItemColumn][kItemRow];
    s << "item " << item.countdown << ' ' << int(item.animphase) << '\n';
    s << "haste item " << vrl::Grid().MapCells[kHasteColumn][kHasteRow].countdown << '\n';
    const auto& so = vrl::SpecialObjs();
    for (int slot = 0; slot <= so.SpecialObjectMax; ++slot) {
      const vrl::TSpecialObject& o = so.SpecialObjects[slot];
      s << "special " << slot << ' ' << o.targetname << ' ' << o.target << ' ' << o.nowanim << '\n';
    }
    const auto& flow = vrl::MatchFlow();
    s << "scores " << flow.TeamScores[0] << ' ' << flow.TeamScores[1] << " sudden " << int(flow.SuddenDeath) << ' '
      << flow.gamesudden << " warmup " << vrl::Match().warmupleft << " countdown "
      << vrl::ClientWarmup().WarmupCountdown << " end " << vrl::MatchEnd().MatchEndSeconds << " overtime banner "
      << int(vrl::MatchFlowFrame().OvertimeBanner) << " over " << int(flow.MatchOver) << '\n';
    for (int sound : Sounds()) s << "sound " << sound << '\n';
    return s.str();
  }

  // The world after the event, with the lines it printed.
  std::string ByMessage(const Twin& t) {
    Fresh();
    BeClient();
    vrl::PlayerById(kWatcherId)->remote = 0;
    vrl::PlayerById(kWatcherId)->control = 0;
    const std::string lines = Lines(Receive(t.message, kServer, kServerPort));
    return lines + Snapshot();
  }
  std::string ByRecord(const Twin& t) {
    Fresh();
    vrl::Match().DemoPlaying = 1;
    vrl::MatchFlow().FollowedPlayer = 0;
    if (t.demo_version != 0) vrl::MapInfo().DemoVersion = t.demo_version;
    if (t.record_second >= 0) {
      vrl::MatchFlow().GameSeconds = static_cast<uint16_t>(t.record_second);
      vrl::MatchFlow().GameFrames = t.record_frame;
    }
    const uint64_t before = vrl::ConsoleLinesPrinted();
    EXPECT_TRUE(vrl::ApplyDemoRecord(t.record.first, t.record.second.data(), t.record.second.size())) << t.what;
    for (const auto& [kind, bytes] : t.then)
      EXPECT_TRUE(vrl::ApplyDemoRecord(kind, bytes.data(), bytes.size())) << t.what;
    const std::string lines = Lines(PrintedSince(before));
    return lines + Snapshot();
  }
  std::string Untouched() {
    Fresh();
    return Snapshot();
  }
  static void BeClient() {
    vrl::SetNetworkRole(vrl::NetRole::kClient);
    vrl::Net().ServerAddress = kServer;
    vrl::Net().ServerPort = kServerPort;
  }
  void Fresh() {
    TearDown();
    SetUp();
  }
  static std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += "line " + l + '\n';
    return out;
  }
};

std::vector<Twin> Twins() {
  vrl::RenameMsg rename{.player = kRedId};
  rename.text = "crimson";
  vrl::ModelChangeMsg model{vrl::RenameMsg{.player = kBlueId}};
  model.text = "doom+red";
  const vrl::FlagDropMsg drop{.object = 600, .carrier = kBlueId, .x = 610, .y = 290, .dx = 2, .dy = -3};
  const vrl::FlagObjectMsg lying{.object = 601, .team = 0, .x = 260, .y = 280, .dx = 0, .dy = 1};
  const auto say = [](uint16_t player, const char* text) {
    vrl::SayMsg msg;
    msg.player = player;
    msg.text = text;
    return msg;
  };
  const auto said = [](uint16_t player, const char* text) {
    vrl::SayRecord rec;
    rec.player = player;
    rec.text = text;
    return rec;
  };
  // A projectile a server launched, and the record its client keeps of
  // the copy (the angle as the copy flies it).
  const vrl::SpawnRocketMsg rocket{.bfg = 0, .owner = kRedId, .object = 610, .angle = -30, .x = 210.5f, .y = 290};
  const vrl::FireRocketRecord rocket_kept{
      .object = 610, .shooter = kRedId, .angle = 330, .x = 210.5f, .y = 290, .spare = {}};
  vrl::SpawnRocketMsg bfg = rocket;
  bfg.bfg = 1;
  const vrl::SpawnPlasmaMsg plasma{.owner = kBlueId, .object = 611, .angle = 270, .x = 590, .y = 295.25f};
  const vrl::FireRocketRecord plasma_kept{
      .object = 611, .shooter = kBlueId, .angle = 270, .x = 590, .y = 295.25f, .spare = {}};
  const vrl::SpawnGrenadeMsg grenade{
      .life = 3, .owner = kRedId, .object = 612, .angle = 80, .x = 205, .y = 296, .dx = 2.5f, .dy = -1.5f};
  vrl::FireGrenadeRecord grenade_kept;
  grenade_kept.object = 612;
  grenade_kept.shooter = kRedId;
  grenade_kept.x = 205;
  grenade_kept.y = 296;
  grenade_kept.dx = 2.5f;
  grenade_kept.dy = -1.5f;
  grenade_kept.angle = 80;
  grenade_kept.life = 3;
  vrl::FireGrenadeOldRecord grenade_older;
  grenade_older.object = 612;
  grenade_older.x = 205;
  grenade_older.y = 296;
  grenade_older.shooter = kRedId;
  grenade_older.dx = 2.5f;
  grenade_older.dy = -1.5f;
  grenade_older.angle = 80;
  grenade_older.life = 3;
  return {
      // The record names the kind: a BFG ball's has a kind of its own.
      {"a rocket launched", MessageBytes(rocket), RecordBytes(rocket_kept)},
      {"a BFG ball launched", MessageBytes(bfg), RecordBytes(vrl::FireBfgRecord{rocket_kept})},
      {"a plasma ball launched", MessageBytes(plasma), RecordBytes(vrl::FirePlasmaRecord{plasma_kept})},
      {"a plasma ball in an older demo",
       MessageBytes(vrl::SpawnPlasmaMsg{.owner = kBlueId, .object = 611, .angle = 270, .x = 590, .y = 295}),
       RecordBytes(
           vrl::FirePlasmaOldRecord{.object = 611, .x = 590, .y = 295, .shooter = kBlueId, .angle = 270, .spare = {}})},
      {"a grenade launched", MessageBytes(grenade), RecordBytes(grenade_kept), -1, 0, 3},
      {"a grenade in an older demo", MessageBytes(grenade), RecordBytes(grenade_older), -1, 0, 1},
      {"a rocket explodes", MessageBytes(vrl::ObjDestroyMsg{.object = kRocketId, .x = 310, .y = 205}),
       RecordBytes(vrl::ObjDestroyRecord{.object = kRocketId, .x = 310, .y = 205})},
      {"a grenade explodes", MessageBytes(vrl::ObjDestroyMsg{.object = kGrenadeId, .x = 330, .y = 225}),
       RecordBytes(vrl::ObjDestroyRecord{.object = kGrenadeId, .x = 330, .y = 225})},
      {"a plasma ball ends", MessageBytes(vrl::ObjDestroyMsg{.object = kPlasmaId, .x = 1, .y = 2}),
       RecordBytes(vrl::ObjDestroyRecord{.object = kPlasmaId, .x = 1, .y = 2})},
      {"a button is pressed", MessageBytes(vrl::ObjChangeStateMsg{.slot = 0, .state = 1}),
       RecordBytes(vrl::ObjChangeStateRecord{vrl::ObjChangeStateMsg{.slot = 0, .state = 1}})},
      {"a door closes", MessageBytes(vrl::ObjChangeStateMsg{.slot = 1, .state = 1}),
       RecordBytes(vrl::ObjChangeStateRecord{vrl::ObjChangeStateMsg{.slot = 1, .state = 1}})},
      {"a rail trail",
       MessageBytes(vrl::RailTrailMsg{
           .colour = 3, .start_x = 100, .shooter_x = 90, .shooter_y = 95, .start_y = 110, .end_x = 700, .end_y = 120}),
       RecordBytes(vrl::RailTrailRecord{
           .start_x = 100, .start_y = 110, .sound_x = 90, .sound_y = 95, .end_x = 700, .end_y = 120, .colour = 3})},
      {"a bullet impact",
       MessageBytes(vrl::BulletImpactMsg{.weapon = 1, .x = 250, .shooter_x = 200, .shooter_y = 300, .y = 260}),
       RecordBytes(vrl::BulletImpactRecord{.x = 250, .y = 260, .shooter_x = 200, .shooter_y = 300, .weapon = 1})},
      {"a machine-gun impact with its shooter",
       MessageBytes(vrl::BulletImpactExMsg{.weapon = 1, .x = 250, .y = 260, .shooter = kRedId}),
       RecordBytes(vrl::BulletImpactExRecord{.x = 250, .y = 260, .shooter = kRedId, .weapon = 1})},
      {"a shotgun impact with its shooter",
       MessageBytes(vrl::BulletImpactExMsg{.weapon = 2, .x = 250, .y = 260, .shooter = kBlueId}),
       RecordBytes(vrl::BulletImpactExRecord{.x = 250, .y = 260, .shooter = kBlueId, .weapon = 2})},
      {"a warm-up second", MessageBytes(vrl::CountdownMsg{.on = 1, .value = 2}),
       RecordBytes(vrl::CountdownRecord{.value = 2, .on = 1})},
      {"the match clock", MessageBytes(vrl::CountdownMsg{.on = 0, .value = 612}),
       RecordBytes(vrl::CountdownRecord{.value = 612, .on = 0})},
      {"the match starts", MessageBytes(vrl::MatchStateMsg{.reason = 0, .mode = 0}),
       RecordBytes(vrl::MatchStartRecord{})},
      {"a rename", MessageBytes(rename), RecordBytes(vrl::RenameRecord{rename})},
      {"a model change", MessageBytes(model), RecordBytes(vrl::ModelChangeRecord{model})},
      {"a flight sound", MessageBytes(vrl::PlayerSoundMsg{.sound = 1, .player = kRedId}),
       RecordBytes(vrl::PlayerSoundRecord{.player = kRedId, .sound = 1})},
      {"sudden death", MessageBytes(vrl::TimeWarningMsg{.warning = 2}),
       RecordBytes(vrl::TimeWarningRecord{vrl::TimeWarningMsg{.warning = 2}})},
      // The record keeps the minutes; a client takes them from its settings.
      {"overtime", MessageBytes(vrl::TimeWarningMsg{.warning = 3}),
       RecordBytes(vrl::OvertimeRecord{.minutes = vrl::Vars().sv_overtime})},
      {"five minutes left", MessageBytes(vrl::TimeWarningMsg{.warning = 0}),
       RecordBytes(vrl::TimeWarningRecord{vrl::TimeWarningMsg{.warning = 0}})},
      {"a team change", MessageBytes(vrl::TeamChangeMsg{.team = 0, .player = kRedId}),
       RecordBytes(vrl::TeamChangeRecord{.player = kRedId, .team = 0})},
      {"a flag taken from its base", MessageBytes(vrl::FlagTakenMsg{.column = 36, .row = 20, .player = kRedId}),
       RecordBytes(vrl::FlagTakenRecord{.player = kRedId, .column = 36, .row = 20})},
      {"a capture", MessageBytes(vrl::FlagCaptureMsg{.player = kBlueId}),
       RecordBytes(vrl::FlagCaptureRecord{vrl::FlagCaptureMsg{.player = kBlueId}})},
      {"a carried flag dropped", MessageBytes(drop), RecordBytes(vrl::FlagDropRecord{drop})},
      {"a lying flag picked up", MessageBytes(vrl::FlagPickupMsg{.object = kFlagId, .player = kRedId}),
       RecordBytes(vrl::FlagPickupRecord{vrl::FlagPickupMsg{.object = kFlagId, .player = kRedId}})},
      {"a lying flag moves", MessageBytes(vrl::FlagMoveMsg{.object = kFlagId, .x = 520, .y = 390}),
       RecordBytes(vrl::FlagMoveRecord{vrl::FlagMoveMsg{.object = kFlagId, .x = 520, .y = 390}})},
      {"a lying flag returned", MessageBytes(vrl::FlagReturnMsg{.team = 1, .object = kFlagId}),
       RecordBytes(vrl::FlagReturnRecord{.object = kFlagId, .team = 1})},
      {"a lying flag told", MessageBytes(lying), RecordBytes(vrl::FlagObjectRecord{lying})},
      {"a lying weapon taken", MessageBytes(vrl::WeaponTakenMsg{.object = kWeaponId, .player = kBlueId}),
       RecordBytes(vrl::WeaponTakenRecord{vrl::WeaponTakenMsg{.object = kWeaponId, .player = kBlueId}})},
      {"a lying powerup taken", MessageBytes(vrl::PowerupTakenMsg{.object = kPowerupId, .player = kRedId}),
       RecordBytes(vrl::PowerupTakenRecord{vrl::PowerupTakenMsg{.object = kPowerupId, .player = kRedId}})},
      {"a weapon at rest", MessageBytes(vrl::ItemRestMsg{.object = kWeaponId, .x = 404, .y = 410}),
       RecordBytes(vrl::ItemRestRecord{vrl::ItemRestMsg{.object = kWeaponId, .x = 404, .y = 410}})},
      {"a shaft beam stops", MessageBytes(vrl::CeaseFireMsg{.player = kRedId}),
       RecordBytes(vrl::CeaseFireRecord{vrl::CeaseFireMsg{.player = kRedId}})},
      {"a flag carrier told", MessageBytes(vrl::FlagCarrierMsg{.player = kRedId}),
       RecordBytes(vrl::FlagCarrierRecord{vrl::FlagCarrierMsg{.player = kRedId}})},
      {"the team scores after a capture", MessageBytes(vrl::CtfScoreMsg{.red_score = 2, .blue_score = 1}),
       RecordBytes(vrl::CtfScoreRecord{vrl::CtfScoreMsg{.red_score = 2, .blue_score = 1}})},
      {"the flags and scores told",
       MessageBytes(vrl::CtfStateMsg{.flag40_home = 0, .flag41_home = 1, .red_score = 3, .blue_score = 4}),
       RecordBytes(
           vrl::CtfStateRecord{vrl::CtfStateMsg{.flag40_home = 0, .flag41_home = 1, .red_score = 3, .blue_score = 4}})},
      {"a reward", MessageBytes(vrl::RewardMsg{.reward = 1, .player = kBlueId}),
       RecordBytes(vrl::RewardRecord{.player = kBlueId, .reward = 1})},
      {"a player's chat line", MessageBytes(say(kRedId, "hello there")), RecordBytes(said(kRedId, "hello there"))},
      {"the dedicated server's chat line", MessageBytes(say(0, "gl hf")), RecordBytes(said(0, "gl hf"))},
      {"an unknown speaker's line: the sound only", MessageBytes(say(99, "who")), RecordBytes(said(99, "who"))},
      {"an item back in its cell", MessageBytes(vrl::ItemRespawnMsg{.column = kItemColumn, .row = kItemRow}),
       RecordBytes(vrl::ItemRespawnRecord{
           vrl::PickupRecord{.column = kItemColumn, .row = kItemRow, .code = vrl::BRICK_MEGAHEALTH}})},
      // The record names the player; the time is its stamp.
      {"a trix arena run finished", MessageBytes(vrl::TrixFinishMsg{.frames = 7, .player = kRedId, .seconds = 65}),
       RecordBytes(vrl::TrixFinishRecord{.player = kRedId}), 65, 7},
      // The message carries the points divided by 3, the record the points.
      {"the domination scores", MessageBytes(vrl::DomScoreMsg{.red_points = 4, .blue_points = 7}),
       RecordBytes(vrl::DomScoreRecord{.red_points = 12, .blue_points = 21})},
      // A pick-up record names no taker.
      {"an item taken by nobody known",
       MessageBytes(vrl::ItemTakenMsg{.column = kHasteColumn, .row = kHasteRow, .code = vrl::BRICK_HASTE, .player = 0}),
       RecordBytes(vrl::PickupRecord{.column = kHasteColumn, .row = kHasteRow, .code = vrl::BRICK_HASTE})},
      // The taker's powerup seconds follow in a record of their own.
      {"a powerup taken from its cell",
       MessageBytes(
           vrl::ItemTakenMsg{.column = kHasteColumn, .row = kHasteRow, .code = vrl::BRICK_HASTE, .player = kRedId}),
       RecordBytes(vrl::PickupRecord{.column = kHasteColumn, .row = kHasteRow, .code = vrl::BRICK_HASTE}),
       -1,
       0,
       0,
       {RecordBytes(vrl::ItemTakenRecord{.player = kRedId, .powerup = 4, .seconds = vrl::kPowerupSeconds})}},
  };
}

TEST_F(DemoEventTwins, EachRecordChangesTheWorldAsItsMessageDoes) {
  const std::string untouched = Untouched();
  for (const Twin& t : Twins()) {
    const std::string by_message = ByMessage(t);
    EXPECT_NE(by_message, untouched) << t.what << ": the message changed nothing";
    EXPECT_EQ(ByRecord(t), by_message) << t.what;
  }
}

// A ping is taken by a server from the player's own machine; a playback
// takes the recorded one alike.
TEST_F(DemoEventTwins, APingIsTakenAsItsRecordIs) {
  const std::string untouched = Untouched();
  // The fixture's players share one address: its first player is the sender.
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Receive(MessageBytes(vrl::PingMsg{.ping = 87, .player = kWatcherId}), kServer, kServerPort);
  const std::string by_message = Snapshot();
  EXPECT_NE(by_message, untouched);
  EXPECT_EQ(vrl::PlayerById(kWatcherId)->ping, 87);
  const Twin t{"a ping", {}, RecordBytes(vrl::PingRecord{.player = kWatcherId, .ping = 87})};
  EXPECT_EQ(ByRecord(t), by_message);
}

// A chat line differs in what no snapshot of the table shows: a client
// takes the line as a sign of life of its speaker, a playback only shows it.
TEST_F(DemoEventTwins, AChatLineMarksItsSpeakerHeardOnAClientOnly) {
  vrl::SayMsg msg;
  msg.player = kRedId;
  msg.text = "still here";
  vrl::SayRecord rec;
  rec.player = kRedId;
  rec.text = "still here";
  const Twin t{"a chat line", MessageBytes(msg), RecordBytes(rec)};
  const auto speaker_heard = [] {
    const vrl::Tplayer& p = *vrl::PlayerById(kRedId);
    return p.heard == 1 && p.silentframes == 0;
  };
  Untouched();
  ASSERT_FALSE(speaker_heard()) << "the fixture's speaker must not be heard before the line";
  ByMessage(t);
  EXPECT_TRUE(speaker_heard());
  ByRecord(t);
  EXPECT_FALSE(speaker_heard());
}

// A hit is the one event whose playback differs from its message: a client
// shows the server's result, and the server's own messages tell the rest;
// a playback has only the record and plays the whole hit from it. Both set
// the victim's health and armour and print the same obituary; only the
// playback counts the death, clears the victim's powerups and carried flag,
// and counts the attacker's hit.
TEST_F(DemoEventTwins, AHitPlaysBackInFullWhereAClientShowsTheServersResult) {
  struct Hit {
    const char* what;
    vrl::DamageMsg msg;
    bool dies;
  };
  const auto hit = [](uint8_t weapon, uint8_t cause, uint16_t attacker, int16_t health) {
    return vrl::DamageMsg{
        .weapon = weapon, .cause = cause, .armor = 7, .victim = kBlueId, .attacker = attacker, .health = health};
  };
  const std::vector<Hit> hits = {
      {"a rocket wounds", hit(vrl::WPN_ROCKET, vrl::DIE_WEAPON, kRedId, 35), false},
      {"a rail kills", hit(vrl::WPN_RAILGUN, vrl::DIE_WEAPON, kRedId, -5), true},
      {"lava kills", hit(0, vrl::DIE_LAVA, kBlueId, -20), true},
  };
  for (const Hit& h : hits) {
    Untouched();
    const int deaths_before = vrl::PlayerById(kBlueId)->deaths;
    vrl::DamageRecord rec{.victim = h.msg.victim,
                          .attacker = h.msg.attacker,
                          .weapon = h.msg.weapon,
                          .armor = h.msg.armor,
                          .health = h.msg.health,
                          .cause = h.msg.cause,
                          .spare = {}};
    const Twin t{h.what, MessageBytes(h.msg), RecordBytes(rec)};
    struct Seen {
      std::string lines;
      int health, armor, deaths, carrier, rail_hits;
    };
    const auto seen = [&](const std::string& all) {
      const vrl::Tplayer& v = *vrl::PlayerById(kBlueId);
      return Seen{all.substr(0, all.find("player ")), v.health, v.armor, v.deaths, v.flagcarrier,
                  vrl::PlayerById(kRedId)->rg_hits};
    };
    const Seen client = seen(ByMessage(t));
    const Seen playback = seen(ByRecord(t));
    EXPECT_EQ(playback.lines, client.lines) << h.what;
    EXPECT_EQ(client.health, h.msg.health) << h.what;
    EXPECT_EQ(playback.health, h.msg.health) << h.what;
    EXPECT_EQ(client.armor, 7) << h.what;
    EXPECT_EQ(playback.armor, 7) << h.what;
    EXPECT_EQ(client.lines.empty(), !h.dies) << h.what << ": an obituary at a death only";
    // What the playback alone does.
    EXPECT_EQ(client.deaths, deaths_before) << h.what;
    EXPECT_EQ(playback.deaths, deaths_before + (h.dies ? 1 : 0)) << h.what;
    EXPECT_EQ(client.carrier, 1) << h.what;
    EXPECT_EQ(playback.carrier, h.dies ? 0 : 1) << h.what;
    EXPECT_EQ(client.rail_hits, 0) << h.what;
    EXPECT_EQ(playback.rail_hits, h.msg.weapon == vrl::WPN_RAILGUN ? 1 : 0) << h.what;
  }
}

// The live objects with the id, first one first (the fixture's flyers
// have ids of their own).
std::vector<const vrl::TMonoSprite*> TwinObjectsWithId(uint16_t id) {
  std::vector<const vrl::TMonoSprite*> found;
  for (int i = 0; i < vrl::kMaxObjects; ++i)
    if (const vrl::TMonoSprite* o = vrl::GameObject(i); o->dead == vrl::kObjLive && o->dxid == id) found.push_back(o);
  return found;
}

// A projectile flies alike from its message and its record (the table
// above); where each has always done its own: a playback replays the shot
// at its shooter (the shot count and refire) and sizes rockets and BFG
// balls at 0, a client sizes its plasma ball at 4 and marks its grenade a
// copy; a client's resent announcement makes no second copy, while a
// playback makes what each record tells; a record's angle keeps its
// fraction.
TEST_F(DemoEventTwins, AProjectileReplaysItsShotWhereAClientCopiesTheServers) {
  struct Shot {
    const char* what;
    TwinBytes message;
    std::pair<uint8_t, TwinBytes> record;
    uint8_t demo_version;
    uint16_t id, shooter;
    uint16_t vrl::Tplayer::*shots;
    int client_halfsize, playback_halfsize, playback_remotecopy;
  };
  const vrl::FireRocketRecord kept{.object = 620, .shooter = kRedId, .angle = 45, .x = 250, .y = 280, .spare = {}};
  vrl::FireGrenadeRecord grenade;
  grenade.object = 621;
  grenade.shooter = kRedId;
  grenade.x = 250;
  grenade.y = 280;
  grenade.angle = 45;
  grenade.life = 2;
  const std::vector<Shot> shots = {
      {"a rocket",
       MessageBytes(vrl::SpawnRocketMsg{.bfg = 0, .owner = kRedId, .object = 620, .angle = 45, .x = 250, .y = 280}),
       RecordBytes(kept), 0, 620, kRedId, &vrl::Tplayer::rl_shots, 3, 0, 1},
      {"a BFG ball",
       MessageBytes(vrl::SpawnRocketMsg{.bfg = 1, .owner = kRedId, .object = 620, .angle = 45, .x = 250, .y = 280}),
       RecordBytes(vrl::FireBfgRecord{kept}), 0, 620, kRedId, &vrl::Tplayer::bfg_shots, 3, 0, 1},
      {"a plasma ball",
       MessageBytes(vrl::SpawnPlasmaMsg{.owner = kRedId, .object = 620, .angle = 45, .x = 250, .y = 280}),
       RecordBytes(vrl::FirePlasmaRecord{kept}), 0, 620, kRedId, &vrl::Tplayer::pg_shots, 4, 0, 1},
      {"a grenade",
       MessageBytes(vrl::SpawnGrenadeMsg{
           .life = 2, .owner = kRedId, .object = 621, .angle = 45, .x = 250, .y = 280, .dx = 0, .dy = 0}),
       RecordBytes(grenade), 3, 621, kRedId, &vrl::Tplayer::gl_shots, 4, 4, 0},
  };
  for (const Shot& s : shots) {
    const Twin t{s.what, s.message, s.record, -1, 0, s.demo_version};
    ByMessage(t);
    const vrl::Tplayer& shooter = *vrl::PlayerById(s.shooter);
    ASSERT_EQ(TwinObjectsWithId(s.id).size(), 1u) << s.what;
    const vrl::TMonoSprite& copy = *TwinObjectsWithId(s.id)[0];
    EXPECT_EQ(copy.halfsize, s.client_halfsize) << s.what;
    EXPECT_EQ(copy.remotecopy, 1) << s.what;
    EXPECT_EQ(shooter.*s.shots, 0) << s.what;
    EXPECT_EQ(shooter.refire, 0) << s.what;
    Receive(s.message, kServer, kServerPort);
    EXPECT_EQ(TwinObjectsWithId(s.id).size(), 1u) << s.what << ": a resent announcement";

    ByRecord(t);
    const vrl::Tplayer& replayed = *vrl::PlayerById(s.shooter);
    ASSERT_EQ(TwinObjectsWithId(s.id).size(), 1u) << s.what;
    const vrl::TMonoSprite& made = *TwinObjectsWithId(s.id)[0];
    EXPECT_EQ(made.halfsize, s.playback_halfsize) << s.what;
    EXPECT_EQ(made.remotecopy, s.playback_remotecopy) << s.what;
    EXPECT_EQ(replayed.*s.shots, 1) << s.what;
    EXPECT_GT(replayed.refire, 0) << s.what;
    EXPECT_TRUE(vrl::ApplyDemoRecord(s.record.first, s.record.second.data(), s.record.second.size()));
    EXPECT_EQ(TwinObjectsWithId(s.id).size(), 2u) << s.what;
    EXPECT_EQ(replayed.*s.shots, 2) << s.what;
  }
  vrl::FireRocketRecord fraction = kept;
  fraction.angle = -29.75f;
  ByRecord(Twin{"a rocket at a fraction of a degree", {}, RecordBytes(fraction)});
  ASSERT_EQ(TwinObjectsWithId(620).size(), 1u);
  EXPECT_DOUBLE_EQ(TwinObjectsWithId(620)[0]->fangle, 330.25);
}

// The older shaft beam: a client's and a playback's beam start at the same
// place and angle with the same length and sounds, and each replaces the
// shooter's beam before it. A client's is the server's copy (remotecopy 1,
// subkind 1, id 0) and holds back a quad carrier's quad sound at every
// beam; a playback's counts the shot and takes the record's id. A client
// names a beam of nobody it knows; a playback passes over it.
TEST_F(DemoEventTwins, AShaftBeamIsTheServersCopyOnAClientAndCountedInPlayback) {
  const vrl::ShaftStreemMsg msg{.length = 70, .reserved = {}, .angle = 45, .owner = kRedId};
  vrl::FireShaftRecord rec{};
  rec.object = 9;
  rec.shooter = kRedId;
  rec.angle = 45;
  rec.length = 70;
  const Twin t{"a shaft beam", MessageBytes(msg), RecordBytes(rec)};
  struct Seen {
    std::vector<int> sounds;
    int beams, frame, sound_count, quad_wait, shots;
    double x, y, angle;
    int length, subkind, remotecopy, id;
  };
  // Twice, the second time with the quad and the start sound still waiting.
  const auto twice = [&](const std::function<void()>& again) {
    vrl::Tplayer& red = *vrl::PlayerById(kRedId);
    red.quad = 20;
    again();
    int beams = 0;
    const vrl::TMonoSprite* beam = nullptr;
    for (int i = 0; i < vrl::kMaxObjects; ++i)
      if (const vrl::TMonoSprite* o = vrl::GameObject(i); o->dead == vrl::kObjLive && o->objname == "shaft") {
        ++beams;
        beam = o;
      }
    EXPECT_NE(beam, nullptr);
    if (beam == nullptr) return Seen{};
    return Seen{Sounds(), beams,        red.shaftframe, red.shaftsoundtimer, red.quadsoundtimer, red.sh_shots, beam->x,
                beam->y,  beam->fangle, beam->kindflag, beam->subkind,       beam->remotecopy,   beam->dxid};
  };
  ByMessage(t);
  const Seen client = twice([&] { Receive(t.message, kServer, kServerPort); });
  ByRecord(t);
  const Seen playback =
      twice([&] { EXPECT_TRUE(vrl::ApplyDemoRecord(t.record.first, t.record.second.data(), t.record.second.size())); });
  for (const Seen* s : {&client, &playback}) {
    EXPECT_EQ(s->sounds, std::vector<int>{vrl::SND_LG_START});
    EXPECT_EQ(s->beams, 1);
    EXPECT_EQ(s->frame, 2);
    EXPECT_EQ(s->sound_count, 6);
    EXPECT_DOUBLE_EQ(s->x, 200);
    EXPECT_DOUBLE_EQ(s->angle, 45);
    EXPECT_EQ(s->length, 70);
  }
  EXPECT_DOUBLE_EQ(playback.y, client.y);
  EXPECT_EQ(client.quad_wait, 50);
  EXPECT_EQ(playback.quad_wait, 0);
  EXPECT_EQ(client.shots, 0);
  EXPECT_EQ(playback.shots, 2);
  EXPECT_EQ(client.subkind, 1);
  EXPECT_EQ(playback.subkind, 0);
  EXPECT_EQ(client.remotecopy, 1);
  EXPECT_EQ(playback.remotecopy, 0);
  EXPECT_EQ(client.id, 0);
  EXPECT_EQ(playback.id, 9);

  vrl::ShaftStreemMsg stranger = msg;
  stranger.owner = 99;
  rec.shooter = 99;
  EXPECT_EQ(ByMessage(Twin{"nobody's beam", MessageBytes(stranger), {}}).find("line neterror: MMP_SHAFTSTREEM"), 0u);
  EXPECT_EQ(ByRecord(Twin{"nobody's beam", {}, RecordBytes(rec)}), Untouched());
}

// A shaft's start: both give the player the shaft with the event's
// ammunition and start the beam with its start sound. A client starts the
// server's copy (remotecopy 1) with the shaft in the player's hands and
// takes the count for a remote player only; a playback starts the
// player's own beam and takes the recorded count for anyone.
TEST_F(DemoEventTwins, AShaftStartIsTheServersCopyOnAClientAndThePlayersOwnInPlayback) {
  struct Seen {
    int weapon, ammo, has, shafting, beam_ammo, remotecopy;
    std::vector<int> sounds;
  };
  const auto seen = [](uint16_t id) {
    const vrl::Tplayer& p = *vrl::PlayerById(id);
    const vrl::TMonoSprite* beam = openmap::FirstObject("shaft2");
    EXPECT_NE(beam, nullptr) << id;
    if (beam == nullptr) return Seen{};
    return Seen{p.weapon, p.ammo[vrl::WPN_SHAFT], p.has_sh, p.shafting, beam->param, beam->remotecopy, Sounds()};
  };
  for (const uint16_t id : {kRedId, kWatcherId}) {
    const Twin t{"a shaft start", MessageBytes(vrl::ShaftStartMsg{.ammo = 34, .player = id}),
                 RecordBytes(vrl::ShaftStartRecord{.ammo = 34, .player = id})};
    const int weapon_before = (Untouched(), vrl::PlayerById(id)->weapon);
    ByMessage(t);
    const Seen client = seen(id);
    ByRecord(t);
    const Seen playback = seen(id);
    const bool remote = id == kRedId;
    EXPECT_EQ(client.weapon, vrl::WPN_SHAFT) << id;
    EXPECT_EQ(playback.weapon, weapon_before) << id;
    EXPECT_EQ(client.ammo, remote ? 34 : 0) << id;
    EXPECT_EQ(playback.ammo, 34) << id;
    EXPECT_EQ(client.beam_ammo, client.ammo + 1) << id;
    EXPECT_EQ(playback.beam_ammo, 35) << id;
    EXPECT_EQ(client.remotecopy, 1) << id;
    EXPECT_EQ(playback.remotecopy, 0) << id;
    for (const Seen* s : {&client, &playback}) {
      EXPECT_EQ(s->has, 1) << id;
      EXPECT_EQ(s->shafting, 1) << id;
      EXPECT_EQ(s->sounds, std::vector<int>{vrl::SND_LG_START}) << id;
    }
  }
}

// Every kind a demo can hold is applied: none is only read and checked.
TEST_F(DemoEventTwins, EveryKnownKindHasAnApplier) {
  int known = 0;
  for (int kind = 0; kind <= 255; ++kind) {
    if (!vrl::VisitRecordKind(static_cast<uint8_t>(kind), [](auto) {})) continue;
    ++known;
    EXPECT_TRUE(vrl::DemoRecordHasApplier(static_cast<uint8_t>(kind))) << kind;
  }
  EXPECT_EQ(known, 78);
}

TEST_F(DemoEventTwins, ASpectatorComesAndGoesWithTheServersLines) {
  for (const bool joined : {true, false}) {
    vrl::SpectatorJoinMsg msg;
    msg.name = "watcher";
    Fresh();
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::Vars().sv_allowspectators = 1;
    vrl::Vars().sv_maxspectators = 4;
    if (!joined) Receive(MessageBytes(msg), "10.0.0.40", 27000);
    const std::vector<std::string> server =
        joined ? Receive(MessageBytes(msg), "10.0.0.40", 27000)
               : Receive(MessageBytes(vrl::SpectatorLeaveMsg{msg}), "10.0.0.40", 27000);
    ASSERT_EQ(server.size(), 1u) << joined;
    EXPECT_NE(server[0].find("watcher"), std::string::npos) << server[0];

    vrl::SpectatorJoinRecord rec{.joined = static_cast<uint8_t>(joined ? 1 : 0)};
    rec.name = "watcher";
    Fresh();
    vrl::Match().DemoPlaying = 1;
    const uint64_t before = vrl::ConsoleLinesPrinted();
    const auto r = joined ? RecordBytes(rec) : RecordBytes(vrl::SpectatorLeaveRecord{rec});
    ASSERT_TRUE(vrl::ApplyDemoRecord(r.first, r.second.data(), r.second.size()));
    EXPECT_EQ(PrintedSince(before), server) << joined;
  }
}

// Where playback goes further than a client: its objects keep no life
// counter of their own, and no explosion step of its own blows corpses
// apart.
TEST_F(DemoEventTwins, PlaybackEndsLyingItemsAndExplosionsBlowCorpsesApart) {
  const auto play = [](auto rec) {
    const auto r = RecordBytes(rec);
    return vrl::ApplyDemoRecord(r.first, r.second.data(), r.second.size());
  };
  // A client's lying weapon waits for its own end; a playback's ends at the
  // record's place.
  BeClient();
  Receive(MessageBytes(vrl::ObjDestroyMsg{.object = kWeaponId, .x = 0, .y = 0}));
  EXPECT_EQ(openmap::FirstObject("weapon")->dead, vrl::kObjLive);
  Fresh();
  vrl::Match().DemoPlaying = 1;
  ASSERT_TRUE(play(vrl::ObjDestroyRecord{.object = kWeaponId, .x = 0, .y = 0}));
  const vrl::TMonoSprite* weapon = openmap::FirstObject("weapon");
  ASSERT_NE(weapon, nullptr);
  EXPECT_EQ(weapon->dead, vrl::kObjDying);
  EXPECT_EQ(weapon->x, 0);

  // A corpse beside an exploding rocket is blown apart in playback only
  // (a client's explosion leaves that to its own first step).
  const auto corpse_left = [&](bool playback) {
    Fresh();
    if (playback) vrl::Match().DemoPlaying = 1;
    else BeClient();
    vrl::TMonoSprite* c = vrl::NewLiveObject("corpse");
    c->x = 305;
    c->y = 190;
    c->counter = 30;
    if (playback) EXPECT_TRUE(play(vrl::ObjDestroyRecord{.object = kRocketId, .x = 300, .y = 200}));
    else Receive(MessageBytes(vrl::ObjDestroyMsg{.object = kRocketId, .x = 300, .y = 200}));
    EXPECT_EQ(openmap::FirstObject("rocket")->dead, vrl::kObjDying) << playback;
    return openmap::CountObjects("corpse");
  };
  EXPECT_EQ(corpse_left(false), 1);
  EXPECT_EQ(corpse_left(true), 0);

  // Id 0 names no object, in a record as in a message.
  Fresh();
  vrl::Match().DemoPlaying = 1;
  const std::string before = Snapshot();
  play(vrl::ObjDestroyRecord{.object = 0, .x = 1, .y = 1});
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(DemoEventTwins, AStateForASlotTheMapDoesNotUseIsNamedAndSkipped) {
  vrl::Match().DemoPlaying = 1;
  const std::string before = Snapshot();
  const auto r = RecordBytes(vrl::ObjChangeStateRecord{vrl::ObjChangeStateMsg{.slot = 7, .state = 1}});
  const uint64_t printed = vrl::ConsoleLinesPrinted();
  vrl::ApplyDemoRecord(r.first, r.second.data(), r.second.size());
  EXPECT_EQ(PrintedSince(printed), (std::vector<std::string>{"error: DDEMO_OBJCHANGESTATE for null object"}));
  EXPECT_EQ(Snapshot(), before);
}

// An item taken, where a client has its server's word and a playback only
// the record: a client gives its own player the item's share (a playback
// reads it from the vitals records), and takes the message once, as it
// comes twice; a playback announces every record.
TEST_F(DemoEventTwins, AnItemTakenGivesTheOwnPlayerItsShareAndComesOnceOnAClientOnly) {
  const vrl::ItemTakenMsg msg{
      .column = kItemColumn, .row = kItemRow, .code = vrl::BRICK_MEGAHEALTH, .player = kWatcherId};
  const auto rec =
      RecordBytes(vrl::PickupRecord{.column = kItemColumn, .row = kItemRow, .code = vrl::BRICK_MEGAHEALTH});
  struct Seen {
    int health;
    long sounds;
    int32_t countdown;
  };
  const auto taken_twice = [&](bool playback) {
    Fresh();
    vrl::TMapCell& cell = vrl::Grid().MapCells[kItemColumn][kItemRow];
    cell.countdown = 0;
    vrl::Tplayer& own = *vrl::PlayerById(kWatcherId);
    if (playback) vrl::Match().DemoPlaying = 1;
    else BeClient();
    own.remote = playback ? 1 : 0;
    own.control = playback ? 255 : 0;
    for (int copy = 0; copy < 2; ++copy) {
      if (playback) EXPECT_TRUE(vrl::ApplyDemoRecord(rec.first, rec.second.data(), rec.second.size()));
      else Receive(MessageBytes(msg));
    }
    return Seen{own.health, std::count(Sounds().begin(), Sounds().end(), vrl::SND_HEALTH100), cell.countdown};
  };
  const Seen client = taken_twice(false);
  const Seen playback = taken_twice(true);
  EXPECT_EQ(client.health, 200);
  EXPECT_EQ(playback.health, 100);
  EXPECT_EQ(client.sounds, 1);
  EXPECT_EQ(playback.sounds, 2);
  EXPECT_EQ(client.countdown, 2);
  EXPECT_EQ(playback.countdown, 2);
}

// A match's end: a client heads its report with the reason's line and
// keeps what is in flight; a playback, whose demo ends there, prints the
// line after the report, frees all but the effects and stops every
// gauntlet flash.
TEST_F(DemoEventTwins, AMatchEndClearsThePlayfieldAndPrintsTheReasonLastInPlayback) {
  struct Seen {
    std::vector<std::string> lines;
    int over, rockets, gibs, gauntlet;
  };
  const auto ended = [&](bool playback) {
    Fresh();
    vrl::NewLiveObject("gib");
    vrl::PlayerById(kRedId)->gauntletframe = 3;
    std::vector<std::string> lines;
    if (playback) {
      vrl::Match().DemoPlaying = 1;
      const uint64_t before = vrl::ConsoleLinesPrinted();
      const auto r = RecordBytes(vrl::GameEndRecord{.reason = vrl::END_FRAGLIMIT});
      EXPECT_TRUE(vrl::ApplyDemoRecord(r.first, r.second.data(), r.second.size()));
      lines = PrintedSince(before);
    } else {
      BeClient();
      // Every player's statistics come first: the client ends at once.
      for (const uint16_t id : {kWatcherId, kRedId, kBlueId}) Receive(MessageBytes(vrl::PlayerStatsMsg{.player = id}));
      lines = Receive(MessageBytes(vrl::MatchStateMsg{.reason = vrl::END_FRAGLIMIT, .mode = 1}));
    }
    return Seen{lines, vrl::MatchFlow().MatchOver, openmap::CountObjects("rocket"), openmap::CountObjects("gib"),
                vrl::PlayerById(kRedId)->gauntletframe};
  };
  const auto position = [](const std::vector<std::string>& lines, const std::string& start) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].rfind(start, 0) == 0) return static_cast<int>(i);
    return -1;
  };
  const Seen client = ended(false);
  const Seen playback = ended(true);
  for (const Seen* s : {&client, &playback}) {
    EXPECT_EQ(s->over, 1);
    EXPECT_EQ(std::count(s->lines.begin(), s->lines.end(), "^3Fraglimit hit."), 1);
    EXPECT_GE(position(s->lines, "^2Scores"), 0);
    EXPECT_EQ(s->gibs, 1);
  }
  EXPECT_LT(position(client.lines, "^3Fraglimit hit."), position(client.lines, "^2Scores"));
  EXPECT_EQ(playback.lines.back(), "^3Fraglimit hit.");
  EXPECT_EQ(client.rockets, 1);
  EXPECT_EQ(playback.rockets, 0);
  EXPECT_EQ(client.gauntlet, 3);
  EXPECT_EQ(playback.gauntlet, 0);
}

}  // namespace
