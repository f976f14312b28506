// The sending side of player-state synchronisation: the cadence, short and
// full updates, who sends what, and what each bundle carries.
#include <map>
#include <set>

#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "tests/net/sync_fixture.h"

namespace vrltest {
namespace {

// Runs the per-frame synchronisation for clients and servers and judges it by the messages that
// leave. SyncFrame counts frames up to the sync setting, then a client sends its own player to the
// server, while a server sends single updates or, with two or more clients, one bundle to each
// receiver. A full or short update is chosen by comparing y and dy with what was sent before. That
// memory and the frame count last between frames, so tests that start over call ResetPlayerSync as
// well as ResetPlayers.
class SyncSending : public SyncTest {
 protected:
  // One frame's synchronisation, then the queue is sent.
  void RunFrame() {
    vrl::SyncFrame();
    Flush();
  }
};

TEST_F(SyncSending, AClientSendsEverySyncFrames) {
  struct Case {
    uint8_t sync;
    std::vector<int> sending_frames;  // of frames 1..9
  };
  const Case cases[] = {{3, {3, 6, 9}}, {2, {2, 4, 6, 8}}, {1, {1, 2, 3, 4, 5, 6, 7, 8, 9}}};
  for (const Case& c : cases) {
    // Clears the frame count left by the case before; otherwise the first send of the next case
    // would come too early or too late.
    vrl::ResetPlayerSync();
    vrl::ResetPlayers();
    vrl::SetNetworkRole(vrl::NetRole::kClient);
    vrl::Net().ServerAddress = "10.0.0.5";
    vrl::Vars().sync = c.sync;
    AddLocalPlayer(7);
    std::vector<int> sent_in;
    for (int frame = 1; frame <= 9; ++frame) {
      Sent().clear();
      RunFrame();
      for (const SentMessage& m : SentMessages()) {
        EXPECT_EQ(m.address, "10.0.0.5");
        // The frame number is added once per update, so two updates in one frame would show as a
        // double entry.
        if (m.bytes[0] == vrl::MMP_FULLUPDATE || m.bytes[0] == vrl::MMP_SHORTUPDATE) sent_in.push_back(frame);
      }
    }
    // As an int, since a uint8_t would be printed as a character.
    EXPECT_EQ(sent_in, c.sending_frames) << "sync " << int{c.sync};
  }
}

TEST_F(SyncSending, ShortUpdatesWhileTheVerticalStateIsUnchanged) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::Net().ServerAddress = "10.0.0.5";
  vrl::Vars().sync = 1;
  vrl::Tplayer& p = *vrl::Player(AddLocalPlayer(7));
  struct Step {
    double y, dy;
    uint8_t kind;
  };
  // The first update is full because nothing was sent before it. After that a change of y (200 to
  // 201) or of dy alone (0 to 1) calls for a full one, and a repeat gives a short one. A short
  // update carries neither value, so the receiver keeps the last it heard.
  const Step steps[] = {{200, 0, vrl::MMP_FULLUPDATE}, {200, 0, vrl::MMP_SHORTUPDATE}, {201, 0, vrl::MMP_FULLUPDATE},
                        {201, 1, vrl::MMP_FULLUPDATE}, {201, 1, vrl::MMP_SHORTUPDATE}, {201, 1, vrl::MMP_SHORTUPDATE},
                        {150, -2, vrl::MMP_FULLUPDATE}};
  for (const Step& s : steps) {
    p.y = s.y;
    p.dy = s.dy;
    Sent().clear();
    RunFrame();
    const auto sent = SentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].bytes[0], s.kind) << "y " << s.y << " dy " << s.dy;
  }
}

