// The window of datagram keys: forgetting one peer's keys at once leaves
// the other peers' keys, frees that peer's share, and a key of that peer
// kept again afterwards lasts its own time, not the forgotten one's.
#include "game/net/key_window.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kAddress = 0x0A000001, kOther = 0x0A000002;

TEST(KeyWindow, ForgettingAPeerDropsOnlyItsKeysAndAKeyKeptAgainLastsItsOwnTime) {
  vrl::KeyWindow window(16, 2);
  const vrl::DatagramKey gone{0x1111, 9, kAddress, 29991}, other_port{0x2222, 9, kAddress, 29992},
      other_address{0x1111, 9, kOther, 29991};
  ASSERT_TRUE(window.Add(gone, 100));
  ASSERT_TRUE(window.Add(other_port, 100));
  ASSERT_TRUE(window.Add(other_address, 100));
  EXPECT_FALSE(window.HasRoomFor(kAddress));  // its share of two is taken
  EXPECT_TRUE(window.ShareTaken(kAddress));
  EXPECT_FALSE(window.ShareTaken(kOther));
  EXPECT_FALSE(window.Full());

  window.Forget(kAddress, 29991);
  EXPECT_FALSE(window.Contains(gone));
  EXPECT_TRUE(window.Contains(other_port));
  EXPECT_TRUE(window.Contains(other_address));
  EXPECT_TRUE(window.HasRoomFor(kAddress));

  // Kept again until 300: the forgotten entry's time (100) running out
  // takes it with the others of that time, not the new one.
  ASSERT_TRUE(window.Add(gone, 300));
  window.Expire(200);
  EXPECT_TRUE(window.Contains(gone));
  EXPECT_FALSE(window.Contains(other_port));
  EXPECT_FALSE(window.Contains(other_address));
  window.Expire(400);
  EXPECT_FALSE(window.Contains(gone));
  EXPECT_EQ(window.Size(), 0u);
  EXPECT_TRUE(window.HasRoomFor(kAddress));
}

}  // namespace
