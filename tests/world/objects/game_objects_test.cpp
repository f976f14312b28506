#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "game/world/objects/combat.h"
#include "tests/world/fixtures/world_fixture.h"

namespace {

using vrl::GameObject;
using vrl::TMonoSprite;

class GameObjectsTest : public vrltest::WorldTest {};

TMonoSprite& Spawn(int slot, const char* kind, uint8_t layer, uint8_t state = vrl::kObjLive) {
  TMonoSprite& o = *GameObject(slot);
  o.objname = kind;
  o.layer = layer;
  o.age = 0;
  o.dead = state;
  return o;
}

TEST_F(GameObjectsTest, PoolIsCreatedFreeAndZeroed) {
  for (int i = 0; i < vrl::kMaxObjects; ++i) {
    const TMonoSprite* o = GameObject(i);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->dead, vrl::kObjFree);
    EXPECT_EQ(vrl::GameObjectSlot(o), i);
  }
  const TMonoSprite* o = GameObject(7);
  EXPECT_EQ(o->x, 0.0);
  EXPECT_TRUE(o->objname.Empty());
  EXPECT_TRUE(o->owner.IsNone());
  EXPECT_EQ(GameObject(-1), nullptr);
  EXPECT_EQ(GameObject(vrl::kMaxObjects), nullptr);
  TMonoSprite outside{};
  EXPECT_EQ(vrl::GameObjectSlot(&outside), -1);
}

TEST_F(GameObjectsTest, AllocationTakesTheFirstFreeSlotAndKeepsStaleValues) {
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 0);
  Spawn(0, "rocket", 1).x = 123.5;
  Spawn(1, "smoke", 0);
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 2);
  EXPECT_EQ(vrl::FindFreeObject(), GameObject(2));
  GameObject(0)->dead = vrl::kObjFree;  // freed: the slot is the first again
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 0);
  EXPECT_EQ(GameObject(0)->x, 123.5);  // a free slot keeps its last values
  EXPECT_EQ(GameObject(0)->objname, "rocket");
  GameObject(1)->dead = vrl::kObjDying;  // a dying object is not free
  GameObject(0)->dead = vrl::kObjLive;
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 2);
}

TEST_F(GameObjectsTest, ExhaustedPoolMakesNothingAndSaysNothing) {
  for (int i = 0; i < vrl::kMaxObjects; ++i) Spawn(i, "smoke", 2);
  EXPECT_EQ(vrl::FindFreeObjectSlot(), -1);
  EXPECT_EQ(vrl::FindFreeObject(), nullptr);
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 0u);
  GameObject(1000)->dead = vrl::kObjFree;
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 1000);
}

// The pool keeps a bound of the first free slot and a kind number per
// slot; every way a slot's state or name is written must reach them.
TEST_F(GameObjectsTest, FreeSlotSearchSeesEveryWayASlotIsFreed) {
  for (int i = 0; i < vrl::kMaxObjects; ++i) Spawn(i, "smoke", 2);
  ASSERT_EQ(vrl::FindFreeObjectSlot(), -1);
  GameObject(700)->dead = vrl::kObjFree;
  GameObject(300)->dead = vrl::kObjFree;
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 300);
  ASSERT_NE(vrl::NewLiveObject("rocket"), nullptr);
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 700);
  TMonoSprite freed{};
  freed.dead = vrl::kObjFree;
  *GameObject(5) = freed;  // a whole-object copy frees the slot too
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 5);
  *GameObject(5) = TMonoSprite{};  // a fresh object is live
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 700);
  vrl::ResetGameObjects();
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 0);
}

