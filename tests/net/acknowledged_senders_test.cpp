// Whose reliable bundles a program acknowledges: a client only its server,
// joined or being joined; a server its players, its spectators, and a
// stranger only for a bundle that asks to join; a game in its menu nobody.
// A bundle not acknowledged is not delivered either, and the drop is
// traced.
#include <gtest/gtest.h>

#include "game/world/state/match_state.h"
#include "tests/net/net_fixture.h"

namespace vrltest {
namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kQuestion = {0x00, 1, 2, 3, 4};  // a proof entry: kind 0, four bytes
const Bytes kJoinRequest = {0x21, 0xFA, 0xBE, 0};
const Bytes kSay = {0x04, 1, 0, 0};
const Bytes kRcon = {0x5C, 0, 1, 'x'};

// The join messages are built with the protocol's own structs and encoder, while the constants
// above are spelled out byte by byte. The two kinds of join differ in that only the player's sets
// the magic number here.
Bytes NewPlayer() {
  vrl::NewPlayerMsg m{.magic = vrl::kNetMagic};
  m.name.Assign("ghost");
  m.model.Assign("dovav+default");
  return Encode(m);
}
Bytes SpectatorJoin() {
  vrl::SpectatorJoinMsg m;
  m.name.Assign("eye");
  return Encode(m);
}

// kMenu and kLocalGame share the local network role and differ only in InMenu. kClientJoining is
// the client role with the menu still up and a connect pending.
enum class Standing { kMenu, kLocalGame, kClientJoined, kClientJoining, kServer };

// One flag covers two results: an acknowledged bundle must also be delivered, and a refused one
// must be neither, so no case can ask for one without the other.
struct Case {
  const char* what;
  Standing standing;
  const char* address;
  uint16_t port;
  std::vector<Bytes> messages;
  bool acknowledged;
};

class AcknowledgedSenders : public NetTest {
 protected:
  void SetUp() override {
    NetTest::SetUp();
    vrl::Net().ps = 1;  // every message reaching the dispatcher is traced
  }
  // The program in the role of `s`: a client's server is 10.0.0.9:29991;
  // a joining client named port 30000 in its connect; a server has a
  // remote player at 10.0.0.5:4000 and a spectator at 10.0.0.6:4001.
  static void Prepare(Standing s) {
    // The cases share the program's global state, so each field is set afresh; otherwise the
    // spectator of one server case would still be there in the next. Players are not removed here:
    // the caller resets them before calling this.
    auto& net = vrl::Net();
    net.Spectators.clear();
    net.ConnectPending = 0;
    net.ServerAddress = "10.0.0.9";
    net.ServerPort = 29991;
    // Port 30000 stays set in each standing. That is what lets the joined client's "another port"
    // case show that the port named in the connect counts only while the connect is pending.
    net.ConnectPort = 30000;
    // A joining client sits in the menu too, yet its server has to be answered. Being in the menu
    // is therefore no reason by itself to refuse a bundle.
    vrl::Frame().InMenu = s == Standing::kMenu || s == Standing::kClientJoining;
    switch (s) {
      case Standing::kMenu:
      case Standing::kLocalGame:
        vrl::SetNetworkRole(vrl::NetRole::kLocal);
        break;
      case Standing::kClientJoining:
        net.ConnectPending = 1;
        [[fallthrough]];
      case Standing::kClientJoined:
        vrl::SetNetworkRole(vrl::NetRole::kClient);
        break;
      case Standing::kServer:
        vrl::SetNetworkRole(vrl::NetRole::kServer);
        AddRemotePlayer("10.0.0.5", 4000);
        net.Spectators.push_back(vrl::TSpectator{"eye", "10.0.0.6", 4001});
        break;
    }
  }
};

TEST_F(AcknowledgedSenders, OnlyPeersOfTheSessionAndJoinsAreAcknowledgedAndDelivered) {
  // Neighbouring cases mostly change one thing at a time, the address, the port or the message, so
  // a failure points at the test that went wrong. The bundle of kSay and kJoinRequest shows that a
  // stranger's join is found behind another entry, and that the whole bundle is then delivered,
  // both messages.
  const Case cases[] = {
      {"menu: a server's question", Standing::kMenu, "10.0.0.9", 29991, {kQuestion}, false},
      {"menu: a join", Standing::kMenu, "10.0.0.2", 5000, {kJoinRequest}, false},
      {"local game: a server's question", Standing::kLocalGame, "10.0.0.9", 29991, {kQuestion}, false},
      {"client: its server", Standing::kClientJoined, "10.0.0.9", 29991, {kQuestion}, true},
      {"client: its server's address, another port", Standing::kClientJoined, "10.0.0.9", 30000, {kQuestion}, false},
      {"client: another server", Standing::kClientJoined, "10.0.0.8", 29991, {kQuestion}, false},
      {"client: another player of the match", Standing::kClientJoined, "10.0.0.5", 4000, {kSay}, false},
      {"joining: the port the connect named", Standing::kClientJoining, "10.0.0.9", 30000, {kQuestion}, true},
      {"joining: the server's port", Standing::kClientJoining, "10.0.0.9", 29991, {kQuestion}, true},
      {"joining: a third port", Standing::kClientJoining, "10.0.0.9", 30001, {kQuestion}, false},
      {"joining: another address", Standing::kClientJoining, "10.0.0.8", 30000, {kQuestion}, false},
      {"server: its player", Standing::kServer, "10.0.0.5", 4000, {kSay}, true},
      {"server: its spectator", Standing::kServer, "10.0.0.6", 4001, {kQuestion}, true},
      {"server: the player's address, another port", Standing::kServer, "10.0.0.5", 4002, {kSay}, false},
      {"server: a stranger's join request", Standing::kServer, "10.0.0.2", 5000, {kJoinRequest}, true},
      {"server: a stranger's player join", Standing::kServer, "10.0.0.2", 5000, {NewPlayer()}, true},
      {"server: a stranger's spectator join", Standing::kServer, "10.0.0.2", 5000, {SpectatorJoin()}, true},
      {"server: a join after another message", Standing::kServer, "10.0.0.2", 5000, {kSay, kJoinRequest}, true},
      {"server: a stranger's question", Standing::kServer, "10.0.0.2", 5000, {kQuestion}, false},
      {"server: a stranger's chat", Standing::kServer, "10.0.0.2", 5000, {kSay}, false},
      {"server: a stranger's remote console", Standing::kServer, "10.0.0.2", 5000, {kRcon}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::ClearReliableLists();
    vrl::ResetPlayers();
    Prepare(c.standing);
    Sent().clear();
    const Bytes bundle = Bundle(1, c.messages);
    const auto lines = Arrive(bundle, c.address, c.port);
    const std::string from = std::string(c.address) + ":" + std::to_string(c.port);
    size_t delivered = 0;
    // rfind with position 0 matches only at the start of the line, so this adds 1 for each trace
    // line that begins with this sender and 0 for others.
    for (const std::string& l : lines) delivered += l.rfind("RECV " + from + " -- ", 0) == 0;
    if (c.acknowledged) {
      // An ASSERT, since the lines below index the first datagram.
      ASSERT_EQ(Sent().size(), 1u);
      EXPECT_EQ(Sent()[0].bytes, AckFor(bundle));
      EXPECT_EQ(Sent()[0].address, c.address);
      // The answer goes to the port the bundle came from: a joining client answers 30000 when the
      // server wrote from there, though ServerPort is 29991.
      EXPECT_EQ(Sent()[0].port, c.port);
      EXPECT_EQ(delivered, c.messages.size());
    } else {
      EXPECT_TRUE(Sent().empty());
      EXPECT_EQ(delivered, 0u);
      // The whole list of lines is compared, so the drop is traced exactly once and nothing else
      // is printed.
      EXPECT_EQ(lines, std::vector<std::string>{"^5 Data dropped (" + from +
                                                "): reliable datagram from no peer of this session"});
    }
  }
}

}  // namespace
}  // namespace vrltest
