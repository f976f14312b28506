// The receiving side of player-state synchronisation: updates reach only
// the player they name, from where they may come, with a position inside
// the map; bundles are taken whole or not at all; a client's info requests
// and its own player's death correction.
#include <cstring>
#include <limits>
#include <vector>

#include "game/world/ports/demo_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "tests/net/sync_fixture.h"

namespace vrltest {
namespace {

// Drives the receive path for player state with encoded messages from chosen addresses, then looks
// at the player records, the printed lines and the messages sent in reply. The network role is set
// before a message arrives, since a server checks the sender against the player named while a
// client listens to its server. Players, settings and the random sequence are shared state, so the
// loops put back the fields they judge before each case. Replies are queued: Flush has to run
// before SentOfKind is asked. NaN and infinity are patched into finished messages.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Gives the tests a client role and ready-made updates. Full's values are picked to differ from
// what the tests preset in the record, so an applied update can be told from a dropped one.
class SyncReceiving : public SyncTest {
 protected:
  // A client of 10.0.0.5:29991.
  static void BeClient() {
    // The tests send from this same address and port when a message is to count as the server's.
    vrl::SetNetworkRole(vrl::NetRole::kClient);
    vrl::Net().ServerAddress = "10.0.0.5";
    vrl::Net().ServerPort = 29991;
  }
  static vrl::FullUpdateMsg Full(uint16_t id, float x, float y) {
    vrl::FullUpdateMsg m;
    m.player = id;
    // Both velocities are already in packed form: 39321 / 6553.5 - 5 is 1.0.
    m.dx = 39321;  // 1.0
    m.dy = 32767;  // 0.0
    m.x = x;
    m.y = y;
    m.angle = 40;
    // Read back this gives dir 0, dead 0 and weapon 3.
    m.state = 0x01 | 0x20 | 0x800;  // walking left, alive, rocket launcher
    return m;
  }
  // A message's bytes with a float written in at an offset (the encoder is
  // not asked to write values no sender should).
  static Bytes WithFloat(Bytes m, size_t offset, float v) {
    // The offsets used, such as 7 and 11, are not aligned for a float, hence the byte copy. The
    // message is taken by value, so the caller's bytes stay as they were; offset + 4 must not pass
    // its end.
    std::memcpy(m.data() + offset, &v, 4);
    return m;
  }
};

TEST_F(SyncReceiving, AServerTakesAnUpdateOnlyFromTheNamedPlayersAddressAndPort) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Net().ps = 1;
  const int slot = AddRemote(9, "10.0.0.20", 29991);
  // A second known player at the same port, so that an update naming 9 can come from somebody who
  // is in the game but is not 9.
  AddRemote(10, "10.0.0.21", 29991);
  struct Case {
    const char* what;
    std::string address;
    uint16_t port;
    bool applied;
  };
  const Case cases[] = {
      {"another player's address", "10.0.0.21", 29991, false},
      {"the player's address, another port", "10.0.0.20", 30000, false},
      {"a stranger", "10.0.0.99", 29991, false},
      {"the player itself", "10.0.0.20", 29991, true},
  };
  for (const Case& c : cases) {
    vrl::Tplayer& p = *vrl::Player(slot);
    // Values unlike those of the update: y 60 turns into 400 and dir 3 into 0 when it is applied.
    p.x = 50;
    p.y = 60;
    p.dir = 3;
    const auto lines = ArriveMessage(Encoded(Full(9, 300, 400)), c.address, c.port);
    EXPECT_EQ(p.y == 400, c.applied) << c.what;
    EXPECT_EQ(p.dir == 0, c.applied) << c.what;
    // The line about another address is asked for only when the sender's address belongs to a
    // player; nothing is asked about the stranger's lines.
    if (!c.applied && c.address != "10.0.0.99") {
      bool traced = false;
      for (const std::string& l : lines) traced = traced || l.find("another address") != std::string::npos;
      EXPECT_TRUE(traced) << c.what;
    }
  }
}

TEST_F(SyncReceiving, AnUpdateOutsideTheMapOrNotFiniteIsDroppedWhole) {
  BeClient();
  const int slot = AddRemote(9, "10.0.0.20", 29991);
  const Bytes good = Encoded(Full(9, 300, 400));
  struct Case {
    const char* what;
    float x, y;
    bool applied;
  };
  // The edges belong to the map, 0 to 640 across and 0 to 480 down, and half a unit beyond is
  // already outside. Each bad case spoils one coordinate and leaves the other good, so both must
  // be checked before either is stored.
  const Case cases[] = {
      {"inside", 300, 400, true},
      {"the left and top edges", 0, 0, true},
      {"the right and bottom edges", 640, 480, true},
      {"left of the map", -0.5f, 400, false},
      {"right of the map", 640.5f, 400, false},
      {"above the map", 300, -1, false},
      {"below the map", 300, 481, false},
      {"x not a number", kNaN, 400, false},
      {"y infinite", 300, kInf, false},
      {"x infinite", -kInf, 400, false},
  };
  for (const Case& c : cases) {
    vrl::Tplayer& p = *vrl::Player(slot);
    p.x = 50;
    p.y = 60;
    p.dx = 0;
    // In a full update x lies at byte 7 and y at byte 11.
    ArriveMessage(WithFloat(WithFloat(good, 7, c.x), 11, c.y), "10.0.0.5", 29991);
    EXPECT_EQ(p.x != 50, c.applied) << c.what;
    EXPECT_EQ(p.y != 60, c.applied) << c.what;
    // The velocity goes with the position: when x or y is refused, dx must stay 0 too.
    EXPECT_EQ(p.dx != 0, c.applied) << c.what;
  }
  // The short update's position is checked the same way.
  vrl::ShortUpdateMsg s;
  s.player = 9;
  s.dx = 32767;
  for (float x : {-3.0f, 700.0f, kNaN}) {
    vrl::Player(slot)->x = 50;
    ArriveMessage(WithFloat(Encoded(s), 5, x), "10.0.0.5", 29991);
    EXPECT_EQ(vrl::Player(slot)->x, 50) << x;
  }
  // The same message with a good x is taken, which shows that the drops above came from the
  // position and not from the rest of the update.
  s.x = 320;
  ArriveMessage(Encoded(s), "10.0.0.5", 29991);
  EXPECT_EQ(vrl::Player(slot)->x, 320);
}

TEST_F(SyncReceiving, ADeadPlayerTakesOnlyPositionAndVelocity) {
  BeClient();
  vrl::Tplayer& p = *vrl::Player(AddRemote(9, "10.0.0.20", 29991));
  // What counts is the health this side holds. At 0 the update's word that the player is alive,
  // its facing and its weapon are passed over, so a late update cannot bring a killed player back.
  p.health = 0;
  p.dead = 1;
  p.dir = 3;
  p.weapon = 0;
  p.silentframes = 100;
  ArriveMessage(Encoded(Full(9, 300, 400)), "10.0.0.5", 29991);
  EXPECT_FLOAT_EQ(p.y, 400);
  EXPECT_NEAR(p.dx, 1.0, 1e-3);
  EXPECT_EQ(p.dead, 1);
  EXPECT_EQ(p.dir, 3);
  EXPECT_EQ(p.weapon, 0);
  EXPECT_EQ(p.silentframes, 0) << "any update counts as heard";
  // dead is still 1 here. Health above 0 is enough for the update's state to be taken, and that
  // state then clears dead.
  p.health = 50;
  ArriveMessage(Encoded(Full(9, 300, 400)), "10.0.0.5", 29991);
  EXPECT_EQ(p.dead, 0);
  EXPECT_EQ(p.dir, 0);
  EXPECT_EQ(p.weapon, 3);
  EXPECT_EQ(p.fangle, 40);
}

TEST_F(SyncReceiving, BundlesAreTakenWholeOrNotAtAll) {
  BeClient();
  vrl::Net().ps = 1;
  const int a = AddRemote(9, "10.0.0.20", 29991);
  const int b = AddRemote(10, "10.0.0.21", 29991);
  const auto bundle_of = [&](std::initializer_list<vrl::FullUpdateMsg> entries) {
    vrl::UpdateBundleMsg m;
    for (const auto& e : entries) m.Add(e);
    return Encoded(m);
  };
  // The kind is byte 0 and the count byte 1, then come the entries of 19 bytes each: the first at
  // 2, the second at 21. The spoilt copies below change one thing each.
  const Bytes good = bundle_of({Full(9, 100, 100), Full(10, 200, 200)});
  Bytes lying_count = good;
  lying_count[1] = 3;
  Bytes trailing = good;
  trailing.push_back(0x4A);
  Bytes zero_count = good;
  zero_count[1] = 0;
  Bytes foreign_entry = good;
  // The kind byte of the second entry. The first entry is still good, so applying entries while
  // reading them would move player 9 before the fault is found.
  foreign_entry[2 + 19] = 0x07;
  struct Case {
    const char* what;
    Bytes bundle;
    bool applied;
  };
  // In the two position cases the bad value is again in the second entry: its x is at 2 + 19 + 7 =
  // 28.
  const Case cases[] = {
      {"a count above its entries", lying_count, false},
      {"bytes after the last entry", trailing, false},
      {"a count of 0", zero_count, false},
      {"an entry of another kind", foreign_entry, false},
      {"an entry outside the map", bundle_of({Full(9, 100, 100), Full(10, 900, 200)}), false},
      {"an entry not finite", WithFloat(good, 2 + 19 + 7, kNaN), false},
      {"a true bundle", good, true},
  };
  for (const Case& c : cases) {
    vrl::Player(a)->x = 1;
    vrl::Player(b)->x = 1;
    const auto lines = ArriveMessage(c.bundle, "10.0.0.5", 29991);
    EXPECT_EQ(vrl::Player(a)->x == 100, c.applied) << c.what;
    EXPECT_EQ(vrl::Player(b)->x == 200, c.applied) << c.what;
    if (!c.applied) {
      EXPECT_FALSE(lines.empty()) << c.what << ": one trace line";
    }
  }
}

// A demo being recorded is told of every remote player's state that was
// applied (the recorder then writes it when it changed), and of no other.
TEST_F(SyncReceiving, EveryAppliedUpdateIsOfferedToTheDemoRecorder) {
  // Static, so that the lambda below can reach it without a capture. It therefore outlives one run
  // of the test and is emptied at the start.
  static std::vector<int> offered;
  offered.clear();
  vrl::DemoPort().WritePlayerState = [](int slot) { offered.push_back(slot); };
  BeClient();
  const int a = AddRemote(9, "10.0.0.20", 29991);
  const int b = AddRemote(10, "10.0.0.21", 29991);
  vrl::ShortUpdateMsg short_update;
  short_update.player = 10;
  short_update.x = 150;
  short_update.state = 0x02 | 0x20 | 0x100;
  vrl::UpdateBundleMsg bundle;
  // Player 10 goes in before 9, against the order of their slots, so the expected {b, a} proves
  // that the bundle's order is followed.
  bundle.Add(Full(10, 100, 100));
  bundle.Add(Full(9, 200, 200));
  struct Case {
    const char* what;
    Bytes message;
    std::vector<int> slots;
  };
  // The recorder is given slots, not ids. The last two cases expect nothing: id 77 has no slot,
  // and y 90000 is refused before anything is applied.
  const Case cases[] = {
      {"a full update", Encoded(Full(9, 300, 400)), {a}},
      {"a short update", Encoded(short_update), {b}},
      {"a bundle, in its order", Encoded(bundle), {b, a}},
      {"a player nobody is", Encoded(Full(77, 300, 400)), {}},
      {"a position outside the map", Encoded(Full(9, 300, 90000)), {}},
  };
  for (const Case& c : cases) {
    offered.clear();
    ArriveMessage(c.message, "10.0.0.5", 29991);
    EXPECT_EQ(offered, c.slots) << c.what;
  }
}

TEST_F(SyncReceiving, AClientAsksNowAndThenAboutAnUnknownPlayerButNeverAboutItsOwn) {
  // Whether an unknown id leads to a question is left to chance, so a fixed seed makes the count
  // the same in each run.
  vrl::SetRandomSeed(5);
  BeClient();
  AddLocalPlayer(7);
  for (int i = 0; i < 200; ++i) ArriveMessage(Encoded(Full(33, 100, 100)), "10.0.0.5", 29991);
  // Id 7 is the client's own player. A question about it would fail the byte check below, which
  // allows id 33 alone.
  for (int i = 0; i < 200; ++i) ArriveMessage(Encoded(Full(7, 100, 100)), "10.0.0.5", 29991);
  Flush();
  const auto asked = SentOfKind(vrl::MMP_PLAYERINFOREQUEST);
  // Of 200 updates between 6 and 49 may lead to a question: enough that the description comes
  // soon, without a request for each update heard.
  EXPECT_GT(asked.size(), 5u);
  EXPECT_LT(asked.size(), 50u);
  for (const SentMessage& m : asked) {
    EXPECT_EQ(m.address, "10.0.0.5");
    EXPECT_EQ(m.bytes, (Bytes{0x5E, 33, 0}));
  }
  // A server does not ask.
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  Sent().clear();
  for (int i = 0; i < 100; ++i) ArriveMessage(Encoded(Full(33, 100, 100)), "10.0.0.20", 29991);
  Flush();
  EXPECT_TRUE(SentOfKind(vrl::MMP_PLAYERINFOREQUEST).empty());
}

// Before its own description comes, a joining player hears bundles that
// name its own id: asking about it would bring the description without the
// join token, and the player would take itself for somebody else. A
// spectator, who never gets a player, asks as soon as it hears.
TEST_F(SyncReceiving, AJoiningPlayerAsksNothingUntilItsOwnPlayerIsKnown) {
  const struct {
    const char* who;
    bool spectator;
    bool own_player;
    bool asks;
  } cases[] = {
      {"a player still joining", false, false, false},
      {"a player in the game", false, true, true},
      {"a spectator", true, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    vrl::ResetPlayers();
    // The same seed for each case, so the cases differ in who is listening and not in the draws.
    vrl::SetRandomSeed(5);
    vrl::Vars().spectator = c.spectator ? 1 : 0;
    BeClient();
    if (c.own_player) AddLocalPlayer(7);
    Sent().clear();
    for (int i = 0; i < 200; ++i) ArriveMessage(Encoded(Full(33, 100, 100)), "10.0.0.5", 29991);
    Flush();
    EXPECT_EQ(SentOfKind(vrl::MMP_PLAYERINFOREQUEST).size() > 5, c.asks);
  }
  // The last case leaves spectator at 1 in the shared variables.
  vrl::Vars().spectator = 0;
}

TEST_F(SyncReceiving, AServerDescribesAPlayerOnlyToAMemberOfTheGame) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // The handler's own rule, apart from the sender filter (which does not
  // know spectators).
  vrl::Net().pr = 0;
  // A spectator holds no player slot, so the handler has to look through this list as well as the
  // players.
  vrl::Net().Spectators.push_back(vrl::TSpectator{"watcher", "10.0.0.30", 29991});
  AddRemote(9, "10.0.0.20", 29991);
  vrl::Player(AddLocalPlayer(1))->name = "host";
  struct Case {
    const char* who;
    std::string address;
    uint16_t port;
    bool answered;
  };
  // Address and port must both match: port 4000 at a player's own address gets no answer.
  const Case cases[] = {{"a stranger", "10.0.0.99", 29991, false},
                        {"a player's address, another port", "10.0.0.20", 4000, false},
                        {"a player", "10.0.0.20", 29991, true},
                        {"a spectator", "10.0.0.30", 29991, true}};
  for (const Case& c : cases) {
    Sent().clear();
    ArriveMessage(Bytes{0x5E, 1, 0}, c.address, c.port);
    Flush();
    const auto info = SentOfKind(vrl::MMP_PLAYERINFO);
    ASSERT_EQ(info.size(), c.answered ? 1u : 0u) << c.who;
    // Without an answer info is empty, and info[0] below must not be read.
    if (!c.answered) continue;
    vrl::PlayerInfoMsg m;
    ASSERT_TRUE(vrl::DecodeMessage(info[0].bytes.data(), info[0].bytes.size(), m));
    EXPECT_EQ(info[0].address, c.address);
    EXPECT_EQ(m.player, 1);
    // An answer to a request carries no join token; a client could not tell from it that the
    // player described is its own.
    EXPECT_EQ(m.token, 0);
    EXPECT_EQ(m.name.View(), "host");
    EXPECT_EQ(m.address.View(), "0.0.0.0");
  }
}

TEST_F(SyncReceiving, AServerRelaysAnUpdateOnlyWhileItSendsNoBundles) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Net().Spectators.push_back(vrl::TSpectator{"watcher", "10.0.0.30", 29991});
  AddRemote(9, "10.0.0.20", 29991);
  ArriveMessage(Encoded(Full(9, 100, 100)), "10.0.0.20", 29991);
  Flush();
  auto relayed = SentOfKind(vrl::MMP_FULLUPDATE);
  ASSERT_EQ(relayed.size(), 1u);
  // With one client the update goes on to the spectator, and not back to the player it came from.
  EXPECT_EQ(relayed[0].address, "10.0.0.30");
  // A second client switches the server to bundles. They carry player 9's state anyway, so
  // relaying it too would send it twice.
  AddRemote(10, "10.0.0.21", 29991);
  Sent().clear();
  ArriveMessage(Encoded(Full(9, 100, 100)), "10.0.0.20", 29991);
  Flush();
  EXPECT_TRUE(SentOfKind(vrl::MMP_FULLUPDATE).empty());
}