TEST_F(GameObjectsTest, KindNumbersFollowEveryNameWrite) {
  using vrl::ObjKind;
  const std::pair<const char*, ObjKind> names[] = {
      {"corpse", ObjKind::Corpse}, {"gib", ObjKind::Gib},     {"rocket", ObjKind::Rocket},
      {"shots2", ObjKind::Shots2}, {"shots", ObjKind::Shots}, {"shaft2", ObjKind::Shaft2},
      {"shaft", ObjKind::Shaft},   {"", ObjKind::Other},      {"corpses", ObjKind::Other},
  };
  for (const auto& [name, kind] : names) {
    SCOPED_TRACE(name);
    Spawn(3, name, 0);
    EXPECT_EQ(vrl::PoolSlotKind(3), kind);
    EXPECT_EQ(vrl::KindOf(*GameObject(3)), kind);
    TMonoSprite outside{};
    outside.objname = name;
    EXPECT_EQ(vrl::KindOf(outside), kind);
    EXPECT_EQ(vrl::PoolSlotKind(3), kind) << "a name written outside the pool leaves the slot alone";
    *GameObject(9) = outside;  // a whole-object copy carries the name's kind
    EXPECT_EQ(vrl::PoolSlotKind(9), kind);
  }
  *GameObject(9) = TMonoSprite{};
  EXPECT_EQ(vrl::PoolSlotKind(9), ObjKind::Other);
  Spawn(3, "smoke", 0);
  EXPECT_FALSE(vrl::PoolHasCorpsesOrGibs());
  Spawn(4, "gib", 0);
  Spawn(5, "corpse", 0);
  GameObject(4)->dead = vrl::kObjFree;  // a freed slot keeps its name
  EXPECT_TRUE(vrl::PoolHasCorpsesOrGibs());
  Spawn(5, "rocket", 0);
  EXPECT_TRUE(vrl::PoolHasCorpsesOrGibs());
  Spawn(4, "gib", 0);  // renamed to the same kind: still one
  Spawn(4, "blood", 0);
  EXPECT_FALSE(vrl::PoolHasCorpsesOrGibs());
  Spawn(4, "gib", 0);
  vrl::ResetGameObjects();
  EXPECT_EQ(vrl::PoolSlotKind(4), ObjKind::Other);
  EXPECT_FALSE(vrl::PoolHasCorpsesOrGibs());
}

// The visiting order of the sweeps, seen through a recording step.
struct Visit {
  int layer;
  int slot;
};
std::vector<Visit>& Visits() {
  static std::vector<Visit> v;
  return v;
}
int g_sweep_layer = 0;
void (*g_extra)(TMonoSprite&) = nullptr;
void RecordStep(TMonoSprite& o) {
  Visits().push_back({g_sweep_layer, vrl::GameObjectSlot(&o)});
  if (g_extra) g_extra(o);
}
std::vector<std::pair<int, int>> RunFrame() {
  Visits().clear();
  for (int layer = 0; layer < 3; ++layer) {
    g_sweep_layer = layer;
    vrl::ObjectSweepWith(layer, &RecordStep);
  }
  std::vector<std::pair<int, int>> out;
  for (const auto& v : Visits()) out.emplace_back(v.layer, v.slot);
  return out;
}

TEST_F(GameObjectsTest, SweepsVisitLayersThenSlotsAndSkipFreeObjects) {
  Spawn(900, "rocket", 1);
  Spawn(4, "smoke", 2);
  Spawn(3, "blood", 0);
  Spawn(10, "rail", 0, vrl::kObjDying);  // dying objects are met too
  Spawn(5, "gib", 1);
  Spawn(6, "gib", 0, vrl::kObjFree);  // free: skipped
  Spawn(1000, "spark", 0);
  Spawn(7, "weird", 3);  // a layer no sweep runs
  g_extra = nullptr;
  EXPECT_EQ(RunFrame(), (std::vector<std::pair<int, int>>{{0, 3}, {0, 10}, {0, 1000}, {1, 5}, {1, 900}, {2, 4}}));
}

TEST_F(GameObjectsTest, LayerChangeDuringASweepIsSeenAtThatMoment) {
  Spawn(5, "rocket", 0);   // moves itself to layer 1: met again in sweep 1
  Spawn(8, "grenade", 1);  // slot 2 moves it to layer 0 before sweep 0 reaches it
  Spawn(2, "plasma", 0);
  Spawn(9, "rail", 1);  // moves itself back to layer 0 in sweep 1: not met again
  g_extra = [](TMonoSprite& o) {
    const int slot = vrl::GameObjectSlot(&o);
    if (g_sweep_layer == 0 && slot == 5) o.layer = 1;
    if (g_sweep_layer == 0 && slot == 2) GameObject(8)->layer = 0;
    if (g_sweep_layer == 1 && slot == 9) o.layer = 0;
  };
  EXPECT_EQ(RunFrame(), (std::vector<std::pair<int, int>>{{0, 2}, {0, 5}, {0, 8}, {1, 5}, {1, 9}}));
  g_extra = nullptr;
}

