// Buttons, triggers and doors: presses, links, timings, blocking, the cells
// a door sets, and shots at buttons and door triggers.
#include "game/world/items/map_objects.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <utility>

#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/items/dropped_flag.h"
#include "game/world/items/item_pickup.h"
#include "game/world/map/shootables.h"
#include "game/world/steps/area_objects.h"
#include "game/world/weapons/hitscan.h"
#include "tests/world/fixtures/item_fixture.h"

namespace itemtest {
namespace {

using vrl::Tplayer;
using vrl::TSpecialObject;
namespace sobj = vrl::sobj;

class MapObjectsTest : public ItemTest {
 protected:
  static TSpecialObject& Button(uint16_t x, uint16_t y, uint16_t target, uint16_t wait) {
    TSpecialObject& b = AddObject(vrl::SOBJ_BUTTON, x, y);
    sobj::ButtonTarget(b) = target;
    sobj::ButtonWait(b) = wait;
    return b;
  }
  // A door as a map load leaves it.
  static TSpecialObject& Door(uint16_t x, uint16_t y, uint16_t length, uint16_t orientation, uint16_t name,
                              uint16_t wait) {
    TSpecialObject& d = AddObject(vrl::SOBJ_DOOR, x, y);
    sobj::DoorLength(d) = length;
    sobj::Orientation(d) = orientation;
    d.targetname = name;
    sobj::DoorWait(d) = wait;
    sobj::Doortime(d) = 1;
    sobj::Closed(d) = orientation <= 1 ? 1 : 0;
    return d;
  }
  static int SlotOf(const TSpecialObject& o) { return static_cast<int>(&o - vrl::SpecialObjs().SpecialObjects); }
  static void Frame() {
    auto& so = vrl::SpecialObjs();
    for (int i = 0; i <= so.SpecialObjectMax; ++i)
      if (so.SpecialObjects[i].active == 1) vrl::SpecialObjectThink(i);
  }
  static bool Solid(int x, int y) { return vrl::Grid().MapCells[x][y].solid != 0; }
  // A player whose feet row is `row` in column `column`.
  static Tplayer& StandIn(int column, int row, uint16_t id = 3) {
    return AddPlayer("p", column * 32 + 16, row * 16 - 15, id);
  }
};

TEST_F(MapObjectsTest, AButtonOpensItsDoorAndTheDoorClosesAfterItsWait) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  TSpecialObject& door = Door(10, 5, 3, 0, 7, 20);
  TSpecialObject& button = Button(3, 12, 7, 50);
  Frame();  // the door rests closed and sets its cells
  EXPECT_TRUE(Solid(10, 5) && Solid(11, 5) && Solid(12, 5));
  Tplayer& p = StandIn(3, 12);
  Frame();
  EXPECT_EQ(sobj::Pressed(button), 1);
  EXPECT_EQ(CountSound(vrl::SND_BUTTON), 1);
  EXPECT_EQ(sobj::Closed(door), 0);
  EXPECT_EQ(CountSound(vrl::SND_DR1_STRT), 1);
  const auto states = All(Rec().to_all, vrl::MMP_OBJCHANGESTATE);
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]->data, (std::vector<uint8_t>{0x20, static_cast<uint8_t>(SlotOf(button)), 1}));
  EXPECT_EQ(states[1]->data, (std::vector<uint8_t>{0x20, static_cast<uint8_t>(SlotOf(door)), 0}));
  p.x = 300;  // off the button
  Frame();    // the open door frees its cells in its own step
  EXPECT_FALSE(Solid(10, 5) || Solid(11, 5) || Solid(12, 5));
  int frames = 2;
  while (sobj::Closed(door) == 0 && frames < 100) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 20);  // opened in frame 1, shut when its countdown reaches 1
  EXPECT_TRUE(Solid(10, 5) && Solid(11, 5) && Solid(12, 5));
  EXPECT_EQ(CountSound(vrl::SND_DR1_END), 1);
  // The button comes back up after its wait.
  for (int i = 0; i < 40; ++i) Frame();
  EXPECT_EQ(sobj::Pressed(button), 0);
}

