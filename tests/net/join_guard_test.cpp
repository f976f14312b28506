// The limits on join answers: an address that has not shown it receives
// gets one a minute, drawn from a reserve that a flood of such addresses
// can empty only for a while; an address that has shown it receives gets a
// few per window whatever the reserve holds, and its unproven answers are
// forgotten.
#include "game/net/join_guard.h"

#include <gtest/gtest.h>

#include <string>

#include "game/frame/frame_state.h"
#include "game/net/receipt_proof.h"

namespace {

std::string Numbered(int i) { return "10.9." + std::to_string(i / 250) + "." + std::to_string(i % 250 + 1); }

class JoinGuard : public ::testing::Test {
 protected:
  void SetUp() override {
    vrl::ClearJoinGuard();
    vrl::ClearProofs();
    vrl::Frame().FrameTime = 100000;
  }
  void TearDown() override {
    vrl::ClearJoinGuard();
    vrl::ClearProofs();
  }
};

TEST_F(JoinGuard, AnUnprovenAddressGetsOneAnswerAMinuteUntilItShowsItReceives) {
  EXPECT_TRUE(vrl::JoinAnswerAllowed("10.0.0.1", 1000));
  EXPECT_FALSE(vrl::JoinAnswerAllowed("10.0.0.1", 1000 + vrl::kUnprovenJoinWindowMs - 1));
  EXPECT_TRUE(vrl::JoinAnswerAllowed("10.0.0.1", 1000 + vrl::kUnprovenJoinWindowMs));
  // Shown to receive (from any port): a few per window, and the minute's
  // count is gone once the proof has lapsed too.
  EXPECT_TRUE(vrl::JoinAnswerAllowed("10.0.0.2", 1000));
  vrl::MarkProven("10.0.0.2", 4000);
  vrl::JoinGuardNoteProven("10.0.0.2");
  for (int i = 0; i < vrl::kJoinAnswersPerWindow; ++i) EXPECT_TRUE(vrl::JoinAnswerAllowed("10.0.0.2", 2000)) << i;
  EXPECT_FALSE(vrl::JoinAnswerAllowed("10.0.0.2", 2000));
  vrl::Frame().FrameTime += vrl::kProofLifetimeMs;
  EXPECT_TRUE(vrl::JoinAnswerAllowed("10.0.0.2", 3000));
}

TEST_F(JoinGuard, AFloodEmptiesTheReserveOnlyForAWhileAndNeverForProvenAddresses) {
  // A first wave of twice the reserve: each sender is answered once while
  // the reserve lasts.
  int answered = 0;
  for (int i = 0; i < 2 * vrl::kJoinAnswerBurst; ++i) answered += vrl::JoinAnswerAllowed(Numbered(i), 1000) ? 1 : 0;
  EXPECT_EQ(answered, vrl::kJoinAnswerBurst);
  // Those answered ask again and draw nothing; a second later the reserve
  // holds a second's worth, which newcomers find.
  for (int i = 0; i < vrl::kJoinAnswerBurst; ++i) EXPECT_FALSE(vrl::JoinAnswerAllowed(Numbered(i), 1500));
  answered = 0;
  for (int i = 0; i < 100; ++i) answered += vrl::JoinAnswerAllowed("10.8.0." + std::to_string(i + 1), 2000) ? 1 : 0;
  EXPECT_EQ(answered, vrl::kJoinAnswersPerSecond);
  // A proven address does not draw on the empty reserve.
  vrl::MarkProven("10.7.0.1", 29991);
  EXPECT_TRUE(vrl::JoinAnswerAllowed("10.7.0.1", 2000));
}

}  // namespace