// The sweep looks through the layer table sixteen slots at a time and the
// last nine one by one: objects on both sides of each such edge, and
// layers changed by a step within the stretch being looked through, are met
// in slot order as the table stands at that moment.
TEST_F(GameObjectsTest, SweepMeetsSlotsAtEveryEdgeOfItsSearch) {
  struct Case {
    int slot;
    int layer;
  };
  const Case cases[] = {{0, 0},   {15, 0},  {16, 0},  {17, 1},  {31, 0},  {32, 0},  {47, 2},
                        {990, 0}, {991, 1}, {992, 0}, {993, 0}, {999, 0}, {1000, 0}};
  for (const Case& c : cases) Spawn(c.slot, "smoke", c.layer);
  g_extra = [](TMonoSprite& o) {
    const int slot = vrl::GameObjectSlot(&o);
    if (g_sweep_layer != 0) return;
    if (slot == 16) GameObject(17)->layer = 0;  // brought in just ahead
    if (slot == 17) GameObject(31)->layer = 1;  // taken out later in its stretch
    if (slot == 990) GameObject(991)->layer = 0;
    if (slot == 992) GameObject(999)->dead = vrl::kObjFree;  // freed in the tail
    if (slot == 993) Spawn(994, "smoke", 0);                 // spawned in the tail
  };
  EXPECT_EQ(RunFrame(), (std::vector<std::pair<int, int>>{{0, 0},
                                                          {0, 15},
                                                          {0, 16},
                                                          {0, 17},
                                                          {0, 32},
                                                          {0, 990},
                                                          {0, 991},
                                                          {0, 992},
                                                          {0, 993},
                                                          {0, 994},
                                                          {0, 1000},
                                                          {1, 31},
                                                          {2, 47}}));
  g_extra = nullptr;
}

// The sweeps find their objects through the pool's layer table: every way
// a slot's state or layer is written must reach it.
TEST_F(GameObjectsTest, SweepsSeeEveryWayAStateOrLayerIsWritten) {
  g_extra = nullptr;
  TMonoSprite live{};
  live.layer = 2;
  *GameObject(11) = live;  // a whole-object copy brings a live object
  Spawn(12, "smoke", 1);
  TMonoSprite freed = *GameObject(12);
  freed.dead = vrl::kObjFree;
  Spawn(13, "smoke", 0);
  *GameObject(13) = freed;  // ... or frees the slot
  Spawn(14, "smoke", 0, vrl::kObjFree);
  GameObject(14)->layer = 1;  // a free slot's layer alone does not bring it
  Spawn(15, "smoke", 255);    // the highest layer a byte holds
  EXPECT_EQ(RunFrame(), (std::vector<std::pair<int, int>>{{1, 12}, {2, 11}}));
  EXPECT_EQ(vrl::ObjectSweep(255), 1);
  GameObject(14)->dead = vrl::kObjDying;  // dying on the layer it was given while free
  GameObject(12)->layer = 0;
  EXPECT_EQ(RunFrame(), (std::vector<std::pair<int, int>>{{0, 12}, {1, 14}, {2, 11}}));
  vrl::ResetGameObjects();
  EXPECT_TRUE(RunFrame().empty());
  EXPECT_EQ(vrl::ObjectSweep(255), 0);
}

// A fresh network id is none that a slot bears, live or free; the pool
// counts the slots per id, so every way an id is written must reach it.
TEST_F(GameObjectsTest, FreshIdsSkipEveryIdTheSlotsBear) {
  for (int id : {1, 2, 4, 5}) Spawn(id * 10, "rocket", 1).dxid = static_cast<uint16_t>(id);
  GameObject(40)->dead = vrl::kObjFree;  // a free slot keeps its id
  EXPECT_EQ(vrl::FreshObjectId(6), 3);
  TMonoSprite copy{};
  copy.dxid = 3;
  *GameObject(30) = copy;  // a whole-object copy brings its id
  EXPECT_EQ(vrl::FreshObjectId(6), 0) << "ids 1 to 5 are all taken";
  GameObject(20)->dxid = 7;
  EXPECT_EQ(vrl::FreshObjectId(6), 2);
  GameObject(20)->dxid = 2;
  *GameObject(10) = TMonoSprite{};  // a whole-object copy takes the old id away
  EXPECT_EQ(vrl::FreshObjectId(6), 1);
  vrl::ResetGameObjects();
  const uint16_t id = vrl::FreshObjectId(3);
  EXPECT_TRUE(id == 1 || id == 2) << id;
}

TEST_F(GameObjectsTest, SweepCountsItsCalls) {
  Spawn(0, "smoke", 0);
  Spawn(1, "smoke", 0, vrl::kObjDying);
  Spawn(2, "gib", 1);
  EXPECT_EQ(vrl::ObjectSweep(0), 2);
  EXPECT_EQ(vrl::ObjectSweep(1), 1);
  EXPECT_EQ(vrl::ObjectSweep(2), 0);
}

