#include "game/net/match_flow_handlers.h"

#include <string>

#include "common/text_words.h"
#include "game/frame/match_flow.h"
#include "game/net/final_statistics.h"
#include "game/net/join_client.h"
#include "game/net/membership.h"
#include "game/net/message_dispatch.h"
#include "game/protocol/protocol.h"
#include "game/protocol/sounds.h"
#include "game/protocol/wire_values.h"
#include "game/sound/models.h"
#include "game/world/events/event_apply.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/combat.h"
#include "game/world/players/player_stats.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

void StopRecordingForMapChange() {
  if (DemoRecordingNow()) DemoPort().StopRecording(kStopReason);
}

void OnCountdown(const CountdownMsg& msg, const Sender&) { ApplyCountdown(msg.on, msg.value); }

void OnMatchState(const MatchStateMsg& msg, const Sender& from) {
  // An end names why the match ended; a start carries no reason.
  if (msg.mode == kMatchOver && msg.reason < END_SUDDENDEATH) {
    TraceDrop(from.address, from.port, "match end without a reason");
    return;
  }
  if (msg.mode == kMatchStarts) ApplyMatchStart();
  else if (msg.mode == kMatchOver && !MatchFlow().MatchOver) EndMatchAfterStatistics(msg.reason);
}

void OnMapRestart(const MapRestartMsg& msg, const Sender&) {
  // A restart with a warm-up ends a recording, whose statistics records
  // are written before the restart clears the statistics and frags.
  if (msg.warmup == 1) StopRecordingForMapChange();
  RestartMap();  // tells the plug-in of the new game itself
  ForgetFinalStatistics();
  if (msg.warmup != 1) return;
  PlaySoundAt(SND_PREPARE, 0, 0);
  Match().warmupleft = Vars().warmup * 50;
  ClientWarmup().WarmupCountdown = Match().warmupleft;
  // The warm-up begins a new game for the plug-in once more.
  if (BotDllActive()) BotPort().ResetGame();
}

void OnMapChange(const MapChangeMsg& msg, const Sender&) {
  StopRecordingForMapChange();
  auto& v = Vars();
  const bool type_changed = msg.gametype != v.gametype;
  if (type_changed) {
    v.gametype = msg.gametype;
    ConsolePrint(std::string("^3Gametype changed to: ") + GameTypeShortName(msg.gametype));
  }
  // Only the file-name part is searched for, inside the maps folders.
  const std::string file = msg.map.Str();
  if (!FindServerMapOrLeave(LowerCase(PathFileName(file)), msg.map_crc, file)) return;
  if (!LoadMap(MapSearch().FoundMapPath)) return;  // the loader reports and disconnects
  ConsolePrint("Server changes map to " + file);
  if (type_changed) {
    if (!ValidateMap()) return;  // the refusal has ended the game
    ResetGameState();
    RestoreAndReloadModels();
  }
  if (BotDllActive()) BotPort().MapChanged();
}

void OnAutoJoin(const AutoJoinMsg&, const Sender&) {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p == nullptr || p->team < 2 || p->remote) continue;
    // The join word itself, with its checks, line and announcement.
    ConsoleExecuteQuiet("join auto #auto");
    break;
  }
  const uint8_t gt = Vars().gametype;
  if (gt == GT_RAILARENA || gt == GT_PRACTICE) return;
  // Every item is there when the match starts.
  auto& g = Grid();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y) {
      TMapCell& c = g.MapCells[x][y];
      if (c.code != 0 && c.countdown >= 1) c.countdown = 0;
    }
}

void OnPlayerStats(const PlayerStatsMsg& s, const Sender&) {
  const int slot = SlotOfPlayerId(s.player);
  if (slot < 0) return;
  TakePlayerStats(*Player(slot), s);
  NoteFinalStatistics(slot);
}

void OnTimeWarning(const TimeWarningMsg& msg, const Sender&) {
  ApplyTimeWarning(msg.warning);
  // Overtime: the demo gets its own record of it.
  if (msg.warning == 3) ApplyOvertime(Vars().sv_overtime, EventFrom::kServer);
}

void OnTrixFinish(const TrixFinishMsg& msg, const Sender&) { ApplyTrixFinish(msg); }

}  // namespace

ClientWarmupState& ClientWarmup() {
  static ClientWarmupState state;
  return state;
}

int32_t WarmupCountdownValue() { return ClientWarmup().WarmupCountdown; }

void ResetClientWarmup() {
  ClientWarmup() = ClientWarmupState{};
  MatchFlow().ServerClock = 0;
}

void ApplyCountdown(uint8_t on, uint16_t value) {
  WriteDemoRecord(CountdownRecord{.value = value, .on = on});
  auto& countdown = ClientWarmup().WarmupCountdown;
  if (on != 1) {
    countdown = 0;
    MatchEnd().MatchEndSeconds = value;
    MatchFlow().ServerClock = value;
    return;
  }
  countdown = value == 0 ? 1 : value;
  static constexpr int kAnnounced[4] = {0, SND_ONE, SND_TWO, SND_THREE};
  if (countdown <= 3) PlaySoundAt(kAnnounced[countdown], 0, 0);
}

void ApplyMatchStart() {
  auto& countdown = ClientWarmup().WarmupCountdown;
  if (Match().warmupleft == 0 && countdown == 0) return;
  ForgetFinalStatistics();
  PlaySoundAt(SND_FIGHT, 0, 0);
  Match().warmupleft = 0;
  countdown = 0;
  MatchFlow().ServerClock = 0;  // the server's clock has started over with the match
  ResetMapState();
  WriteDemoRecord(MatchStartRecord{});
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    ResetPlayerForSpawn(*p);
    ClearPlayerStats(*p);
    p->dead = 0;
    p->aim = 0;
    p->health = 125;
    p->armor = 0;
    p->frags = 0;
    p->weapon = WPN_MACHINEGUN;
  }
}

void ApplyTimeWarning(uint8_t warning) {
  WriteDemoRecord(TimeWarningRecord{TimeWarningMsg{.warning = warning}});
  static constexpr int kSounds[3] = {SND_5_MIN, SND_1_MIN, SND_SUDDEN_DEATH};
  if (warning > 2) return;
  PlaySoundAt(kSounds[warning], 0, 0);
  if (warning != 2) return;
  MatchFlow().SuddenDeath = 1;
  MatchFlow().gamesudden = 200;
}

void RegisterMatchFlowHandlers() {
  RegisterMessageHandler(OnCountdown);
  RegisterMessageHandler(OnMatchState);
  RegisterMessageHandler(OnMapRestart);
  RegisterMessageHandler(OnMapChange);
  RegisterMessageHandler(OnAutoJoin);
  RegisterMessageHandler(OnPlayerStats);
  RegisterMessageHandler(OnTimeWarning);
  RegisterMessageHandler(OnTrixFinish);
}

}  // namespace vrl