TEST_F(SyncReceiving, AServerTellsADeadPlayerReportedAliveThatItIsDead) {
  vrl::SetRandomSeed(11);
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  AddRemote(10, "10.0.0.21", 29991);  // bundles: nothing relayed
  vrl::Tplayer& p = *vrl::Player(AddRemote(9, "10.0.0.20", 29991));
  struct Case {
    int32_t health;
    uint16_t state;
    bool told;
  };
  // The correction needs health of 0 or less here and an update that says alive (0x20). A player
  // at health 1, or one whose update already says dead (0x40), is told nothing.
  const Case cases[] = {{0, 0x20, true}, {-20, 0x21, true}, {1, 0x20, false}, {0, 0x40, false}};
  for (const Case& c : cases) {
    p.health = c.health;
    Sent().clear();
    vrl::FullUpdateMsg m = Full(9, 100, 100);
    m.state = c.state;
    for (int i = 0; i < 40; ++i) ArriveMessage(Encoded(m), "10.0.0.20", 29991);
    Flush();
    const auto told = SentOfKind(vrl::MMP_DEADSYNC);
    if (c.told) {
      // Three cases in four.
      EXPECT_GT(told.size(), 20u) << c.health;
      // Three quarters of 40 is 30. The bounds leave room for chance, and staying below 40 shows
      // that some updates go unanswered.
      EXPECT_LT(told.size(), 40u) << c.health;
    } else {
      EXPECT_TRUE(told.empty()) << c.health;
    }
    for (const SentMessage& s : told) {
      // The correction goes to the dead player's own address, not to player 10.
      EXPECT_EQ(s.address, "10.0.0.20");
      EXPECT_EQ(s.bytes, (Bytes{0x53, 9, 0}));
    }
  }
}

