// BD_BotSay: a bot says a chat line, shown where the local player may read
// it, recorded and sent to the clients.
#include "game/botapi/bot_routines.h"
#include "game/protocol/sounds.h"
#include "game/sound/sound.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/match_state.h"

namespace vrl {

void BD_BotSay(uint16_t dxid, PluginBytes text_in, uint8_t team) {
  std::string text;
  if (!ReadPluginText(text_in, text)) {
    BotFault("BD_BotSay", "a text shorter than its length byte");
    return;
  }
  if (NetworkRole() == NetRole::kClient) return;
  const int slot = FindBot(dxid);
  if (slot < 0) return;
  // A chat message holds a shorter text than a short string.
  if (text.size() > SayMsg::kMaxText) text.resize(SayMsg::kMaxText);
  if (!IsTeamGame() && team == 1) team = 0;
  const Tplayer& bot = *Player(slot);
  const std::string name = bot.name.Str();
  const uint8_t bot_team = bot.team;
  if (team == 0) {
    ConsolePrint(name + "^7^n: ^5" + text);
    SoundPlayAt(SND_TALK, 0, 0);
  } else if (LocalPlayerTeam() == bot_team || bot_team == 2) {
    const Tplayer* p = Player(FindBot(dxid));
    if (p == nullptr || p->location.Empty()) ConsolePrint(name + "^7^n: ^5" + text);
    else ConsolePrint(name + "^7^n (" + p->location.Str() + "^7^n): ^5" + text);
    SoundPlayAt(SND_TALK, 0, 0);
  }
  SayRecord rec;
  rec.player = dxid;
  rec.text.Assign(text);
  WriteDemoRecord(rec);
  if (NetworkRole() != NetRole::kServer) return;
  SayMsg msg;
  msg.player = dxid;
  msg.text.Assign(text);
  if (team == 0) SendToAll(msg);
  else SendToAll(SayTeamMsg{msg});
}

}  // namespace vrl
