// A server's proof that a peer receives, and its watch over spectators and
// players: acknowledged bundles to an address that has not proven it
// receives, and the questions, carry bytes drawn for that datagram alone;
// only the acknowledgement of such a datagram, from the address and port
// it went to, proves the peer, lets its join in and marks it heard. A
// spectator that stops proving is taken off the list in the time a silent
// player is kept. A peer gone or refused must prove again.
#include "game/net/spectator_watch.h"

#include <algorithm>
#include <functional>
#include <map>

#include "game/frame/match_clock.h"
#include "game/net/join_handlers.h"
#include "game/net/join_server.h"
#include "game/net/join_words.h"
#include "game/net/membership.h"
#include "game/net/receipt_proof.h"
#include "tests/net/sync_fixture.h"

namespace vrltest {
namespace {

constexpr uint16_t kPort = 29991;

class SpectatorWatch : public SyncTest {
 protected:
  void SetUp() override {
    SyncTest::SetUp();
    vrl::SetProofsRequired(true);
    vrl::RegisterJoinHandlers();
    vrl::SetNetworkRole(vrl::NetRole::kServer);
    vrl::Frame().InMenu = 0;
    vrl::Vars().sv_allowspectators = 1;
    vrl::Vars().sv_maxspectators = 4;
    vrl::Vars().sync = 1;
    AddLocalPlayer(1);  // the host: its state goes to all every frame
  }