TEST_F(SyncSending, NothingInALocalGameNorFromADeadPlayerAtRest) {
  vrl::Vars().sync = 1;
  vrl::Tplayer& p = *vrl::Player(AddLocalPlayer(7));
  AddRemote(8, "10.0.0.20", 29991);
  struct Case {
    const char* what;
    vrl::NetRole role;
    uint8_t dead;
    double dx, dy;
    bool sends;
  };
  // Only a dead player with both velocities at 0 is left out; a live one is sent even at rest. The
  // remote player added above gives the server somebody to send to.
  const Case cases[] = {
      {"a local game", vrl::NetRole::kLocal, 0, 1, 1, false},
      {"a live player at rest", vrl::NetRole::kServer, 0, 0, 0, true},
      {"a dead player at rest", vrl::NetRole::kServer, 1, 0, 0, false},
      {"a dead player still falling", vrl::NetRole::kServer, 1, 0, 2, true},
      {"a dead player sliding", vrl::NetRole::kServer, 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    vrl::SetNetworkRole(c.role);
    p.dead = c.dead;
    p.dx = c.dx;
    p.dy = c.dy;
    Sent().clear();
    RunFrame();
    EXPECT_EQ(!SentMessages().empty(), c.sends) << c.what;
  }
}

TEST_F(SyncSending, AnInterruptedClientSendsNothing) {
  vrl::SetNetworkRole(vrl::NetRole::kClient);
  vrl::Net().ServerAddress = "10.0.0.5";
  vrl::Vars().sync = 1;
  vrl::Tplayer& p = *vrl::Player(AddLocalPlayer(7));
  // The limit itself counts as interrupted: 500 stops the sending and 499 lets it go on. The flag
  // is worked out anew in each frame, so it clears without further help.
  p.ping = 500;
  RunFrame();
  EXPECT_TRUE(SentMessages().empty());
  EXPECT_EQ(vrl::ControlFrame().ConnectionInterrupted, 1);
  p.ping = 499;
  RunFrame();
  EXPECT_EQ(SentMessages().size(), 1u);
  EXPECT_EQ(vrl::ControlFrame().ConnectionInterrupted, 0);
}

TEST_F(SyncSending, AServerWithOneClientSendsItsPlayersToAllAndWithTwoSendsBundles) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().sync = 1;
  vrl::Net().Spectators.push_back(vrl::TSpectator{"watcher", "10.0.0.30", 29991});
  AddLocalPlayer(1);
  AddRemote(2, "10.0.0.20", 29991);
  // The spectator is not in this count, though it does get the update below.
  EXPECT_EQ(vrl::CountSyncTargets(), 1);
  RunFrame();
  std::set<std::string> reached;
  for (const SentMessage& m : SentMessages()) {
    EXPECT_EQ(m.bytes[0], vrl::MMP_FULLUPDATE);
    // The low byte of the id. The client's own player 2 is not sent back to it.
    EXPECT_EQ(m.bytes[1], 1) << "the host's own player";
    reached.insert(m.address);
  }
  EXPECT_EQ(reached, (std::set<std::string>{"10.0.0.20", "10.0.0.30"}));

  AddRemote(3, "10.0.0.21", 29991);
  // Not the number of clients: with two clients, the host's player and a spectator it is 4. Any
  // value above 1 goes with bundles here.
  EXPECT_EQ(vrl::CountSyncTargets(), 4);
  Sent().clear();
  RunFrame();
  const auto sent = SentMessages();
  // Without this the loop below would pass when nothing at all was sent.
  ASSERT_FALSE(sent.empty());
  for (const SentMessage& m : sent) EXPECT_EQ(m.bytes[0], vrl::MMP_UPDATEBUNDLE);
}

// The entries of a bundle message: id and whether it is a full update.
std::vector<std::pair<uint16_t, bool>> Entries(const Bytes& bundle) {
  vrl::UpdateBundleMsg m;
  size_t used = 0;
  EXPECT_TRUE(vrl::DecodeMessage(bundle.data(), bundle.size(), m, &used));
  EXPECT_EQ(used, bundle.size());
  // The count written in the message must agree with the number of entries read from it.
  EXPECT_EQ(m.count, m.used);
  std::vector<std::pair<uint16_t, bool>> entries;
  for (size_t i = 0; i < m.used; ++i) {
    const vrl::UpdateEntry& e = m.entries[i];
    // An entry has room for both kinds of update, and full tells which of the two was filled.
    entries.emplace_back(e.full ? e.full_update.player : e.short_update.player, e.full);
  }
  return entries;
}

std::vector<uint16_t> EntryIds(const Bytes& bundle) {
  std::vector<uint16_t> ids;
  for (const auto& [id, full] : Entries(bundle)) ids.push_back(id);
  return ids;
}

TEST_F(SyncSending, EachClientGetsEveryOtherPlayerOnceAndTheSpectatorsEveryPlayer) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Net().Spectators.push_back(vrl::TSpectator{"watcher", "10.0.0.30", 29991});
  AddLocalPlayer(1);
  AddRemote(2, "10.0.0.20", 29991);
  AddRemote(3, "10.0.0.21", 29991);
  AddRemote(4, "10.0.0.22", 29991);
  // Called directly, so neither the sync setting nor the frame count matters here.
  vrl::SendUpdateBundles();
  Flush();
  std::map<std::string, std::vector<uint16_t>> ids;
  for (const SentMessage& m : SentOfKind(vrl::MMP_UPDATEBUNDLE)) {
    // emplace refuses an address that is already there, which is how a second bundle to one
    // receiver is noticed.
    EXPECT_TRUE(ids.emplace(m.address, EntryIds(m.bytes)).second) << "a second bundle to " << m.address;
  }
  const std::map<std::string, std::vector<uint16_t>> expected = {
      {"10.0.0.20", {1, 3, 4}}, {"10.0.0.21", {1, 2, 4}}, {"10.0.0.22", {1, 2, 3}}, {"10.0.0.30", {1, 2, 3, 4}}};
  EXPECT_EQ(ids, expected);
}

