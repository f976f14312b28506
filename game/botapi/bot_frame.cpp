#include "game/botapi/bot_frame.h"

#include "game/botapi/bot_host.h"
#include "game/botapi/bot_records.h"
#include "game/world/players/players.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

bool AnyBot() {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (const Tplayer* p = Player(slot); p != nullptr && p->control == 2) return true;
  return false;
}

// One buffer serves every slot of every frame: nothing is allocated per
// frame, and a bot's record keeps the angle the record before it held.
alignas(8) uint8_t g_record[kPlayerRecordSize];

}  // namespace

void SendPlayersToBotDll() {
  if (!AnyBot() && BotHost().BotDllAuthorized == 0) return;
  // A slot is read when its turn comes: the plug-in may add or remove
  // players, or end the game, from inside its call.
  for (int slot = 0; slot < kMaxPlayers && BotDllLoaded(); ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    FillPlayerRecord(*p, g_record);
    CallBotDll<void (*)(const TBotPlayerRecord*)>(kUpdatePlayer, reinterpret_cast<const TBotPlayerRecord*>(g_record));
  }
}

void BotFrame() {
  if (!BotDllLoaded() || (!BotDllActive() && BotHost().BotDllAuthorized == 0)) return;
  SendPlayersToBotDll();
  auto& s = BotDll();
  if (!s.Bot25Mode || s.Bot25Phase) {
    const uint8_t was = s.InMainLoop;
    s.InMainLoop = 1;
    CallBotDll<void (*)()>(kMainLoop);
    s.InMainLoop = was;
  }
  s.Bot25Phase ^= 1;
}

}  // namespace vrl
