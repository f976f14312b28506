// The receive side: whole datagrams checked before anything is handed on,
// the dispatcher's acceptance order, and each kind's receive rule.
#include "game/net/receive_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include "game/world/map/map_grid.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;

// Hands raw datagrams to the receiver and compares the exact lines it prints, the messages that
// reach a handler and the datagrams it answers with. A datagram passes several stages: its bundle
// structure is checked as a whole, then for each message the sender filter, then the kind's own
// rule on role, address and fields, and only then a handler. The tests switch the filter with pr
// and the trace with ps, so that one stage can be judged without the others. This helper patches a
// float into a copy of a message.
Bytes WithFloat(Bytes m, size_t at, float v) {
  std::memcpy(m.data() + at, &v, 4);
  return m;
}

// A valid MMP_DAMAGE: weapon 1, cause 0, armour 0, victim 1, attacker 2,
// health 50, x and y finite.
Bytes Damage() {
  // One byte each for kind, weapon, cause and armour, two each for victim, attacker and health,
  // then x at 10 and y at 14, 18 bytes in all. The low byte comes first, so the high bytes can
  // stay 0.
  Bytes m(18, 0);
  m[0] = 0x08;
  m[1] = 1;
  m[4] = 1;
  m[6] = 2;
  m[8] = 50;
  return WithFloat(WithFloat(m, 10, 1.5f), 14, 2.5f);
}

class Receiving : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    // Registers the collecting handlers behind handled(), so a message missing there was stopped
    // before it reached a handler.
    HandleAllKinds();
    vrl::Net().ServerAddress = "10.0.0.5";
    vrl::Net().ServerPort = 29991;
  }
};

// One message, who receives it and where it comes from. The reason is null when handled is true
// and is not read then.
struct RuleCase {
  const char* name;
  vrl::NetRole role;
  Bytes message;
  std::string address;
  uint16_t port;
  bool handled;
  const char* reason;  // the trace's reason when dropped by the rules
};