  // A spectator's join from address:port, then the acknowledgement of the
  // question it was asked when `proves`.
  void Join(const std::string& name, const std::string& address, bool proves = true, uint16_t port = kPort) {
    vrl::SpectatorJoinMsg m;
    m.name.Assign(name);
    Receive(Encode(m), address, port);
    Flush();
    if (proves) AcknowledgeAll(address, port);
  }
  // A player's join (MMP_NEWPLAYER).
  static Bytes NewPlayer(const std::string& name, uint16_t token = 7) {
    vrl::NewPlayerMsg m{.magic = 0xBEFA, .client_id = token};
    m.name.Assign(name);
    m.model.Assign("dovav+default");
    return Encode(m);
  }
  // A player's join from address, acknowledging what it is sent; its slot
  // once it is in, else -1.
  int JoinPlayer(const std::string& name, const std::string& address) {
    Receive(NewPlayer(name), address, kPort);
    Flush();
    AcknowledgeAll(address);
    return vrl::SlotOfSender(address, kPort);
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
  static std::vector<Bytes> SentTo(const std::string& address, uint16_t port = kPort) {
    std::vector<Bytes> out;
    for (const Datagram& d : Sent())
      if (d.address == address && d.port == port) out.push_back(d.bytes);
    return out;
  }
  // The peer at `address` acknowledges every reliable datagram sent to it,
  // as every peer does.
  void AcknowledgeAll(const std::string& address, uint16_t port = kPort) {
    for (const Bytes& d : SentTo(address, port))
      if (d[0] == vrl::kReliableBundle) Arrive(AckFor(d), address, port);
  }
  static bool Listed(const std::string& name) {
    for (const vrl::TSpectator& s : vrl::Net().Spectators)
      if (s.name == name) return true;
    return false;
  }
  // A question: an acknowledged bundle of one message of kind 0 and four
  // bytes.
  static bool IsQuestion(const Bytes& d) {
    return d.size() == 9 && d[0] == vrl::kReliableBundle && d[1] == 1 && d[3] == 5 && d[4] == 0;
  }
};

TEST_F(SpectatorWatch, TwoRecipientsOfTheSameMessagesGetDatagramsOnlyEachOfThemKnows) {
  const Bytes request = Encode(vrl::JoinRequestMsg{.magic = 0xBEFA, .spectator = 1});
  Receive(request, "10.0.0.30", kPort);
  Receive(request, "10.0.0.31", kPort);
  Flush();
  const std::vector<Bytes> a = SentTo("10.0.0.30"), b = SentTo("10.0.0.31");
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  // The same answer in both, each with its own last entry: kind 0 and
  // four bytes drawn for it.
  ASSERT_EQ(a[0].size(), b[0].size());
  const size_t entry = a[0].size() - vrl::kProofEntryBytes;
  EXPECT_EQ(Bytes(a[0].begin(), a[0].begin() + entry), Bytes(b[0].begin(), b[0].begin() + entry));
  EXPECT_EQ(a[0][entry], 5);
  EXPECT_EQ(a[0][entry + 1], 0);
  EXPECT_NE(a[0], b[0]);
  // The acknowledgement of the other's answer, from another port or of
  // something never sent proves nothing; its own does.
  const Bytes never_sent = Bundle(vrl::kReliableBundle, {{0x04, 1, 0, 0}});
  const struct {
    const char* what;
    const Bytes* acknowledged;
    uint16_t port;
    bool proves;
  } cases[] = {
      {"the other recipient's answer", &b[0], kPort, false},
      {"its answer from another port", &a[0], kPort + 1, false},
      {"a datagram never sent there", &never_sent, kPort, false},
      {"its answer", &a[0], kPort, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Arrive(AckFor(*c.acknowledged), "10.0.0.30", c.port);
    EXPECT_EQ(vrl::Proven("10.0.0.30", kPort), c.proves);
  }
  EXPECT_FALSE(vrl::Proven("10.0.0.31", kPort));
  // Once proven, the address's bundles are the messages alone.
  Sent().clear();
  Receive(Encode(vrl::JoinRequestMsg{.magic = 0xBEFA, .spectator = 1}), "10.0.0.30", kPort);
  Flush();
  ASSERT_EQ(SentTo("10.0.0.30").size(), 1u);
  const Bytes again = SentTo("10.0.0.30")[0];
  EXPECT_EQ(again.size(), entry);
  EXPECT_EQ(again[1] + 1, a[0][1]);
  EXPECT_EQ(Bytes(again.begin() + 3, again.end()), Bytes(a[0].begin() + 3, a[0].begin() + entry));
}

TEST_F(SpectatorWatch, AJoinWaitsForTheProofAndIsDroppedWithoutIt) {
  struct Case {
    const char* what;
    std::string address;
    bool player;
    bool proves;
  };
  const Case cases[] = {
      {"a player that receives", "10.0.0.40", true, true},
      {"a player in another's name", "10.0.0.41", true, false},
      {"a spectator that receives", "10.0.0.42", false, true},
      {"a spectator in another's name", "10.0.0.43", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string& address = c.address;
    vrl::Net().Spectators.clear();
    Sent().clear();
    if (c.player) {
      Receive(NewPlayer("newcomer"), address, kPort);
    } else {
      vrl::SpectatorJoinMsg m;
      m.name.Assign("eye");
      Receive(Encode(m), address, kPort);
    }
    Flush();
    // Not in yet: the address is asked, and that is all it gets.
    EXPECT_EQ(vrl::SlotOfSender(address, kPort), -1);
    EXPECT_FALSE(Listed("eye"));
    const std::vector<Bytes> asked = SentTo(address);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(IsQuestion(asked[0]));
    if (c.proves) AcknowledgeAll(address);
    for (int frame = 0; frame < 200; ++frame) RunFrame();
    const bool in = c.player ? vrl::SlotOfSender(address, kPort) >= 0 : Listed("eye");
    EXPECT_EQ(in, c.proves);
    if (c.proves) continue;
    // Dropped: a proof that comes now lets nothing in.
    AcknowledgeAll(address);
    EXPECT_EQ(vrl::SlotOfSender(address, kPort), -1);
    EXPECT_FALSE(Listed("eye"));
    int sent = 0;
    for (const Bytes& d : SentTo(address)) sent += static_cast<int>(d.size());
    EXPECT_LE(sent, 9);
  }
}

// A spectator's program that comes back from the same address and port as
// a player (it was killed, or its leave was lost): the player's join ends
// the spectator there, and the player is in once the address proves again
// that it receives. A join there that never proves it lets nobody in,
// whatever the spectator had proven.
TEST_F(SpectatorWatch, APlayersJoinWhereASpectatorWatchedEndsTheSpectatorAndMustProveAgain) {
  for (const bool proves : {true, false}) {
    SCOPED_TRACE(proves ? "the spectator's program, which receives" : "in the spectator's name, never proven");
    const std::string address = proves ? "10.0.2.1" : "10.0.2.2";
    Join("eye", address);
    ASSERT_TRUE(Listed("eye"));
    ASSERT_TRUE(vrl::Proven(address, kPort));
    Sent().clear();
    const uint64_t before = vrl::ConsoleLinesPrinted();
    Receive(NewPlayer("back"), address, kPort);
    Flush();
    const std::vector<std::string> lines = PrintedSince(before);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Spectator eye ^7^ndisconnected."), lines.end());
    EXPECT_FALSE(Listed("eye"));
    EXPECT_FALSE(vrl::Proven(address, kPort));
    // The join waits for the proof: the address is asked.
    EXPECT_EQ(vrl::SlotOfSender(address, kPort), -1);
    const std::vector<Bytes> asked = SentTo(address);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(IsQuestion(asked.back()));
    if (proves) AcknowledgeAll(address);
    for (int frame = 0; frame < 200; ++frame) RunFrame();
    EXPECT_EQ(vrl::SlotOfSender(address, kPort) >= 0, proves);
    EXPECT_FALSE(Listed("eye"));
  }
}

// A player's program killed and started again on the same address and
// port, with the same name and model and a new token: the old player is
// dropped at once (its program's successor would keep it heard for ever),
// and the new one is in once the address proves again that it receives.
// A join that never proves it ends the old player, as a leave sent in its
// name would, and lets nobody in. On a full server the old player's slot
// is the new program's.
TEST_F(SpectatorWatch, APlayersProgramStartedAgainEndsTheOldPlayerAndMustProveAgain) {
  const struct {
    const char* name;
    const char* address;
    bool proves;
    uint8_t maxplayers;  // the host and the player fill 2
  } cases[] = {
      {"the program started again, which receives", "10.0.3.1", true, 4},
      {"in the player's name, never proven", "10.0.3.2", false, 4},
      {"the program started again on a full server", "10.0.3.3", true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string address = c.address;
    const bool proves = c.proves;
    vrl::Vars().sv_maxplayers = c.maxplayers;
    const int old_slot = JoinPlayer("back", address);
    ASSERT_GE(old_slot, 0);
    const uint16_t old_id = vrl::Player(old_slot)->dxid;
    vrl::Player(old_slot)->frags = 3;
    Sent().clear();
    const uint64_t before = vrl::ConsoleLinesPrinted();
    Receive(NewPlayer("back", 8), address, kPort);
    Flush();
    const std::vector<std::string> lines = PrintedSince(before);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "back ^7^ndropped by timeout."), lines.end());
    EXPECT_EQ(vrl::SlotOfPlayerId(old_id), -1);
    EXPECT_FALSE(vrl::Proven(address, kPort));
    EXPECT_EQ(vrl::SlotOfSender(address, kPort), -1);
    const std::vector<Bytes> asked = SentTo(address);
    ASSERT_FALSE(asked.empty());
    EXPECT_TRUE(IsQuestion(asked.back()));
    if (proves) AcknowledgeAll(address);
    for (int frame = 0; frame < 200; ++frame) RunFrame();
    const int slot = vrl::SlotOfSender(address, kPort);
    EXPECT_EQ(slot >= 0, proves);
    if (slot >= 0) {
      EXPECT_EQ(vrl::Player(slot)->frags, 3);
      vrl::RemovePlayer(slot);
    }
  }
}

TEST_F(SpectatorWatch, OnlyAProofMarksAPlayerHeard) {
  const int slot = AddRemote(11, "10.0.0.50", kPort);
  vrl::MarkProven("10.0.0.50", kPort);
  vrl::Tplayer& p = *vrl::Player(slot);
  p.silentframes = 600;
  // Its messages, which anyone can send in its name, do not count.
  Receive(Encode(vrl::PingMsg{.ping = 5, .player = 11}), "10.0.0.50", kPort);
  EXPECT_EQ(p.silentframes, 600);
  // It is asked after each second of silence; acknowledging the question
  // from elsewhere does nothing, from its own address and port it is
  // heard.
  p.silentframes = vrl::kSpectatorAskFrames;  // the frames' own count runs elsewhere
  Sent().clear();
  RunFrame();
  std::vector<Bytes> asked;
  for (const Bytes& d : SentTo("10.0.0.50"))
    if (IsQuestion(d)) asked.push_back(d);
  ASSERT_EQ(asked.size(), 1u);
  Arrive(AckFor(asked[0]), "10.0.0.51", kPort);
  Arrive(AckFor(asked[0]), "10.0.0.50", kPort + 1);
  EXPECT_EQ(p.silentframes, vrl::kSpectatorAskFrames);
  Arrive(AckFor(asked[0]), "10.0.0.50", kPort);
  EXPECT_EQ(p.silentframes, 0);
  EXPECT_EQ(p.heard, 1);
}

TEST_F(SpectatorWatch, ASpectatorThatStopsProvingIsTakenOffInTheTimeASilentPlayerIsKept) {
  struct Case {
    const char* name;
    std::string address;
    int acknowledges_until;  // frame
  };
  const Case cases[] = {{"killed", "10.0.0.31", 400}, {"stayer", "10.0.0.32", 100000}};
  for (const Case& c : cases) Join(c.name, c.address);
  ASSERT_TRUE(Listed("killed"));
  ASSERT_TRUE(Listed("stayer"));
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
      for (const Bytes& d : SentTo(c.address)) questions[c.name] += IsQuestion(d);
      if (frame < c.acknowledges_until) AcknowledgeAll(c.address);
    }
  }
  // Heard last at most a second before it stopped.
  EXPECT_GT(removed_at["killed"], 400 + vrl::kSilentDropFrames - vrl::kSpectatorAskFrames);
  EXPECT_LE(removed_at["killed"], 400 + vrl::kSilentDropFrames + 1);
  EXPECT_EQ(removed_at.count("stayer"), 0u);
  EXPECT_FALSE(Listed("killed"));
  EXPECT_TRUE(Listed("stayer"));
  // The stayer was asked about once a second: only its answers to the
  // questions count.
  EXPECT_GE(questions["stayer"], kFrames / vrl::kSpectatorAskFrames - 1);
}

TEST_F(SpectatorWatch, APeerGoneOrRefusedMustProveAgainThatItReceives) {
  vrl::RegisterJoinWords();
  vrl::Vars().sv_maxspectators = 32;
  vrl::Vars().sv_maxplayers = vrl::kMaxPlayers;
  const auto leave = [this](const std::string& address) {
    vrl::SpectatorLeaveMsg m;
    m.name.Assign("eye");
    Receive(Encode(m), address, kPort);
  };
  // A player in, with a question in flight (asked, not yet answered),
  // then `go` takes it out.
  const auto player_goes = [this](std::function<void(int slot, const std::string& address)> go) {
    return [this, go](const std::string& address) {
      const int slot = JoinPlayer("gone", address);
      ASSERT_GE(slot, 0);
      vrl::AskForProof(address, kPort);
      go(slot, address);
    };
  };
  // Each road by which a peer stops being a player or spectator here: it
  // joins proving that it receives, and goes or is refused.
  const struct {
    const char* what;
    std::function<void(const std::string& address)> join_and_go;
    bool may_return;
  } cases[] = {
      {"a player who leaves", player_goes([this](int slot, const std::string& address) {
         Receive(Encode(vrl::PlayerLeftMsg{.player = vrl::Player(slot)->dxid}), address, kPort);
       }),
       true},
      {"a player kicked", player_goes([this](int slot, auto&) { Run("kickplayer " + std::to_string(slot)); }), true},
      {"a player banned", player_goes([this](int slot, auto&) { Run("banplayer " + std::to_string(slot)); }), false},
      {"a player dropped by the time-out", player_goes([](int slot, auto&) { vrl::DropPlayerByTimeout(slot); }), true},
      {"a spectator who leaves",
       [&](const std::string& address) {
         Join("eye", address);
         vrl::AskForProof(address, kPort);
         leave(address);
       },
       true},
      {"a spectator that stops proving",
       [this](const std::string& address) {
         Join("eye", address);
         // Its neighbour on the next port goes on answering.
         for (int frame = 0; frame <= vrl::kSilentDropFrames && Listed("eye"); ++frame) {
           const size_t before = Sent().size();
           RunFrame();
           for (size_t i = before; i < Sent().size(); ++i)
             if (Sent()[i].port == kPort + 1 && Sent()[i].bytes[0] == vrl::kReliableBundle)
               Arrive(AckFor(Sent()[i].bytes), address, kPort + 1);
         }
         EXPECT_FALSE(Listed("eye"));
       },
       true},
      {"a spectator refused",
       [this](const std::string& address) {
         vrl::Vars().sv_allowspectators = 0;
         Join("eye", address);
         vrl::Vars().sv_allowspectators = 1;
       },
       true},
      {"a player finding no free slot",
       [&](const std::string& address) {
         vrl::Vars().sv_maxplayers = 1;  // the host's own player fills it
         EXPECT_EQ(JoinPlayer("gone", address), -1);
         vrl::Vars().sv_maxplayers = vrl::kMaxPlayers;
       },
       true},
      {"a join request refused",
       [&](const std::string& address) {
         vrl::Vars().sv_maxplayers = 1;
         Receive(Encode(vrl::JoinRequestMsg{.magic = 0xBEFA, .spectator = 0}), address, kPort);
         Flush();
         AcknowledgeAll(address);
         vrl::Vars().sv_maxplayers = vrl::kMaxPlayers;
       },
       true},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string address = "10.0.1." + std::to_string(++n);
    Join("neighbour", address, true, kPort + 1);
    ASSERT_TRUE(vrl::Proven(address, kPort + 1));
    c.join_and_go(address);
    Flush();
    EXPECT_FALSE(vrl::Proven(address, kPort));
    // Only that port forgets: the neighbour at the same address stays.
    EXPECT_TRUE(vrl::Proven(address, kPort + 1));
    // Acknowledgements of what went there before, late, prove nothing.
    AcknowledgeAll(address);
    EXPECT_FALSE(vrl::Proven(address, kPort));
    // A join in its name, never acknowledged, waits and is dropped: the
    // match's stream never goes there.
    const size_t before = Sent().size();
    Receive(NewPlayer("ghost"), address, kPort);
    Flush();
    for (int frame = 0; frame < 200; ++frame) RunFrame();
    EXPECT_EQ(vrl::SlotOfSender(address, kPort), -1);
    int stream = 0;
    for (size_t i = before; i < Sent().size(); ++i)
      stream += Sent()[i].address == address && Sent()[i].port == kPort && Sent()[i].bytes[0] == vrl::kPlainBundle;
    EXPECT_EQ(stream, 0);
    // The peer itself, acknowledging as every peer does, is in again at
    // once.
    if (c.may_return) {
      Join("back", address);
      EXPECT_TRUE(Listed("back"));
      leave(address);
    }
    if (const int ghost_slot = vrl::SlotOfSender(address, kPort); ghost_slot >= 0) vrl::RemovePlayer(ghost_slot);
    Sent().clear();
  }
}

}  // namespace
}  // namespace vrltest