TEST_F(GameObjectsTest, PlayerObjectPrintsTheErrorEveryFrame) {
  TMonoSprite& o = Spawn(12, "player", 0);
  o.x = 5;
  TMonoSprite before = o;
  vrl::ObjectSweep(0);
  vrl::ObjectSweep(0);
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 2u);
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), "MAJOR INTERNAL ERROR.#1");
  EXPECT_EQ(vrl::ConsoleHistoryLine(1), "MAJOR INTERNAL ERROR.#1");
  EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0);
  // Even a free object named "player" prints when it is handed over.
  o.dead = vrl::kObjFree;
  vrl::ObjectThink(o);
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 3u);
}

// (Corpses have their own step, CorpsePhysics, tested with the movement.)
TEST_F(GameObjectsTest, CorpseAndUnknownKindsAreUntouched) {
  for (const char* kind : {"teapot", ""}) {
    TMonoSprite& o = Spawn(3, kind, 0);
    o.x = 40;
    o.endx = 500;
    o.counter = 40;
    o.age = 3;
    TMonoSprite before;
    std::memcpy(static_cast<void*>(&before), &o, sizeof o);
    vrl::ObjectThink(o);
    EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0) << kind;
    vrl::ObjectSweep(0);  // the sweep's corpse step does not move it yet either
    EXPECT_EQ(std::memcmp(&before, &o, sizeof o), 0) << kind;
  }
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 0u);
}

TEST_F(GameObjectsTest, DyingKinds) {
  struct Case {
    const char* kind;
    uint8_t after;
  };
  const Case cases[] = {
      {"blood", vrl::kObjFree},   {"smoke", vrl::kObjFree},   {"gib", vrl::kObjDying},    {"grenade", vrl::kObjDying},
      {"corpse", vrl::kObjDying}, {"weapon", vrl::kObjDying}, {"bubble", vrl::kObjDying},
  };
  for (const auto& c : cases) {
    TMonoSprite& o = Spawn(0, c.kind, 0, vrl::kObjDying);
    vrl::ObjectThink(o);
    EXPECT_EQ(o.dead, c.after) << c.kind;
    vrl::ObjectThink(o);
    EXPECT_EQ(o.dead, c.after) << c.kind;  // other kinds stay dying
  }
  // A free object is not stepped.
  TMonoSprite& f = Spawn(1, "blood", 0, vrl::kObjFree);
  f.age = 9;
  vrl::ObjectThink(f);
  EXPECT_EQ(f.dead, vrl::kObjFree);
  EXPECT_EQ(f.age, 9);
}

TEST_F(GameObjectsTest, EndedShaftBeamIsReportedInTheFirstSweepOnly) {
  g_extra = [](TMonoSprite& o) {
    if (o.objname == "shaft2") o.dead = vrl::kObjFree;
  };
  Spawn(0, "shaft2", 0);
  Spawn(1, "shaft2", 1);
  Spawn(2, "shaft", 0);
  RunFrame();
  g_extra = nullptr;
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 1u);
  EXPECT_EQ(vrl::ConsoleHistoryLine(0), "^3 OBJCYCLE DEAD!");
  // A beam that lives on (its shooter still holds the shaft) says nothing.
  vrl::Tplayer shooter;
  shooter.objname = "player";
  shooter.weapon = 5;  // shaft
  shooter.shafting = 1;
  const int slot = vrl::RegisterPlayer(shooter);
  ASSERT_GE(slot, 0);
  TMonoSprite& beam = Spawn(0, "shaft2", 0);
  beam.owner = vrl::PlayerHandle::Of(vrl::Player(slot));
  beam.param = 10;
  vrl::ObjectSweep(0);
  EXPECT_EQ(beam.dead, vrl::kObjLive);
  EXPECT_EQ(vrl::ConsoleLinesPrinted(), 1u);
}

TEST_F(GameObjectsTest, ResetFreesEverything) {
  Spawn(0, "rocket", 1).x = 9;
  Spawn(500, "gib", 2, vrl::kObjDying);
  vrl::ResetGameObjects();
  EXPECT_EQ(GameObject(0)->dead, vrl::kObjFree);
  EXPECT_EQ(GameObject(0)->x, 0.0);
  EXPECT_EQ(GameObject(500)->dead, vrl::kObjFree);
  EXPECT_EQ(vrl::FindFreeObjectSlot(), 0);
}

}  // namespace