TEST_F(MapObjectsTest, TwoPlayersOnAButtonPressItTwice) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  TSpecialObject& door = Door(10, 5, 1, 0, 3, 80);
  Button(3, 12, 3, 50);
  StandIn(3, 12, 3);
  StandIn(3, 12, 4);
  Frame();
  EXPECT_EQ(CountSound(vrl::SND_BUTTON), 2);
  EXPECT_EQ(CountSound(vrl::SND_DR1_STRT), 1);  // the second activation only restarts the countdown
  EXPECT_EQ(sobj::Doortime(door), 80);
}

TEST_F(MapObjectsTest, ATriggerWithTargetZeroOpensDoorsNamedZero) {
  TSpecialObject& named = Door(10, 5, 1, 1, 0, 80);
  TSpecialObject& other = Door(12, 5, 1, 1, 9, 80);
  TSpecialObject& trigger = AddObject(vrl::SOBJ_TRIGGER, 2, 10);
  sobj::LengthX(trigger) = 2;
  sobj::LengthY(trigger) = 2;
  trigger.wait = 10;
  StandIn(3, 11);
  Frame();
  EXPECT_EQ(sobj::Closed(named), 0);
  EXPECT_EQ(sobj::Closed(other), 1);
  EXPECT_EQ(sobj::Checktime(trigger), 10);
}

TEST_F(MapObjectsTest, APlayerJustPastTheDoorBlocksItsClosing) {
  TSpecialObject& door = Door(5, 8, 2, 0, 1, 10);
  door.aux = 1;  // fastclose
  vrl::ActivateTarget(SlotOf(door));
  TSpecialObject& trigger = AddObject(vrl::SOBJ_DOORTRIGGER, 2, 2);
  trigger.target = 1;
  Tplayer& p = AddPlayer("p", 7 * 32 + 16, 8 * 16 + 8, 3);  // in brick 7: one past the door's last
  p.dead = 1;                                               // a body blocks too
  for (int i = 0; i < 9; ++i) Frame();
  EXPECT_EQ(sobj::Closed(door), 0);
  EXPECT_EQ(sobj::Doortime(door), 6);
  EXPECT_EQ(sobj::Locktime(trigger), 9);  // locked again by the blocked try, counted down once since
  vrl::ResetPlayers();
  for (int i = 0; i < 5; ++i) Frame();
  EXPECT_EQ(sobj::Closed(door), 1);
}

TEST_F(MapObjectsTest, DoorCellsStayInsideTheMapAndNeverOpenWallsOrTheBorder) {
  // Over a wall brick, running off the map, and through the border ring.
  SetCell(6, 5, 60, 1);
  TSpecialObject& across = Door(4, 5, 60000, 2, 1, 10);  // normally open, runs right
  TSpecialObject& down = Door(8, 3, 65535, 3, 1, 10);    // normally open, runs down
  TSpecialObject& odd = Door(2, 2, 3, 7, 1, 10);         // no such orientation
  sobj::Closed(odd) = 0;
  vrl::Grid().MapCells[2][2].solid = 1;
  Frame();
  for (int x = 4; x < 19; ++x) EXPECT_EQ(Solid(x, 5), x == 6) << x;
  for (int y = 3; y < 14; ++y) EXPECT_FALSE(Solid(8, y)) << y;
  EXPECT_TRUE(Solid(19, 5));
  EXPECT_TRUE(Solid(8, 14));
  EXPECT_TRUE(Solid(2, 2));  // the odd door leaves its cell alone
  vrl::ActivateTarget(SlotOf(odd));
  EXPECT_EQ(sobj::Closed(odd), 0);
  EXPECT_EQ(sobj::Doortime(odd), 0);
  (void)across;
  (void)down;
}

