// Every delivery word of the table gives each way a copy goes its
// acknowledged or plain choice, and the broadcasts that go out twice are
// the ones the table says.
#include "game/protocol/message_delivery.h"

#include <gtest/gtest.h>

#include <string>

namespace vrl {
namespace {

struct Legs {
  bool from_server, from_client, relay;
};

template <class M>
Legs LegsOf(const M& msg) {
  return {SentReliable(msg, SendLeg::kFromServer), SentReliable(msg, SendLeg::kFromClient),
          SentReliable(msg, SendLeg::kRelay)};
}

void ExpectLegs(const Legs& got, const Legs& want, const std::string& what) {
  EXPECT_EQ(got.from_server, want.from_server) << what << ": a server's own copy";
  EXPECT_EQ(got.from_client, want.from_client) << what << ": a client's own copy";
  EXPECT_EQ(got.relay, want.relay) << what << ": a relayed copy";
}

TEST(MessageDelivery, EachDeliveryWordGivesEachLegItsChoice) {
  ExpectLegs(LegsOf(DamageMsg{}), {false, false, false}, "plain");
  ExpectLegs(LegsOf(RenameMsg{}), {true, true, true}, "reliable");
  ExpectLegs(LegsOf(ItemTakenMsg{}), {true, true, true}, "reliable twice");
  ExpectLegs(LegsOf(SayMsg{}), {true, true, false}, "reliable, relayed plain");
  ExpectLegs(LegsOf(GauntletMsg{}), {true, true, false}, "reliable, relayed plain");
  ExpectLegs(LegsOf(CeaseFireMsg{}), {false, false, true}, "plain, relayed reliable");
  ExpectLegs(LegsOf(ShaftStartMsg{}), {true, false, true}, "reliable from a server, plain from a client");
  ExpectLegs(LegsOf(MatchStateMsg{.mode = kMatchStarts}), {true, true, true}, "the match start");
  ExpectLegs(LegsOf(MatchStateMsg{.mode = kMatchOver}), {true, true, true}, "the match end");
  for (uint8_t warning = 0; warning < 5; ++warning)
    ExpectLegs(LegsOf(TimeWarningMsg{.warning = warning}), {warning == 0, warning == 0, warning == 0},
               "time warning " + std::to_string(warning));
}

TEST(MessageDelivery, OnlyTheTableSTwiceSentKindsGoOutAgain) {
  EXPECT_TRUE(SentAgainLater(ItemTakenMsg{}));
  EXPECT_TRUE(SentAgainLater(WeaponTakenMsg{}));
  EXPECT_TRUE(SentAgainLater(MatchStateMsg{.mode = kMatchStarts}));
  EXPECT_FALSE(SentAgainLater(MatchStateMsg{.mode = kMatchOver}));
  EXPECT_FALSE(SentAgainLater(PowerupTakenMsg{}));
  EXPECT_FALSE(SentAgainLater(ItemRespawnMsg{}));
  EXPECT_FALSE(SentAgainLater(TimeWarningMsg{}));
}

// The kinds whose sender chooses, and the one never sent, take no choice
// from the table: a send of them without the site's choice does not
// compile.
TEST(MessageDelivery, SendersChooseOnlyWhereTheTableSaysSo) {
  static_assert(SenderChooses<ObjDestroyMsg> && SenderChooses<VoteMsg> && SenderChooses<CallVoteMsg>);
  static_assert(!RowChooses<ObjDestroyMsg> && !RowChooses<BulletImpactMsg> && !SenderChooses<BulletImpactMsg>);
  static_assert(RowChooses<DamageMsg> && !SenderChooses<DamageMsg>);
  int by_sender = 0;
  for (const MessageRow& row : kMessageRows) by_sender += row.delivery == Delivery::BySender;
  EXPECT_EQ(by_sender, 3);
}

}  // namespace
}  // namespace vrl
