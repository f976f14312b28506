// A server's watch over its spectators: a spectator that joined gets its
// join answer and nothing sent to all until it acknowledges something sent
// to it; one that stops acknowledging is taken off the list in the time a
// silent player is kept, one that keeps acknowledging stays.
#include "game/net/spectator_watch.h"

#include <map>

#include "game/frame/match_clock.h"
#include "game/net/join_handlers.h"
#include "tests/net/sync_fixture.h"

namespace vrltest {
namespace {

constexpr uint16_t kPort = 29991;

class SpectatorWatch : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    vrl::RegisterJoinHandlers();
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::Frame().InMenu = 0;
    vrl::Vars().sv_allowspectators = 1;
    vrl::Vars().sv_maxspectators = 4;
    vrl::Vars().sync = 1;
    AddLocalPlayer(1);  // the host: its state goes to all every frame
  }

  void Join(const std::string& name, const std::string& address) {
    vrl::SpectatorJoinMsg m;
    m.name.Assign(name);
    Receive(Encode(m), address, kPort);
    Flush();
  }
  // One server frame: the watch and the player states, then the flush;
  // returns the lines printed meanwhile.
  std::vector<std::string> RunFrame() {
    vrl::Frame().FrameTime += 20;
    const uint64_t before = vrl::ConsoleLinesPrinted();
    vrl::SyncFrame();
    Flush();
    return PrintedSince(before);
  }
  // The datagrams sent to `address` since the list was last cleared.
  static std::vector<Bytes> SentTo(const std::string& address) {
    std::vector<Bytes> out;
    for (const Datagram& d : Sent())
      if (d.address == address && d.port == kPort) out.push_back(d.bytes);
    return out;
  }
  // The peer at `address` acknowledges every reliable datagram sent to it,
  // as every peer does.
  void AcknowledgeAll(const std::string& address) {
    for (const Bytes& d : SentTo(address))
      if (d[0] == vrl::kReliableBundle) Arrive(AckFor(d), address, kPort);
  }
  static bool Listed(const std::string& name) {
    for (const vrl::TSpectator& s : vrl::Net().Spectators)
      if (s.name == name) return true;
    return false;
  }
};

const Bytes kQuestion = {vrl::kReliableBundle, 0, 3};

TEST_F(SpectatorWatch, AJoinedSpectatorGetsOnlyItsAnswerUntilItAcknowledgesSomethingSentToIt) {
  const Bytes never_sent = Bundle(vrl::kReliableBundle, {{0x04, 1, 0, 0}});
  Bytes answered_copy;  // the answer's first datagram of the case
  struct Case {
    const char* what;
    std::string from;  // the acknowledgement's sender
    uint16_t port;
    const Bytes* acknowledged;  // nullptr: none
    bool receives;
  };
  // The question's bytes are known to all: acknowledging it in another's
  // name is easy, so it does not count for a new spectator.
  const Case cases[] = {
      {"no acknowledgement", "", 0, nullptr, false},
      {"one of a datagram never sent there", "10.0.0.30", kPort, &never_sent, false},
      {"one of the question alone", "10.0.0.30", kPort, &kQuestion, false},
      {"one from another port", "10.0.0.30", kPort + 1, &answered_copy, false},
      {"one from another address", "10.0.0.31", kPort, &answered_copy, false},
      {"one of its answer", "10.0.0.30", kPort, &answered_copy, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::Net().Spectators.clear();
    vrl::ClearReliableLists();
    Sent().clear();
    Join("eye", "10.0.0.30");
    const std::vector<Bytes> answer = SentTo("10.0.0.30");
    // The answer: acknowledged bundles only, the question among them.
    const Bytes* answered = nullptr;
    int questions = 0;
    for (const Bytes& d : answer) {
      EXPECT_EQ(d[0], vrl::kReliableBundle);
      if (d == kQuestion) ++questions;
      else answered = &d;
    }
    EXPECT_EQ(questions, 1);
    ASSERT_NE(answered, nullptr);
    answered_copy = *answered;
    if (c.acknowledged != nullptr) Arrive(AckFor(*c.acknowledged), c.from, c.port);
    // It asks for a player's description: only a spectator that receives
    // is answered.
    Receive(Encode(vrl::PlayerInfoRequestMsg{.player = 1}), "10.0.0.30", kPort);
    int infos = 0;
    for (const vrl::TOutgoingMessage& m : vrl::OutgoingQueue())
      infos += m.address == "10.0.0.30" && m.data[0] == vrl::MMP_PLAYERINFO;
    EXPECT_EQ(infos, c.receives ? 1 : 0);
    Sent().clear();
    for (int frame = 0; frame < 10; ++frame) RunFrame();
    int updates = 0;
    for (const SentMessage& m : SentMessages())
      updates += m.address == "10.0.0.30" && (m.bytes[0] == vrl::MMP_FULLUPDATE || m.bytes[0] == vrl::MMP_SHORTUPDATE);
    EXPECT_EQ(updates, c.receives ? 10 : 0);
  }
}

TEST_F(SpectatorWatch, ASpectatorThatStopsAcknowledgingIsTakenOffInTheTimeASilentPlayerIsKept) {
  struct Case {
    const char* name;
    std::string address;
    int acknowledges_until;  // frame; 0: never (a join in another's name)
  };
  const Case cases[] = {{"ghost", "10.0.0.30", 0}, {"killed", "10.0.0.31", 400}, {"stayer", "10.0.0.32", 100000}};
  for (const Case& c : cases) Join(c.name, c.address);
  std::map<std::string, int> removed_at, questions;
  constexpr int kFrames = 3 * vrl::kSilentDropFrames;
  for (int frame = 1; frame <= kFrames; ++frame) {
    Sent().clear();
    for (const std::string& line : RunFrame())
      for (const Case& c : cases)
        if (line == std::string("Spectator ") + c.name + " ^7^ndisconnected.") {
          EXPECT_EQ(removed_at.count(c.name), 0u) << c.name << " removed twice";
          removed_at[c.name] = frame;
        }
    for (const Case& c : cases) {
      for (const Bytes& d : SentTo(c.address)) questions[c.name] += d == kQuestion;
      if (frame < c.acknowledges_until) AcknowledgeAll(c.address);
    }
  }
  // Never heard: gone after the limit, asked once a second till then.
  EXPECT_EQ(removed_at["ghost"], vrl::kSilentDropFrames + 1);
  EXPECT_EQ(questions["ghost"], vrl::kSilentDropFrames / vrl::kSpectatorAskFrames);
  // Heard last at most a second before it stopped.
  EXPECT_GT(removed_at["killed"], 400 + vrl::kSilentDropFrames - vrl::kSpectatorAskFrames);
  EXPECT_LE(removed_at["killed"], 400 + vrl::kSilentDropFrames + 1);
  EXPECT_EQ(removed_at.count("stayer"), 0u);
  EXPECT_FALSE(Listed("ghost"));
  EXPECT_FALSE(Listed("killed"));
  EXPECT_TRUE(Listed("stayer"));
  // The stayer was asked about once a second while nothing else needed
  // acknowledging.
  EXPECT_GE(questions["stayer"], kFrames / vrl::kSpectatorAskFrames - 1);
}

}  // namespace
}  // namespace vrltest