TEST_F(MapObjectsTest, AClosingDoorCrushesWhatLiesInIt) {
  TSpecialObject& door = Door(5, 8, 2, 0, 1, 10);
  vrl::ActivateTarget(SlotOf(door));
  auto put = [](const char* kind, double x, double y) -> vrl::TMonoSprite& {
    vrl::TMonoSprite* o = vrl::FindFreeObject();
    *o = vrl::TMonoSprite{};
    o->objname = kind;
    o->x = x;
    o->y = y;
    o->counter = 500;
    return *o;
  };
  vrl::TMonoSprite& rocket = put("rocket", 5 * 32 + 10, 8 * 16 + 8);
  vrl::TMonoSprite& grenade = put("grenade", 6 * 32 + 10, 8 * 16 + 8);
  vrl::TMonoSprite& weapon = put("weapon", 6 * 32 + 20, 8 * 16 + 8);
  vrl::TMonoSprite& gib = put("gib", 5 * 32 + 20, 8 * 16 + 8);
  vrl::TMonoSprite& far = put("gib", 15 * 32, 8 * 16 + 8);
  for (int i = 0; i < 10; ++i) Frame();
  ASSERT_EQ(sobj::Closed(door), 1);
  EXPECT_EQ(rocket.dead, vrl::kObjDying);
  EXPECT_EQ(grenade.objname, "rocket");
  EXPECT_EQ(grenade.dead, vrl::kObjDying);
  EXPECT_EQ(weapon.counter, 0);
  EXPECT_EQ(gib.dead, vrl::kObjFree);
  EXPECT_EQ(far.dead, vrl::kObjLive);
}

TEST_F(MapObjectsTest, ShotsPressShootableButtonsWithinTheirBounds) {
  TSpecialObject& b = Button(4, 6, 2, 30);
  sobj::Shootable(b) = 1;
  TSpecialObject& plain = Button(8, 6, 2, 30);
  vrl::ShootButton(4 * 32 + 33, 6 * 16);
  EXPECT_EQ(sobj::Pressed(b), 0);
  vrl::ShootButton(8 * 32 + 5, 6 * 16);
  EXPECT_EQ(sobj::Pressed(plain), 0);
  vrl::ShootButton(4 * 32 + 32, 6 * 16 - 4);
  EXPECT_EQ(sobj::Pressed(b), 1);
  EXPECT_EQ(sobj::Holdtime(b), 30);
  // Pressed buttons ignore further shots; clients and playback never press.
  sobj::Pressed(b) = 0;
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::ShootButton(4 * 32 + 5, 6 * 16);
  EXPECT_EQ(sobj::Pressed(b), 0);
}

