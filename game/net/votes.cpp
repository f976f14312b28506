/*
 * Carries a vote from its call to its result on both server and clients. A client's call goes to
 * the server, where OnCallVote checks it, passes it on and starts the vote; the server's own call
 * starts it directly. Answers reach the server as marks on the players, which VoteFrame counts
 * until PassVote or CancelVote ends the vote and sends the result. The single VoteState and the
 * players' marks are shared by all these steps, and StartVote has to prepare them before answers
 * are counted. RegisterVotes connects the commands and messages to this code.
 */
#include "game/net/votes.h"

#include <algorithm>

#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/frame/frame_state.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/platform/power_timer.h"
#include "game/protocol/sounds.h"
#include "game/world/map/map_search.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"
#include "game/world/state/vote_state.h"

namespace vrl {

namespace {

// The answers, as sent in VoteMsg and kept in VoteMark, where 0 means not answered yet.
constexpr uint8_t kYes = 1, kNo = 2;
// kRefused goes to the requester alone; the other two results go to all.
constexpr uint8_t kRefused = 1, kCancelled = 2, kPassed = 3;

// `allowed` points to the GameVars switch that must be 1 before a client may call this vote. A
// member pointer lets the table stay constant while the switch is read afresh at every call.
struct VoteRow {
  const char* word;
  bool needs_argument;
  uint8_t GameVars::*allowed;
};

// Words must be in lower case: RowOf lowers the typed word before comparing, so a capital letter
// here would never match.
const VoteRow kVotes[] = {
    {"restart", false, &GameVars::sv_allowvote_restart},
    {"ready", false, &GameVars::sv_allowvote_ready},
    {"fraglimit", true, &GameVars::sv_allowvote_fraglimit},
    {"timelimit", true, &GameVars::sv_allowvote_timelimit},
    {"capturelimit", true, &GameVars::sv_allowvote_capturelimit},
    {"domlimit", true, &GameVars::sv_allowvote_domlimit},
    {"warmup", true, &GameVars::sv_allowvote_warmup},
    {"warmuparmor", true, &GameVars::sv_allowvote_warmuparmor},
    {"forcerespawn", true, &GameVars::sv_allowvote_forcerespawn},
    {"sync", true, &GameVars::sv_allowvote_sync},
    {"sv_teamdamage", true, &GameVars::sv_allowvote_sv_teamdamage},
    {"net_predict", true, &GameVars::sv_allowvote_net_predict},
    {"sv_maxplayers", true, &GameVars::sv_allowvote_sv_maxplayers},
    {"sv_powerup", true, &GameVars::sv_allowvote_sv_powerup},
    {"sv_allow_r_mode", true, &GameVars::sv_allow_r_mode},
    {"map", true, &GameVars::sv_allowvote_map},
};

const VoteRow* RowOf(std::string_view line) {
  const std::string word = LowerCase(GetNthWord(line, 0));
  for (const VoteRow& row : kVotes)
    if (word == row.word) return &row;
  return nullptr;
}

// Empty when no player has this id, for example because he has left.
std::string NameOf(uint16_t dxid) {
  const Tplayer* p = Player(SlotOfPlayerId(dxid));
  return p != nullptr ? p->name.Str() : std::string();
}

void PlayVoteSound() { WorldToSound().PlaySoundAt(SND_VOTE, 0, 0); }

void PrintVoted(uint16_t dxid, uint8_t answer) {
  ConsolePrint(NameOf(dxid) + (answer == kYes ? " ^7^nvoted ^5YES" : " ^7^nvoted ^5NO"));
}

void SendResultToAll(uint8_t result) { SendToAll(VoteResultMsg{.result = result}); }

void ForEachPlayer(void (*fn)(Tplayer&, uint8_t), uint8_t value) {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot)) fn(*p, value);
}

void SetMark(Tplayer& p, uint8_t mark) { p.VoteMark = mark; }
// Covers every player not flagged remote, so one answer given on the server marks all of them.
void SetMarkOfOwn(Tplayer& p, uint8_t mark) {
  if (!p.remote) p.VoteMark = mark;
}
void SetMarkOfBot(Tplayer& p, uint8_t mark) {
  if (p.control == kBotControl) p.VoteMark = mark;
}

// Calling a vote counts as a yes; nothing is marked if the caller is no longer in a slot.
void SetCallerMark(uint16_t caller_id) {
  if (Tplayer* caller = Player(SlotOfPlayerId(caller_id))) caller->VoteMark = kYes;
}

