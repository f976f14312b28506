// The probe's stand-in server: its command-line plan, and its join answer
// and player info read back by the game's own message layouts.
#include "net_probe_serve.h"

#include <gtest/gtest.h>

#include <string>

#include "game/protocol/protocol.h"

namespace {

using netkit::Bytes;
using netkit::ServePlan;

// Covers the plan text in both directions: a well-formed one fills every field checked here, and a
// malformed one is refused without switching serving on.
TEST(NetProbeServe, ReadsThePlanAndRefusesBadOnes) {
  ServePlan plan;
  ASSERT_TRUE(netkit::ParseServePlan("dm2:0a1b2c3d:4242:320:200", plan));
  EXPECT_TRUE(plan.on);
  EXPECT_EQ(plan.map, "dm2");
  EXPECT_EQ(plan.map_crc, 0x0a1b2c3du);
  EXPECT_EQ(plan.player, 4242);
  EXPECT_EQ(plan.x, 320);
  EXPECT_EQ(plan.y, 200);
  // The texts go wrong by field count, an empty map name, a checksum of seven digits or with a
  // non-hex one, player 0, numbers past 65535, signs, and a map name of 31 characters.
  for (const char* bad :
       {"", "dm2", "dm2:0a1b2c3d:4242:320", "dm2:0a1b2c3d:4242:320:200:1", ":0a1b2c3d:1:2:3", "dm2:a1b2c3d:1:2:3",
        "dm2:0a1b2c3g:1:2:3", "dm2:0a1b2c3d:0:2:3", "dm2:0a1b2c3d:65536:2:3", "dm2:0a1b2c3d:1:-2:3",
        "dm2:0a1b2c3d:1:2:65536", "dm2:0a1b2c3d:+1:2:3", "0123456789012345678901234567890:0a1b2c3d:1:2:3"}) {
    // A fresh plan for each text, so `on` can be true only if the refused parse set it.
    ServePlan untouched;
    EXPECT_FALSE(netkit::ParseServePlan(bad, untouched)) << bad;
    EXPECT_FALSE(untouched.on) << bad;
  }
}

TEST(NetProbeServe, ItsMessagesReadBackInTheGamesLayouts) {
  ServePlan plan;
  // 513 is 0x0201, so a swapped byte order would show as 258.
  ASSERT_TRUE(netkit::ParseServePlan("arena:fedcba98:513:640:96", plan));
  const Bytes answer = netkit::JoinAnswerMessage(plan);
  vrl::JoinAnswerMsg a;
  ASSERT_EQ(answer.size(), vrl::JoinAnswerMsg::kSize + 1);
  ASSERT_TRUE(vrl::DecodeMessage(answer.data(), answer.size(), a));
  EXPECT_EQ(a.gametype, 0);
  EXPECT_EQ(a.result, 0);
  EXPECT_EQ(a.map_crc, 0xfedcba98u);
  EXPECT_EQ(a.map.Str(), "arena");
  EXPECT_EQ(a.version.Str(), "075");

  // The name and model fields as the client's new player carries them.
  vrl::NewPlayerMsg joiner{.magic = 0xBEFA, .client_id = 0x7788};
  joiner.name.Assign("target");
  joiner.model.Assign("dovav+default");
  uint8_t sent[69];
  ASSERT_EQ(vrl::EncodeMessage(joiner, sent), sizeof sent);
  // Bytes 7 to 68 of the encoded message are the name and model fields as the client lays them
  // out. Port 50018 would turn negative in a signed 16-bit field.
  const Bytes info = netkit::OwnPlayerInfoMessage(plan, 0x7788, Bytes(sent + 7, sent + 69), {"127.0.83.12", 50018});
  vrl::PlayerInfoMsg p;
  ASSERT_EQ(info.size(), vrl::PlayerInfoMsg::kSize + 1);
  ASSERT_TRUE(vrl::DecodeMessage(info.data(), info.size(), p));
  EXPECT_EQ(p.team, 2);
  EXPECT_EQ(p.x, 640);
  EXPECT_EQ(p.y, 96);
  EXPECT_EQ(p.player, 513);
  EXPECT_EQ(p.token, 0x7788);
  EXPECT_EQ(p.name.Str(), "target");
  EXPECT_EQ(p.model.Str(), "dovav+default");
  EXPECT_EQ(p.address.Str(), "127.0.83.12");
  EXPECT_EQ(p.port, 50018);
}

}  // namespace