// While the object pass holds the lists of buttons and door triggers, a
// shot far from all of them is answered without visiting any. Whatever the
// point, a shot must set off exactly what it sets off with no lists held:
// around and between two buttons and door triggers of every orientation.
TEST_F(MapObjectsTest, HeldListsSetOffWhatAShotSetsOffWithoutThem) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  sobj::Shootable(Button(4, 6, 2, 30)) = 1;
  sobj::Shootable(Button(9, 10, 2, 30)) = 1;
  const struct {
    uint16_t x, y, length, orientation;
  } triggers[] = {{2, 3, 2, 0}, {12, 4, 3, 1}, {6, 12, 2, 2}, {14, 8, 1, 3}, {1, 1, 2, 4}};
  uint16_t name = 10;
  for (const auto& t : triggers) {
    TSpecialObject& trigger = AddObject(vrl::SOBJ_DOORTRIGGER, t.x, t.y);
    sobj::DoorLength(trigger) = t.length;
    sobj::Orientation(trigger) = t.orientation;
    trigger.target = name;
    sobj::Doortime(Door(16, name, 1, 0, name, 50)) = 0;
    ++name;
  }
  auto& so = vrl::SpecialObjs();
  const auto start = so;
  auto shoot = [&](int x, int y, bool held) {
    so = start;
    std::optional<vrl::ShootablesHolder> lists;
    if (held) lists.emplace();
    EXPECT_EQ(vrl::HeldButtonSlots().held, held);
    vrl::ShootButtonAt(x, y);
    const bool moved = vrl::ShootDoorTriggerAt(x, y);
    return std::make_pair(moved, so);
  };
  int set_off = 0, missed = 0;
  for (int x = 0; x < 18 * 32; x += 2) {
    for (int y = -8; y < 14 * 16; y += 2) {
      const auto [moved, plain] = shoot(x, y, false);
      const auto [held_moved, held] = shoot(x, y, true);
      ASSERT_EQ(held_moved, moved) << x << "," << y;
      ASSERT_TRUE(
          std::equal(std::begin(plain.SpecialObjects), std::end(plain.SpecialObjects), std::begin(held.SpecialObjects)))
          << x << "," << y;
      const bool any = !std::equal(std::begin(plain.SpecialObjects), std::end(plain.SpecialObjects),
                                   std::begin(start.SpecialObjects));
      (any ? set_off : missed) += 1;
    }
  }
  EXPECT_GT(set_off, 100);
  EXPECT_GT(missed, 100);
}

TEST_F(MapObjectsTest, ShotDoorTriggersOpenOnlyRestingClosedDoors) {
  TSpecialObject& closed = Door(10, 3, 1, 0, 4, 50);
  sobj::Doortime(closed) = 0;
  TSpecialObject& open = Door(12, 3, 1, 2, 4, 50);
  sobj::Doortime(open) = 0;
  TSpecialObject& t = AddObject(vrl::SOBJ_DOORTRIGGER, 2, 9);
  t.target = 4;
  sobj::DoorLength(t) = 2;
  sobj::Orientation(t) = 3;  // right edge strip, two bricks down
  EXPECT_FALSE(vrl::ShootDoorTrigger(2 * 32 + 20, 9 * 16 + 5));
  sobj::Locktime(t) = 3;
  EXPECT_FALSE(vrl::ShootDoorTrigger(2 * 32 + 28, 9 * 16 + 30));
  sobj::Locktime(t) = 0;
  EXPECT_TRUE(vrl::ShootDoorTrigger(2 * 32 + 28, 9 * 16 + 30));
  EXPECT_EQ(sobj::Closed(closed), 0);
  EXPECT_EQ(sobj::Closed(open), 0);
  EXPECT_EQ(sobj::Locktime(t), 50);  // the door locked its trigger
  sobj::Orientation(t) = 4;
  sobj::Locktime(t) = 0;
  EXPECT_FALSE(vrl::ShootDoorTrigger(2 * 32 + 28, 9 * 16 + 30));
}

TEST_F(MapObjectsTest, ClientsOnlyAnimateDoorsAndDrawButtons) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  TSpecialObject& door = Door(10, 5, 2, 0, 7, 20);
  sobj::Closed(door) = 0;
  sobj::Nowanim(door) = 6;
  TSpecialObject& button = Button(3, 12, 7, 50);
  StandIn(3, 12);
  Frame();
  EXPECT_EQ(sobj::Pressed(button), 0);
  EXPECT_EQ(sobj::Nowanim(door), 5);
  EXPECT_EQ(sobj::Doortime(door), 1);
  EXPECT_FALSE(Solid(10, 5));
  // Drawn: the button's two patterns and the door's two bricks.
  ASSERT_EQ(Rec().draws.size(), 4u);
  EXPECT_EQ(Rec().draws[0].image, 21);
  EXPECT_EQ(Rec().draws[0].pattern, 73 + 12 - 5);
  EXPECT_EQ(Rec().draws[2].image, 34);
  EXPECT_EQ(Rec().draws[2].pattern, 6);
}

}  // namespace
}  // namespace itemtest