void OnCallVote(const CallVoteMsg& msg, const Sender& from) {
  const std::string line(msg.line.View());
  if (NetworkRole() == NetRole::kServer) {
    // A call under a wrong name is dropped with only a trace, while one that fails ServerCheckVote
    // below is answered with a refusal.
    if (!SenderMayNamePlayer(msg.player, from.address, from.port) || SlotOfSender(from.address, from.port) < 0) {
      TraceDrop(from.address, from.port, "a vote call in another player's name");
      return;
    }
    if (!ServerCheckVote(from.address, from.port, line)) return;
    SendToAll(msg, SendAs::kPlain);
  }
  ConsolePrint(NameOf(msg.player) + " ^7^ncalled a ^5VOTE^7: ^5" + line);
  if (NetworkRole() == NetRole::kClient) Vote().VoteCast = 0;
  StartVote(msg.player, line);
}

void OnVote(const VoteMsg& msg, const Sender& from) {
  if (NetworkRole() == NetRole::kServer) {
    const int slot = SlotOfSender(from.address, from.port);
    Tplayer* voter = Player(slot);
    if (voter == nullptr || voter->dxid != msg.player) {
      TraceDrop(from.address, from.port, "a vote in another player's name");
      return;
    }
    // One vote a player, and only while a vote runs.
    if (!Vote().VoteActive || voter->VoteMark != 0) {
      TraceDrop(from.address, from.port, "no vote running, or this player voted already");
      return;
    }
    voter->VoteMark = msg.answer;
    RelayToOthers(from.address, from.port, msg, SendAs::kPlain);
  }
  // For a client this is all that happens; answers are counted from the server's marks.
  PrintVoted(msg.player, msg.answer);
}

void OnVoteResult(const VoteResultMsg& msg, const Sender&) {
  if (msg.result == kRefused) ConsolePrint("^7Your ^5VOTE ^7was not accepted by server.");
  else if (msg.result == kCancelled) ConsolePrint("^5VOTE ^7cancelled...");
  else ConsolePrint("^5VOTE ^7Passed (^5" + Vote().VoteText.Str() + "^7)");
  // Comes last because the passed line above still prints VoteText, which this empties. After a
  // refusal it also takes back the VoteCast that CallVote set.
  ClearVote();
}

void CmdCallVote(const ConsoleLine& line) {
  if (Frame().InMenu || line.word1.empty()) return;
  // Drops the command word: "callvote fraglimit 20" calls a vote on "fraglimit 20".
  CallVote(GetWordsFrom(line.work, 1), LocalPlayerId());
}

void CmdVote(const ConsoleLine& line) {
  if (line.word1 == "yes" || line.word1 == "y") CastVote(kYes);
  else if (line.word1 == "no" || line.word1 == "n") CastVote(kNo);
  else ConsolePrint("invalid parameter.");
}

}  // namespace

bool VoteRunning() { return Vote().VoteActive != 0; }

// Checks the form only: "restart" and "fraglimit 20" are accepted, "fraglimit" alone is not. The
// server's switches are tested in ServerCheckVote.
bool IsVoteAllowedName(std::string_view line) {
  const VoteRow* row = RowOf(line);
  return row != nullptr && (!row->needs_argument || !GetNthWord(line, 1).empty());
}

void PrintVoteList() {
  ConsolePrint("Available ^5VOTES^7:");
  ConsolePrint("^5restart, ready, map, fraglimit, timelimit, capturelimit, domlimit, warmup, sv_powerup,");
  ConsolePrint("^5warmuparmor, forcerespawn, sync, sv_teamdamage, net_predict, sv_maxplayers.");
}

void CallVote(const std::string& line, uint16_t caller_id) {
  if (NetworkRole() == NetRole::kLocal || Match().DemoPlaying) {
    ConsolePrint("^5VOTE ^7aborted: voting ability only for multiplayer.");
    return;
  }
  if (OccupiedSlotCount() == 0) {
    ConsolePrint("^5VOTE ^7aborted: Not enough players for voting.");
    return;
  }
  if (!IsVoteAllowedName(line)) {
    ConsolePrint("^5VOTE ^7aborted: ^5" + line + " ^7is not a valid vote.");
    PrintVoteList();
    return;
  }
  if (caller_id == 0) {
    ConsolePrint("^5VOTE ^7aborted: You can't call a vote");
    return;
  }
  CallVoteMsg msg{.player = caller_id};
  msg.line.Assign(line);  // cut to the message's 40 characters
  if (NetworkRole() == NetRole::kClient) {
    // The vote does not start here. It starts when the server's copy of the call reaches
    // OnCallVote; a refusal arrives in OnVoteResult.
    SendToHost(msg, SendAs::kReliable);
    Vote().VoteCast = 1;
    return;
  }
  // The server's own call starts the vote as any received call does, and
  // its bots are for it.
  StartVote(caller_id, line);
  Vote().VoteCast = 1;
  // Must follow StartVote, which sets all marks to 0 and would wipe out the bots' yes.
  ForEachPlayer(SetMarkOfBot, kYes);
  SendToAll(msg, SendAs::kReliable);
  ConsolePrint(NameOf(caller_id) + " ^7^ncalled a ^5VOTE^7: ^5" + line);
}

