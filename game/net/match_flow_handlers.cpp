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
#include "game/world/players/player_stats.h"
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

void OnCountdown(const CountdownMsg& msg, const Sender&) { ApplyCountdown(msg); }

void OnMatchState(const MatchStateMsg& msg, const Sender& from) {
  // An end names why the match ended; a start carries no reason.
  if (msg.mode == kMatchOver && msg.reason < END_SUDDENDEATH) {
    TraceDrop(from.address, from.port, "match end without a reason");
    return;
  }
  if (msg.mode == kMatchStarts) {
    // A start forgets the statistics seen and any end held for them.
    if (ApplyMatchStart()) ForgetFinalStatistics();
    return;
  }
  if (msg.mode == kMatchOver && !MatchFlow().MatchOver) EndMatchAfterStatistics(msg.reason);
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
  ApplyTimeWarning(msg);
  // Overtime: the demo gets its own record of it.
  if (msg.warning == 3) ApplyOvertime(Vars().sv_overtime, EventFrom::kServer);
}

void OnTrixFinish(const TrixFinishMsg& msg, const Sender&) { ApplyTrixFinish(msg); }

}  // namespace

int32_t WarmupCountdownValue() { return ClientWarmup().WarmupCountdown; }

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
