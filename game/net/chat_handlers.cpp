/*
 * Handles chat, player sounds, teleport flashes and the exclusive-mode warning as they arrive. For
 * the messages a server passes on, the sender is checked first, so a refused message neither
 * reaches the other machines nor has an effect here. RegisterChatHandlers ties the handlers to the
 * message dispatch.
 */
#include "game/net/chat_handlers.h"

#include <string>

#include "game/frame/frame_state.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"
#include "game/world/objects/combat.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/players/team_send.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// A server takes a client's chat and sounds only for the sender's own
// player: never for another one, never as the server itself (id 0).
bool SpeaksForItself(uint16_t dxid, const std::string& address, uint16_t port) {
  // Outside the server role every id passes, because a client hears of other players through its
  // server and cannot match them to the sender's address.
  if (NetworkRole() != NetRole::kServer || (dxid != 0 && SenderMayNamePlayer(dxid, address, port))) return true;
  TraceDrop(address, port, "names a player that is not the sender's");
  return false;
}

void OnSay(const SayMsg& msg, const Sender& from) {
  if (Frame().InMenu || !SpeaksForItself(msg.player, from.address, from.port)) return;
  if (NetworkRole() == NetRole::kServer) RelayToOthers(from.address, from.port, msg);
  ApplySay(msg.player, msg.text.View(), EventFrom::kServer);
}

void OnSayTeam(const SayTeamMsg& msg, const Sender& from) {
  if (Frame().InMenu || !SpeaksForItself(msg.player, from.address, from.port)) return;
  const int slot = SlotOfPlayerId(msg.player);
  // The id may belong to no current player, and the slot is used to reach the player record just
  // below.
  if (slot < 0) return;
  Tplayer& p = *Player(slot);
  // Passed on to the speaker's team mates only, plain.
  if (NetworkRole() == NetRole::kServer && p.team < 2) RelayToTeam(p.team, msg, p);
  // This test stands after the relay on purpose of order: a server must still pass the line to the
  // speaker's team mates when its own player is on the other team. From here on the line is only
  // shown, sounded and recorded on this machine.
  if (p.team != LocalPlayerTeam()) return;
  if (NetworkRole() != NetRole::kServer) MarkHeard(p);
  const std::string text = msg.text.Str();
  if (p.location.Empty()) ConsolePrint(p.name.Str() + "^7^n: ^5" + text);
  else ConsolePrint(p.name.Str() + "^7^n (" + p.location.Str() + "^7^n): ^5" + text);
  if (BotDllActive()) BotPort().ChatReceived(msg.player, text);
  PlaySoundAt(SND_TALK, 0, 0);
  RecordSay(msg.player, text);
}

void OnPlayerSound(const PlayerSoundMsg& msg, const Sender& from) {
  if (!SpeaksForItself(msg.player, from.address, from.port)) return;
  if (NetworkRole() == NetRole::kServer) RelayToOthers(from.address, from.port, msg);
  ApplyPlayerSound(msg);
}

// A flash point on the map, or at most a brick beside it (a player at the
// edge is moved from just outside).
bool OnMapOrBeside(int16_t x, int16_t y) {
  const auto& g = Grid();
  // A brick is 32 by 16 units, so a map of 20 by 30 bricks accepts x from -32 to 672 and y from
  // -16 to 496, both ends included.
  return x >= -32 && y >= -16 && x <= g.bricks_x * 32 + 32 && y <= g.bricks_y * 16 + 16;
}

void OnTeleport(const TeleportMsg& msg, const Sender& from) {
  // A server asks only that the sender holds a player slot; the flash is not tied to that player's
  // own position.
  if (NetworkRole() == NetRole::kServer && SlotOfSender(from.address, from.port) < 0) {
    TraceDrop(from.address, from.port, "teleport from no player");
    return;
  }
  // Both ends are checked before the relay, so one bad end drops the whole message and no single
  // flash is shown.
  if (!OnMapOrBeside(msg.x, msg.y) || !OnMapOrBeside(msg.to_x, msg.to_y)) {
    TraceDrop(from.address, from.port, "teleport outside the map");
    return;
  }
  if (NetworkRole() == NetRole::kServer) RelayToOthers(from.address, from.port, msg);
  SpawnFlash(msg.x, msg.y);
  SpawnFlash(msg.to_x, msg.to_y);
}

void OnBotExclusive(const BotExclusiveMsg&, const Sender&) {
  ConsolePrint("^1: Warning: Server's dll file is switched to EXLUSIVE mode.");
  ConsolePrint("^1: Server cheating now possible. Hope this is trusted server.");
}

}  // namespace

// Only the function is handed over, so its first parameter tells which message it serves. A new
// handler in this file needs its own line here to be called.
void RegisterChatHandlers() {
  RegisterMessageHandler(OnSay);
  RegisterMessageHandler(OnSayTeam);
  RegisterMessageHandler(OnPlayerSound);
  RegisterMessageHandler(OnTeleport);
  RegisterMessageHandler(OnBotExclusive);
}

}  // namespace vrl