TEST_F(SyncReceiving, AClientTakesTheDeathCorrectionUnlessJustRespawnedOrAlreadyDead) {
  BeClient();
  vrl::Vars().corpsetime = 10;
  struct Case {
    const char* what;
    int32_t health;
    uint8_t respawnguard;
    uint16_t id;  // named in the message
    int32_t health_after;
  };
  // A taken correction sets health to -1. A guard of 1 still blocks it and 0 does not; a player
  // already at 0 stays at 0, so it does not die a second time.
  const Case cases[] = {
      {"alive", 100, 0, 7, -1},
      {"within 150 frames of its respawn", 100, 150, 7, 100},
      {"the guard's last frame", 100, 1, 7, 100},
      {"already dead", 0, 0, 7, 0},
      {"another id", 100, 0, 8, 100},
  };
  for (const Case& c : cases) {
    // Each case needs a fresh player, as an earlier one may have died. The reference is fetched
    // again after the reset.
    vrl::ResetPlayers();
    vrl::Tplayer& p = *vrl::Player(AddLocalPlayer(7));
    p.health = c.health;
    p.respawnguard = c.respawnguard;
    ArriveMessage(Bytes{0x53, static_cast<uint8_t>(c.id), 0}, "10.0.0.5", 29991);
    EXPECT_EQ(p.health, c.health_after) << c.what;
  }
  // From anyone but the server: nothing.
  vrl::ResetPlayers();
  vrl::Tplayer& p = *vrl::Player(AddLocalPlayer(7));
  ArriveMessage(Bytes{0x53, 7, 0}, "10.0.0.6", 29991);
  EXPECT_EQ(p.health, 100);
}

}  // namespace
}  // namespace vrltest
