#include "game/botapi/bot_words.h"

#include "game/botapi/bot_host.h"
#include "game/botapi/bot_routines.h"
#include "game/console/console_exec.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

// A test player: a bot that counts as a network player at a local address.
void CmdDAdd(const ConsoleLine&) {
  uint8_t name[kShortStringBuffer], model[kShortStringBuffer];
  WriteShortString(name, "debug_");
  WriteShortString(model, "dovav+defaut");
  AddBot(ShortStringAt(name), ShortStringAt(model), 2);
}

void CmdBot25Mode(const ConsoleLine&) {
  auto& s = BotDll();
  s.Bot25Mode ^= 1;
  ConsolePrint(s.Bot25Mode ? "bot.dll 25fps mode" : "bot.dll 50fps mode");
}

}  // namespace

void RegisterBotWords() {
  RegisterConsoleCommand("d_add", CmdDAdd);
  RegisterConsoleCommand("bot25mode", CmdBot25Mode);
}

}  // namespace vrl
