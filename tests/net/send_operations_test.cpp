// The send operations' destinations, the reliability switch, and the
// address checks and slot counts they share.
#include "game/net/send_operations.h"

#include <gtest/gtest.h>

#include "game/net/net_helpers.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;
using Destinations = std::vector<std::string>;  // "address:port reliable"

// Renders the outgoing queue in order as "address:port R" for reliable or "address:port P" for
// plain, so one comparison checks destination, order and reliability together. The message bytes
// are not part of the text.
Destinations Queued() {
  Destinations out;
  for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue())
    out.push_back(m.address + ":" + std::to_string(m.port) + (m.reliable ? " R" : " P"));
  return out;
}

class SendOperations : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::Net().Spectators.push_back(vrl::TSpectator{"watcher", "10.0.0.8", 8});
    AddRemotePlayer("10.0.0.2", 2);
    // A remote player at the loopback address: it counts as a remote human, yet no expected list
    // contains it.
    AddRemotePlayer("127.0.0.1", 3);
    vrl::Tplayer local;
    local.objname = "player";
    vrl::RegisterPlayer(local);  // this program's own player
    AddRemotePlayer("10.0.0.4", 4);
    // No player has this address, so a copy to the server can be told apart from a copy to a
    // player.
    vrl::Net().ServerAddress = "10.0.0.9";
    vrl::Net().ServerPort = 9;
  }
};

TEST_F(SendOperations, EachOperationQueuesOneCopyPerDestinationInOrder) {
  const Bytes m{0x2A};
  // Both references point at registered players, so no case may add or remove one.
  const vrl::Tplayer& remote = *vrl::Player(0);
  const vrl::Tplayer& own = *vrl::Player(2);
  const struct {
    const char* name;
    vrl::NetRole role;
    // A plain function pointer takes only lambdas without captures, which is why the message and
    // both players are passed in.
    void (*send)(const Bytes& m, const vrl::Tplayer& remote, const vrl::Tplayer& own);
    Destinations expected;
  } cases[] = {
      {"all, on a server",
       vrl::NetRole::kServer,
       [](const Bytes& m, const vrl::Tplayer&, const vrl::Tplayer&) { vrl::BNETSendData2All(m.data(), 1, true); },
       {"10.0.0.8:8 R", "10.0.0.2:2 R", "10.0.0.4:4 R"}},
      {"all but one player, same address another port",
       vrl::NetRole::kServer,
       [](const Bytes& m, const vrl::Tplayer&, const vrl::Tplayer&) {
         vrl::BNETSend_SV_Data2All_Except("10.0.0.2", 3, m.data(), 1, false);
       },
       {"10.0.0.8:8 P", "10.0.0.2:2 P", "10.0.0.4:4 P"}},
      {"all but one player",
       vrl::NetRole::kServer,
       [](const Bytes& m, const vrl::Tplayer&, const vrl::Tplayer&) {
         vrl::BNETSend_SV_Data2All_Except("10.0.0.2", 2, m.data(), 1, false);
       },
       {"10.0.0.8:8 P", "10.0.0.4:4 P"}},
      {"one address",
       vrl::NetRole::kServer,
       [](const Bytes& m, const vrl::Tplayer&, const vrl::Tplayer&) {
         vrl::BNETSendData2IP_("10.0.0.7", 7, m.data(), 1, true);
       },
       {"10.0.0.7:7 R"}},
      {"never to 127.0.0.1",
       vrl::NetRole::kServer,
       [](const Bytes& m, const vrl::Tplayer&, const vrl::Tplayer&) {
         // The list stays empty even though the address is given outright, so the loopback rule is
         // not limited to sends to all.
         vrl::BNETSendData2IP_("127.0.0.1", 7, m.data(), 1, true);
       },
       {}},
      {"a remote player",
       vrl::NetRole::kServer,
       [](const Bytes& m, const vrl::Tplayer& r, const vrl::Tplayer&) {
         vrl::BNETSendData2PlayerEx(r, m.data(), 1, true);
       },
       {"10.0.0.2:2 R"}},
      {"not this program's own player",
       vrl::NetRole::kServer,
       [](const Bytes& m, const vrl::Tplayer&, const vrl::Tplayer& o) {
         vrl::BNETSendData2PlayerEx(o, m.data(), 1, true);
       },
       {}},
      {"a player only from a server",
       vrl::NetRole::kClient,
       [](const Bytes& m, const vrl::Tplayer& r, const vrl::Tplayer&) {
         vrl::BNETSendData2PlayerEx(r, m.data(), 1, true);
       },
       {}},
      {"the server",
       vrl::NetRole::kClient,
       [](const Bytes& m, const vrl::Tplayer&, const vrl::Tplayer&) { vrl::BNETSendData2HOST(m.data(), 1, false); },
       {"10.0.0.9:9 P"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The queue outlives a case, so leftovers would show up in the next comparison.
    vrl::OutgoingQueue().clear();
    vrl::SetNetworkRole(c.role);
    c.send(m, remote, own);
    EXPECT_EQ(Queued(), c.expected);
  }
}

TEST_F(SendOperations, AClientSendingToAllIsWarnedAndReachesTheServer) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  const uint64_t before = vrl::ConsoleLinesPrinted();
  vrl::BNETSendData2All(Bytes{0x32}.data(), 1, true);
  // The number in the warning is the message's first byte in decimal: 0x32 is 50.
  EXPECT_EQ(PrintedSince(before), Lines{"^1ERROR: Client sending mass message: 50. REPORT PLEASE."});
  EXPECT_EQ(Queued(), (Destinations{"10.0.0.8:8 R", "10.0.0.2:2 R", "10.0.0.4:4 R", "10.0.0.9:9 R"}));
  // When one of the players is at the server's address, no extra copy.
  vrl::OutgoingQueue().clear();
  // The player there has port 4 while the server's port stays 9, so the address alone decides that
  // the extra copy is dropped: three entries instead of four.
  vrl::Net().ServerAddress = "10.0.0.4";
  vrl::BNETSendData2All(Bytes{0x32}.data(), 1, true);
  EXPECT_EQ(Queued().size(), 3u);
}

TEST_F(SendOperations, NetGuaranteedOffMakesEveryMessagePlain) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().net_guaranteed = 0;
  // The call asks for reliable delivery, but the setting wins and the entry is queued as P.
  vrl::BNETSendData2IP_("10.0.0.7", 7, Bytes{0x2A}.data(), 1, true);
  EXPECT_EQ(Queued(), Destinations{"10.0.0.7:7 P"});
}

