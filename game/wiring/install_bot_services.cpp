// What the world, the frame and the console ask of the bot plug-in host:
// the bot port (game/world/ports/bot_port.h), and the host's console words.
#include "game/botapi/bot_events.h"
#include "game/botapi/bot_frame.h"
#include "game/botapi/bot_routines.h"
#include "game/botapi/bot_words.h"
#include "game/wiring/install_game.h"
#include "game/world/ports/bot_port.h"

namespace vrl {

void InstallBotServices() {
  auto& port = BotPort();
  port.NormalizeBotAngle = NormalizeBotAngle;
  port.ConsoleMessage = BotConsoleMessage;
  port.Command = BotCommand;
  port.ChatReceived = BotChatReceived;
  port.AddPlayer = BotAddPlayer;
  port.RemovePlayer = BotRemovePlayer;
  port.RemoveAllPlayers = BotRemoveAllPlayers;
  port.DamageReceived = BotDamageReceived;
  port.ItemTaken = BotItemTaken;
  port.DroppableWeaponTaken = BotDroppableWeaponTaken;
  port.BeginGame = BotBeginGame;
  port.ResetGame = BotResetGame;
  port.MapChanged = BotMapChanged;
  RegisterBotWords();
}

}  // namespace vrl
