// The message table as the program fills it: every kind that can arrive (a
// row with a direction) has its handler once the composition root has run,
// unless it is listed here as taken and deliberately left without one.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "game/console/console_reset.h"
#include "game/frame/frame_reset.h"
#include "game/net/message_dispatch.h"
#include "game/protocol/protocol.h"
#include "game/sound/sound_reset.h"
#include "game/wiring/install_game.h"
#include "game/world/match/world_reset.h"

namespace vrl {
namespace {

// Kinds that can arrive and are deliberately handled by nobody, with why.
struct Unhandled {
  uint8_t kind;
  const char* why;
};
const std::vector<Unhandled> kDeliberatelyIgnored = {};

std::string KindName(const MessageRow& row) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "0x%02X", row.kind);
  return std::string(row.name) + " (" + hex + ")";
}

TEST(MessageTable, EveryKindThatCanArriveHasItsHandler) {
  ResetWorld();
  ResetSound();
  ResetFrame();
  ResetConsole();
  ClearMessageHandlers();
  InstallGame();
  std::set<uint8_t> ignored;
  for (const Unhandled& u : kDeliberatelyIgnored) ignored.insert(u.kind);
  for (const MessageRow& row : kMessageRows) {
    const bool can_arrive = row.direction != Direction::None;
    if (!can_arrive) {
      EXPECT_FALSE(HasMessageHandler(row.kind)) << "kind " << int(row.kind) << " has no row to arrive by";
      continue;
    }
    if (ignored.count(row.kind)) {
      EXPECT_FALSE(HasMessageHandler(row.kind)) << KindName(row) << " has a handler now: take it off the list";
      continue;
    }
    EXPECT_TRUE(HasMessageHandler(row.kind))
        << KindName(row) << " can arrive and no handler is registered for it, nor is it listed as ignored";
  }
  for (const Unhandled& u : kDeliberatelyIgnored) {
    const MessageRow* row = FindMessageRow(u.kind);
    EXPECT_TRUE(row != nullptr && row->direction != Direction::None)
        << "kind " << int(u.kind) << " is listed as ignored but cannot arrive";
  }
}

}  // namespace
}  // namespace vrl