TEST_F(Receiving, EachKindsRuleDecidesBeforeAnyHandler) {
  // Turns the trace on, since the cases compare the printed reasons.
  vrl::Net().ps = 1;
  // Columns run from 0 to 19 and rows from 0 to 29, so {19, 29} is the last cell inside while
  // column 20 and row 30 are just outside.
  vrl::Grid().bricks_x = 20;
  vrl::Grid().bricks_y = 30;
  Bytes short_damage = Damage();
  // One byte off the end cuts into y, leaving 17 of the 18 bytes.
  short_damage.pop_back();
  Bytes wrong_weapon = Damage();
  wrong_weapon[1] = 9;
  const RuleCase cases[] = {
      {"a server's message at a client from its server", vrl::NetRole::kClient, Damage(), "10.0.0.5", 29991, true,
       nullptr},
      {"a server's message from the server's address but another port", vrl::NetRole::kClient, Damage(), "10.0.0.5",
       29992, false, "a server's message from another address or port than the server's"},
      {"a server's message at a server", vrl::NetRole::kServer, Damage(), "10.0.0.5", 29991, false,
       "a server's message, not taken by a server or a local game"},
      {"a server's message in a local game", vrl::NetRole::kLocal, Damage(), "10.0.0.5", 29991, false,
       "a server's message, not taken by a server or a local game"},
      {"a client's message at a server", vrl::NetRole::kServer, {0x09, 1, 0}, "10.0.0.5", 29991, true, nullptr},
      {"a client's message at a client",
       vrl::NetRole::kClient,
       {0x09, 1, 0},
       "10.0.0.5",
       29991,
       false,
       "a client's message, only taken by a server"},
      {"either side's message at a client from another peer",
       vrl::NetRole::kClient,
       {0x1E, 0, 1, 0},
       "10.0.0.6",
       29991,
       false,
       "not from the server's address and port"},
      {"either side's message at a server", vrl::NetRole::kServer, {0x1E, 0, 1, 0}, "10.0.0.6", 7, true, nullptr},
      {"a short message", vrl::NetRole::kClient, short_damage, "10.0.0.5", 29991, false, "message too short"},
      {"a field out of range", vrl::NetRole::kClient, wrong_weapon, "10.0.0.5", 29991, false,
       "field weapon out of range"},
      {"a float that is not finite", vrl::NetRole::kClient,
       WithFloat(Damage(), 10, std::numeric_limits<float>::infinity()), "10.0.0.5", 29991, false,
       "field x not a finite value in range"},
      {"a NaN", vrl::NetRole::kClient, WithFloat(Damage(), 14, std::numeric_limits<float>::quiet_NaN()), "10.0.0.5",
       29991, false, "field y not a finite value in range"},
      {"a cell inside the map", vrl::NetRole::kClient, {0x05, 19, 29}, "10.0.0.5", 29991, true, nullptr},
      {"a column outside the map",
       vrl::NetRole::kClient,
       {0x05, 20, 3},
       "10.0.0.5",
       29991,
       false,
       "field column outside the map"},
      {"a row outside the map",
       vrl::NetRole::kClient,
       {0x05, 3, 30},
       "10.0.0.5",
       29991,
       false,
       "field row outside the map"},
      {"a join request without the magic",
       vrl::NetRole::kServer,
       {0x21, 0xFA, 0xBF, 0},
       "10.0.0.6",
       7,
       false,
       "field magic out of range"},
      {"a chat line whose text runs past the message",
       vrl::NetRole::kClient,
       {0x04, 0, 0, 5, 'a'},
       "10.0.0.5",
       29991,
       false,
       "malformed text"},
      {"a discovery message in any role", vrl::NetRole::kClient, {0x48}, "10.0.0.6", 7, true, nullptr},
      {"an ignored kind", vrl::NetRole::kServer, {0x54, 1, 2}, "10.0.0.6", 7, true, nullptr},
      {"a kind above 0x62", vrl::NetRole::kServer, {0x63}, "10.0.0.6", 7, false, "unknown kind"},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.name);
    handled().clear();
    vrl::SetNetworkRole(c.role);
    vrl::Net().pr = 0;
    const auto lines = Arrive(Bundle(0, {c.message}), c.address, c.port);
    const std::string from = c.address + ":" + std::to_string(c.port);
    // The arrival is traced before the rules run, so a dropped message has this line too. The kind
    // is printed in decimal: 0x08 ends in "-- 8".
    Lines expected{"RECV " + from + " -- " + std::to_string(c.message[0])};
    if (!c.handled) expected.push_back("^5 Data dropped (" + from + "): " + c.reason);
    // The whole list is compared, so an extra line fails the test as much as a missing one.
    EXPECT_EQ(lines, expected);
    ASSERT_EQ(handled().size(), c.handled ? 1u : 0u);
    if (c.handled) {
      EXPECT_EQ(handled()[0].bytes, c.message);
    }
  }
}