bool ServerCheckVote(const std::string& address, uint16_t port, const std::string& line) {
  const std::string lower = LowerCase(line);
  const VoteRow* row = RowOf(lower);
  const auto& v = Vars();
  // The null test stands first because the last term reads through `row`; a call made while a vote
  // runs is refused as well.
  bool allowed =
      row != nullptr && IsVoteAllowedName(lower) && v.sv_allowvote == 1 && !VoteRunning() && v.*(row->allowed) == 1;
  // Reached with `allowed` true only when a row was found, so `row` is not null here.
  if (allowed && std::string_view(row->word) == "map") allowed = MapExists(GetNthWord(lower, 1));
  if (!allowed) SendToAddress(address, port, VoteResultMsg{.result = kRefused});
  return allowed;
}

void StartVote(uint16_t caller_id, const std::string& line) {
  VoteState& v = Vote();
  v.VoteActive = 1;
  v.VoteText.Assign(line);
  v.VoteDeadline = GetTickCount() + kVoteMs;
  // The caller has voted by calling, so a later CastVote on his machine only tells him so.
  v.VoteCast = caller_id == LocalPlayerId() ? 1 : 0;
  v.VotePercent = Vars().sv_vote_percent;
  if (NetworkRole() == NetRole::kServer) {
    // PassVote leaves the marks as they are, so old answers are cleared here, before the caller's
    // yes is set.
    ForEachPlayer(SetMark, 0);
    SetCallerMark(caller_id);
  }
  PlayVoteSound();
}

void CastVote(uint8_t answer) {
  if (!VoteRunning() || Frame().InMenu || NetworkRole() == NetRole::kLocal) return;
  VoteState& v = Vote();
  if (v.VoteCast) {
    ConsolePrint("You already voted..");
    return;
  }
  v.VoteCast = 1;
  const uint16_t own = LocalPlayerId();
  const VoteMsg msg{.answer = answer, .player = own};
  if (NetworkRole() == NetRole::kServer) {
    ForEachPlayer(SetMarkOfOwn, answer);
    SendToAll(msg, SendAs::kReliable);
  } else {
    SendToHost(msg, SendAs::kReliable);
  }
  PrintVoted(own, answer);
}

void VoteFrame() {
  const int n = OccupiedSlotCount();
  // Also keeps the divisions below from dividing by zero.
  if (n == 0) {
    CancelVote();
    return;
  }
  int yes = 0, no = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    yes += p->VoteMark == kYes;
    no += p->VoteMark == kNo;
  }
  // Players who have not answered count in n. With 5 players and VotePercent 60, 3 yes give 300 /
  // 5 = 60 and pass; 2 give 40 and do not. Division rounds down, so 2 of 3 is 66 and misses a
  // limit of 67.
  if (yes * 100 / n >= Vote().VotePercent) PassVote();
  else if (no * 100 / n >= (n - no) * 100 / n || yes + no == n) CancelVote();
}

void PassVote() {
  VoteState& v = Vote();
  // A copy, so the line stays intact whatever the command does to the vote state.
  const std::string line = v.VoteText.Str();
  if (!Frame().InMenu) ConsolePrint("^5VOTE ^7Passed (^5" + line + "^7)");
  ConsoleExecuteLineQuiet(line);
  v.VoteActive = 0;
  v.VoteText.Assign("");
  v.VoteDeadline = 0;
  // Only the code is sent; a client prints the line from its own VoteText.
  SendResultToAll(kPassed);
}

void CancelVote() {
  ClearVote();
  if (!Frame().InMenu) ConsolePrint("^5VOTE ^7Cancelled...");
  SendResultToAll(kCancelled);
}

void ClearVote() {
  Vote() = VoteState{};
  ForEachPlayer(SetMark, 0);
}

void RegisterVotes() {
  RegisterConsoleCommand("callvote", CmdCallVote);
  RegisterConsoleCommand("vote", CmdVote);
  RegisterMessageHandler(OnCallVote);
  RegisterMessageHandler(OnVote);
  RegisterMessageHandler(OnVoteResult);
}

}  // namespace vrl
