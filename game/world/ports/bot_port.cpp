#include "game/world/ports/bot_port.h"

namespace vrl {

// The port lives for the whole run, so every entry is listed from the
// start, installed or not.
namespace {
BotPortTable bot_table;
}  // namespace

BotPortTable& BotPort() { return bot_table; }

}  // namespace vrl
