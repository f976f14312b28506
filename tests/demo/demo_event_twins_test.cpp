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
#include "tests/world/match/item_fixture.h"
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
          << " mg " << p->mgfiringuntil << " shafting " << int(p->shafting) << " ping " << p->ping << " reward "
          << int(p->rewardkind) << ' ' << int(p->rewardtimer) << '\n';
    for (int i = 0; i < vrl::kMaxObjects; ++i) {
      const vrl::TMonoSprite* o = vrl::GameObject(i);
      if (o->dead == vrl::kObjFree) continue;
      s << "object " << o->objname.Str() << " id " << o->dxid << " state " << int(o->dead) << " sub " << int(o->subkind)
        << " at " << o->x << ',' << o->y << " moving " << o->dx << ',' << o->dy << " kind " << int(o->kindflag)
        << " team " << int(o->param);
      // A trail's end is the server's; a puff's place is scattered anew.
      if (o->objname == "rail") s << " to " << o->endx << ',' << o->endy;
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
  return {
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