TEST_F(Receiving, TheAcceptanceOrderOfTheDispatcher) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  // The sender filter looks at addresses only: the player's port differs.
  AddRemotePlayer("10.0.0.2", 5001);
  vrl::Net().Spectators.push_back(vrl::TSpectator{"eye", "10.0.0.3", 5002});
  // A plain chat line, which the filter may stop, and a join request, which it must let through
  // because a newcomer has no slot yet.
  const Bytes say{0x04, 1, 0, 0}, join{0x21, 0xFA, 0xBE, 0};
  const struct {
    const char* name;
    // pr turns the sender filter on, ps the trace, and menu says that this host is in the menu.
    uint8_t pr, ps, menu;
    Bytes message;
    std::string address;
    bool handled;
    Lines lines;
  } cases[] = {
      {"this host's own address: silent", 1, 1, 0, say, "10.0.0.1", false, {}},
      {"127.0.0.1: traced, then dropped", 1, 1, 0, say, "127.0.0.1", false, {"RECV 127.0.0.1:5000 -- 4"}},
      {"a player's address", 1, 0, 0, say, "10.0.0.2", true, {}},
      {"a spectator's address", 1, 0, 0, say, "10.0.0.3", true, {}},
      {"the menu holds back a spectator's message", 1, 0, 1, say, "10.0.0.3", false, {}},
      {"no player's address",
       1,
       1,
       0,
       say,
       "10.0.0.9",
       false,
       {"RECV 10.0.0.9:5000 -- 4", "^5 Data Killed by PS (10.0.0.9)"}},
      {"no player's address, untraced", 1, 0, 0, say, "10.0.0.9", false, {}},
      {"a join request from anyone", 1, 0, 0, join, "10.0.0.9", true, {}},
      {"the menu holds back a player's message", 1, 0, 1, say, "10.0.0.2", false, {}},
      {"the menu lets a join request through", 1, 0, 1, join, "10.0.0.9", true, {}},
      {"pr off: anyone", 0, 0, 0, say, "10.0.0.9", true, {}},
      {"pr off: in the menu too", 0, 0, 1, say, "10.0.0.9", true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handled().clear();
    vrl::Net().pr = c.pr;
    vrl::Net().ps = c.ps;
    vrl::Frame().InMenu = c.menu;
    // Sent from port 5000 throughout, while the player is recorded at 5001 and the spectator at
    // 5002.
    EXPECT_EQ(Arrive(Bundle(0, {c.message}), c.address, 5000), c.lines);
    EXPECT_EQ(handled().size(), c.handled ? 1u : 0u);
  }
}

TEST_F(Receiving, AClientAlwaysAcceptsItsServerEvenWithoutASlot) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  // With the filter on, an address found in no player slot would be refused, so the client has to
  // know its server by ServerAddress.
  vrl::Net().pr = 1;
  // A dedicated server holds no player slot.
  Arrive(Bundle(0, {Damage()}), "10.0.0.5", 29991);
  EXPECT_EQ(handled().size(), 1u);
}

TEST_F(Receiving, AKindWithoutAHandlerIsDropped) {
  // Removes the collectors that SetUp registered, so that 0x48 is the one kind with a handler.
  vrl::ClearMessageHandlers();
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Net().pr = 0;
  vrl::RegisterMessageHandler(&Collect<vrl::LanPingMsg>);
  // The kind without a handler comes first: dropping it must not stop the message behind it.
  Arrive(Bundle(0, {{0x49}, {0x48}}), "10.0.0.9", 5000);
  ASSERT_EQ(handled().size(), 1u);
  EXPECT_EQ(handled()[0].bytes, Bytes{0x48});
}

TEST_F(Receiving, BundlesWithLyingCountsOrLengthsAreDroppedWhole) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Net().pr = 0;
  vrl::Net().ps = 1;
  // A bundle of the sort that would be acknowledged. Byte 1 is the count of entries, byte 2 the
  // size of the whole datagram and byte 3 the length of the first entry.
  const Bytes good = Bundle(1, {{0x48}, {0x49}});
  Bytes count_high = good, count_low = good, length_byte = good, entry_long = good, tail = good;
  count_high[1] = 3;
  count_low[1] = 1;
  length_byte[2] = 40;
  entry_long[3] = 2;
  tail.push_back(0);
  // The length byte is brought up to date with the added byte, so what is left to notice is the
  // byte after the last entry.
  tail[2] = static_cast<uint8_t>(tail.size());
  const struct {
    const char* name;
    Bytes datagram;
  } cases[] = {
      {"a count above the entries", count_high},
      {"a count below the entries", count_low},
      {"a length byte that is not the size", length_byte},
      {"an entry running past the end", entry_long},
      {"bytes after the last entry", tail},
      {"only a header's first two bytes", {1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    handled().clear();
    Sent().clear();
    const auto lines = Arrive(c.datagram, "10.0.0.9", 5000);
    EXPECT_EQ(lines, Lines{"^5 Data dropped (10.0.0.9:5000): bundle whose count or lengths do not match its size"});
    EXPECT_TRUE(handled().empty());
    EXPECT_TRUE(Sent().empty()) << "no acknowledgement";
    // Nothing may be noted as delivered or acknowledged either, or the sender would believe that
    // the messages had arrived.
    EXPECT_EQ(vrl::Reliable().Delivered.Size(), 0u);
  }
}

TEST_F(Receiving, AZeroLengthEntryIsReportedAndSkipped) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Net().pr = 0;
  // Unlike a wrong count or length, an empty entry does not spoil the bundle: the messages before
  // and after it are handled, in their order.
  const auto lines = Arrive(Bundle(0, {{0x48}, {}, {0x49}}), "10.0.0.9", 5000);
  EXPECT_EQ(lines, Lines{"^1NETUNIT ERROR: ZERO SIZED DATA!"});
  ASSERT_EQ(handled().size(), 2u);
  EXPECT_EQ(handled()[0].bytes, Bytes{0x48});
  EXPECT_EQ(handled()[1].bytes, Bytes{0x49});
}