TEST_F(SendOperations, AnAddressWithoutADotIsWarnedAboutAndUsed) {
  const uint64_t before = vrl::ConsoleLinesPrinted();
  vrl::BNETSendData2IP_("localhost", 7, Bytes{0x2A}.data(), 1, false);
  EXPECT_EQ(PrintedSince(before), Lines{"wrong data trying to be sended to: localhost"});
  // The warning does not stop the send; the text is queued as given.
  EXPECT_EQ(Queued(), Destinations{"localhost:7 P"});
}

// The two checks are not opposites. Text without any dot, such as "123456789" or the empty string,
// is invalid, while "1.2.3" has dots but the wrong form and is neither valid nor invalid.
TEST(AddressForm, ValidAndInvalidAddresses) {
  const struct {
    const char* text;
    bool valid;
    bool invalid;
  } cases[] = {
      {"1.2.3.4", true, false},   {"10.0.0.1 ", true, false}, {"1.2.3.", false, false},    {"1.2.3.4.5", false, false},
      {"1.2.3", false, false},    {"a.b.c.d", false, false},  {"10.0.0.1x", false, false}, {"192.168.1.1", true, false},
      {"123456789", false, true}, {".", false, false},        {"", false, true},           {"1.2.3:45", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(vrl::IsValidAddress(c.text), c.valid) << c.text;
    EXPECT_EQ(vrl::IsInvalidAddress(c.text), c.invalid) << c.text;
  }
}

TEST_F(SendOperations, SlotCountsByKind) {
  // Set up: remote 10.0.0.2, remote 127.0.0.1, this program's own, remote
  // 10.0.0.4; now two bots.
  AddRemotePlayer("0.0.0.0", 0, 0, 2);
  vrl::Tplayer bot;
  bot.objname = "player";
  bot.control = 2;
  vrl::RegisterPlayer(bot);
  EXPECT_EQ(vrl::RemoteHumanCount(), 3);
  EXPECT_EQ(vrl::BotCount(), 2);
  vrl::RemovePlayer(0);
  EXPECT_EQ(vrl::RemoteHumanCount(), 2);
}

}  // namespace
}  // namespace vrltest
