/*
 * Registers the console words for connecting, showing server state and removing players, and
 * carries them out. The kick and ban words share KickTarget, which checks the caller's role and
 * the player number and prints the reason for a refusal itself, so a null result needs no further
 * message. Both then end in Kick, which tells the clients and frees the slot.
 */
#include "game/net/join_words.h"

#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/console/console_vars.h"
#include "game/console/end_game.h"
#include "game/frame/frame_state.h"
#include "game/frame/main_window.h"
#include "game/net/connect.h"
#include "game/net/membership.h"
#include "game/net/net_helpers.h"
#include "game/net/net_state.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

void CmdConnect(const ConsoleLine& line) {
  if (Net().ConnectPending) return;
  if (line.word1.empty()) {
    ConsolePrint("connect <ipaddress_or_hostname>");
    return;
  }
  ConnectCommand(line.word1);
}

void CmdReconnect(const ConsoleLine&) {
  const auto& net = Net();
  // A pending connection blocks the word only in the menu; during a match the command goes on,
  // ends that match and connects again.
  if (net.ConnectPending && Frame().InMenu) return;
  // A copy, since net refers to shared state and EndGameQuietly runs before the address is used.
  const std::string address = net.LastServerAddress;
  if (!IsValidAddress(address)) {
    ConsolePrint("invalid ip address stored in reconnect command, you cant connect.");
    return;
  }
  if (!Frame().InMenu) EndGameQuietly();
  ConnectCommand(address);
}

void CmdSvInfo(const ConsoleLine&) {
  ConsolePrint("---svinfo------ m " + std::to_string(RoleByte(NetworkRole())));
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    std::string line = std::to_string(slot) + "|Player \"" + p->name.Str() + "^n^7\" DXID#" + std::to_string(p->dxid) +
                       " IP:" + p->ip.Str();
    line += p->remote ? " (networked). " + p->model.Str() : std::string(" (local)");
    ConsolePrint(line);
  }
}

void CmdServerAddress(const ConsoleLine&) { ConsolePrint(Net().ServerAddress + ":" + std::to_string(Net().GamePort)); }

// The player a kick or ban word names, or null after the refusal's line.
Tplayer* KickTarget(const ConsoleLine& line, const char* local_refusal) {
  if (Frame().InMenu) {
    ConsolePrint("Use this command in the match.");
    return nullptr;
  }
  if (NetworkRole() == NetRole::kLocal) {
    ConsolePrint("This command for multiplayer only.");
    return nullptr;
  }
  if (NetworkRole() == NetRole::kClient) {
    ConsolePrint("Serverside command.");
    return nullptr;
  }
  if (line.word1.empty()) {
    ConsolePrint("^3Usage:^7 " + line.word0 + " <playerid>");
    auto& c = Console();
    // The old flags are put back rather than set to zero, so a caller that had already silenced
    // the console finds it still silenced after the nested command.
    const uint8_t echo = c.NoEcho, history = c.NoHistory;
    c.NoEcho = 1;
    c.NoHistory = 1;
    ConsoleExecuteLine("getplayersid");
    c.NoEcho = echo;
    c.NoHistory = history;
    return nullptr;
  }
  int32_t id = 0;
  if (!ParseConsoleInt(line.word1, &id)) {
    ConsolePrint("Invalid value " + line.word1);
    return nullptr;
  }
  Tplayer* p = Player(id);
  if (p == nullptr) {
    ConsolePrint("no such player with playerid=" + line.word1);
    return nullptr;
  }
  if (!p->remote) {
    ConsolePrint(local_refusal);
    return nullptr;
  }
  // A player no longer heard is treated as on its way out, so a second kick or ban sends no second
  // message.
  if (!p->heard) {
    ConsolePrint("Looks like this player already kicked.");
    return nullptr;
  }
  return p;
}

// The kick message to all (the kicked program too), then the player is
// taken out here at once and the others are told it left: a kicked
// program that ignores the message holds no slot on this server.
void Kick(Tplayer& p, const std::string& suffix) {
  // Copied before TakeOutPlayer, because the slot behind p is given up there and the leave message
  // still needs the id.
  const uint16_t dxid = p.dxid;
  SendToAll(KickMsg{.player = dxid});
  TakeOutPlayer(PlayerSlot(&p), suffix, false);
  SendToAll(PlayerLeftMsg{.player = dxid});
}

void CmdKickPlayer(const ConsoleLine& line) {
  Tplayer* p = KickTarget(line, "Cannot kick local players.");
  if (p != nullptr) Kick(*p, " ^7^nwas kicked.");
}

void CmdBanPlayer(const ConsoleLine& line) {
  Tplayer* p = KickTarget(line, "Cannot ban local players.");
  if (p == nullptr) return;
  // The address is taken while the player still holds the slot; both the ban and the text shown to
  // the others use it.
  const std::string address = p->ip.Str();
  // When AddBan returns false the player is not kicked either.
  if (!AddBan(address)) return;
  Kick(*p, " ^7^nwas banned (^3" + address + "^7)");
}

}  // namespace

void RegisterJoinWords() {
  RegisterConsoleCommand("connect", CmdConnect);
  RegisterConsoleCommand("reconnect", CmdReconnect);
  RegisterConsoleCommand("svinfo", CmdSvInfo);
  RegisterConsoleCommand("sv?", CmdServerAddress);
  RegisterConsoleCommand("kickplayer", CmdKickPlayer);
  RegisterConsoleCommand("banplayer", CmdBanPlayer);
}

}  // namespace vrl