// A player whose vertical state changed is sent full to every client and
// spectator, not only to the first bundle built in the frame.
TEST_F(SyncSending, AChangedVerticalStateReachesEveryReceiverInFull) {
  vrl::SetNetworkRole(vrl::NetRole::kServer);
  vrl::Vars().sync = 1;
  vrl::Net().Spectators.push_back(vrl::TSpectator{"watcher", "10.0.0.30", 29991});
  AddLocalPlayer(1);
  for (uint16_t id = 2; id <= 8; ++id) AddRemote(id, "10.0.0." + std::to_string(18 + id), 29991);
  struct Step {
    std::set<uint16_t> moved;  // ids whose y changes this frame
  };
  // The memory of what was sent may be renewed only after the last bundle of a frame is built. If
  // the first bundle renewed it, the later ones would find y unchanged and carry a short entry.
  // Ids 1 and 8 move alone to try both ends of the slots.
  const Step frames[] = {{{1, 2, 3, 4, 5, 6, 7, 8}}, {{}}, {{1}}, {{8}}, {{2, 5}}, {{}}};
  for (size_t f = 0; f < std::size(frames); ++f) {
    for (int slot = 0; slot < vrl::kMaxPlayers; ++slot)
      if (vrl::Tplayer* p = vrl::Player(slot); p != nullptr && frames[f].moved.count(p->dxid)) p->y += 1;
    Sent().clear();
    RunFrame();
    const auto bundles = SentOfKind(vrl::MMP_UPDATEBUNDLE);
    // Seven clients and one spectator; the host sends none to itself.
    EXPECT_EQ(bundles.size(), 8u) << "frame " << f;
    for (const SentMessage& m : bundles)
      for (const auto& [id, full] : Entries(m.bytes))
        // The first frame sends everyone full: nothing was sent before.
        EXPECT_EQ(full, f == 0 || frames[f].moved.count(id) != 0)
            << "frame " << f << " to " << m.address << " id " << id;
  }
}

TEST_F(SyncSending, FromFiveToEightPlayersEveryBundleFitsAndNamesEveryOtherPlayer) {
  for (int players = 5; players <= 8; ++players)
    for (bool moving : {true, false}) {
      vrl::ResetPlayerSync();
      vrl::ResetPlayers();
      // Assigned rather than added to, so the watcher is not listed again on each pass.
      vrl::Net().Spectators = {vrl::TSpectator{"watcher", "10.0.0.30", 29991}};
      vrl::SetNetworkRole(vrl::NetRole::kServer);
      vrl::Vars().sync = 1;
      AddLocalPlayer(1);
      for (int i = 1; i < players; ++i)
        AddRemote(static_cast<uint16_t>(i + 1), "10.0.0." + std::to_string(20 + i), 29991);
      for (int frame = 0; frame < 5; ++frame) {
        // Moving players send full updates every frame: the largest bundles.
        for (int s = 0; s < players; ++s)
          if (moving) vrl::Player(s)->y += 1;
        Sent().clear();
        // Marks where this frame's console lines begin, so that a warning can be laid to the right
        // player count.
        const uint64_t before = vrl::ConsoleLinesPrinted();
        vrl::SyncFrame();
        Flush();
        for (const std::string& line : PrintedSince(before))
          EXPECT_EQ(line.find("WARNING"), std::string::npos) << players << " players: " << line;
        int spectator_bundles = 0;
        for (const SentMessage& m : SentOfKind(vrl::MMP_UPDATEBUNDLE)) {
          EXPECT_LE(m.bytes.size(), vrl::kMaxMessageBytes);
          const std::vector<uint16_t> ids = EntryIds(m.bytes);
          // A set drops repeats, so a smaller size than the list's means that a player was named
          // twice.
          std::set<uint16_t> named(ids.begin(), ids.end());
          EXPECT_EQ(named.size(), ids.size()) << "a player named twice";
          if (m.address == "10.0.0.30") {
            ++spectator_bundles;
            EXPECT_EQ(named.size(), static_cast<size_t>(players)) << players << " players, the spectator";
            continue;
          }
          const int slot = std::stoi(m.address.substr(7)) - 20;
          EXPECT_EQ(named.count(static_cast<uint16_t>(slot + 1)), 0u) << "the client's own player";
          EXPECT_EQ(named.size(), static_cast<size_t>(players - 1)) << players << " players, client " << slot;
        }
        EXPECT_EQ(spectator_bundles, 1) << players << " players";
      }
    }
}

}  // namespace
}  // namespace vrltest