TEST_F(Receiving, ProbesAreAnsweredAndOtherDatagramsIgnored) {
  // A probe is three bytes starting with 4. The answer raises the second byte by one and returns
  // the third unchanged, so {4, 0, 2} brings {4, 1, 2} and that brings {4, 2, 2}, which ends the
  // exchange. Any other second byte, a probe of two bytes and the other datagrams here get no
  // answer.
  const struct {
    Bytes datagram;
    std::vector<Bytes> answers;
  } cases[] = {
      {{4, 0, 2}, {{4, 1, 2}}},
      {{4, 1, 2}, {{4, 2, 2}}},
      {{4, 2, 2}, {}},
      {{4, 7, 2}, {}},
      {{4, 0}, {}},
      {{9, 0, 2}, {}},
      {{3}, {}},
      {{2, 1, 2, 3}, {}},
  };
  for (const auto& c : cases) {
    Sent().clear();
    Arrive(c.datagram, "10.0.0.9", 6000);
    std::vector<Bytes> answers;
    // Only the bytes are compared, not where each answer went.
    for (const Datagram& d : Sent()) answers.push_back(d.bytes);
    EXPECT_EQ(answers, c.answers);
    EXPECT_TRUE(handled().empty());
  }
}

TEST_F(Receiving, EveryKindHasARuleFromTheCatalogue) {
  // Server kinds go to clients, client kinds to servers.
  EXPECT_EQ(vrl::RuleOf(0x08).receiver, vrl::Receiver::ClientFromServer);
  EXPECT_EQ(vrl::RuleOf(0x22).receiver, vrl::Receiver::ClientFromServer);
  EXPECT_EQ(vrl::RuleOf(0x0B).receiver, vrl::Receiver::Server);
  EXPECT_EQ(vrl::RuleOf(0x1A).receiver, vrl::Receiver::Server);
  EXPECT_EQ(vrl::RuleOf(0x04).receiver, vrl::Receiver::EitherSide);
  EXPECT_EQ(vrl::RuleOf(0x55).receiver, vrl::Receiver::Anyone);
  int passing = 0;
  // An int counter, narrowed at each call, covers every kind up to and including the last.
  for (int kind = 0; kind <= vrl::kLastMessageKind; ++kind) {
    const vrl::ReceiveRule& r = vrl::RuleOf(static_cast<uint8_t>(kind));
    passing += r.passes_sender_filter ? 1 : 0;
    // Only the ignored kinds have no fields to check.
    EXPECT_EQ(r.receiver == vrl::Receiver::Nobody, !vrl::VisitMessageKind(static_cast<uint8_t>(kind), [](auto) {}))
        << kind;
    // The kind byte itself is always needed, so no rule may ask for less than one byte.
    EXPECT_GE(r.min_bytes, 1) << kind;
  }
  // Counts the kinds that anyone may send past the filter. Adding or removing such a kind has to
  // change this number too, so it cannot happen unnoticed.
  EXPECT_EQ(passing, 17);
}

}  // namespace
}  // namespace vrltest
