/*
 * Takes a loaded map to a running match and later restarts or replaces it. StartGame has
 * ValidateMap judge the map and prepare the settings, creates the local players the role calls
 * for, then runs ResetGameState, which resets the cells and objects through ResetMapState and sets
 * the clock and warm-up. RestartMap reuses ResetMapState but keeps the players in their slots.
 * PickRandomMap draws the next map from the list that LoadMapList fills and starts it through the
 * console's map command.
 */
#include "game/world/match/match_start.h"

#include <cstddef>
#include <optional>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "common/text_lines.h"
#include "game/protocol/sounds.h"
#include "game/protocol/wire_values.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"
#include "game/world/match/domination.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/players/spawning.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/ports/world_services.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// Reports a map that cannot be played on the console and in a box, then ends the game. The caller
// must still return false itself.
void Refuse(const std::string& line, const char* title, const char* line1, const char* line2) {
  ConsolePrint(line);
  ShowMessageBox(title, line1, line2);
  WorldToConsole().EndGame();
}

// Fills the fields every new local player gets from its creator.
Tplayer NewLocalPlayer(uint8_t control, const std::string& name, const std::string& model) {
  Tplayer t;
  t.objname = "player";
  t.control = control;
  // The first local player, control 0, gets key set 1 and the second, control 1, gets key set 2.
  t.keyset = static_cast<uint8_t>(control + 1);
  t.health = 125;
  t.armor = 0;
  t.x = 320;
  t.y = 200;
  t.name = name;
  t.model = model;
  t.remote = 0;
  t.dead = 0;
  t.animframe = 0;
  t.silentframes = 0;
  t.dxid = NewObjectId();
  t.heard = 1;
  // Team 2 means no team chosen yet; AutoJoinTeam later looks for a local player in this state.
  if (IsTeamGameType(Vars().gametype)) t.team = 2;
  return t;
}

// Registers a player and readies it for the match; the new slot, or -1
// when every slot is taken.
int CreatePlayer(const Tplayer& t) {
  const int slot = RegisterPlayer(t);
  Tplayer* p = Player(slot);
  if (p == nullptr) {
    ConsolePrint("error spawning server");
    return -1;
  }
  ResetPlayerForSpawn(*p);
  ClearPlayerStats(*p);
  WorldToSound().AssignPlayerModel(*p);
  return slot;
}

void RespawnSlot(int slot) {
  // StartGame passes -1 for a local player it did not create and counts on Player giving null for
  // it, so nothing happens then.
  if (Tplayer* p = Player(slot)) RespawnPlayer(*p, false);
}

bool ReadList(const std::string& path, std::vector<std::string>& out) {
  std::string text;
  if (!ReadWholeFile(path, text, 1u << 20)) return false;
  const DecodedText list = DecodeTextFile(text);
  const size_t cut = path.find_last_of('/');
  // The message names the file without its directories: "maps/list.txt" is reported as "list.txt",
  // and a path without a slash is used whole.
  const std::string loss = DecodeLossLine(cut == std::string::npos ? path : path.substr(cut + 1), list);
  if (!loss.empty()) ConsolePrint("^3" + loss);
  out = SplitTextLines(list);
  return true;
}

}  // namespace

// Accepts a name such as "maplist.txt" and refuses the empty name, "." and "..", and anything with
// a slash, backslash or colon, such as "../list.txt" or "c:list.txt". LoadMapList uses it to keep
// the configured name inside its two directories.
bool IsBareFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find(':') == std::string::npos;
}

void ResetFunModes() {
  MatchFlow().FunModes = FunModeFlags{};
  Vars().psyhodelia = 0;
  WorldToFrame().SetTimerRate(50);
}

// Returns the first objection in a fixed order, so a map without neutral respawn points is
// reported as such even when it also fails the flag or domination check. The neutral points are
// required in every game type.
MapVerdict JudgeMap(const MapKindFacts& facts, uint8_t gametype, bool hosted) {
  if (facts.respawn[RESPAWN_NEUTRAL] == 0) return MapVerdict::kNoRespawn;
  if (gametype == GT_CTF && !FactsFitCtf(facts)) return MapVerdict::kNotCtf;
  if (gametype == GT_DOMINATION && !FactsFitDom(facts)) return MapVerdict::kNotDom;
  if (facts.trix_end && hosted) return MapVerdict::kTrixOnServer;
  return MapVerdict::kFits;
}

bool ValidateMap() {
  auto& v = Vars();
  auto& flow = MatchFlow();
  // The timer rate and this short warm-up are set before the verdict, so they hold for a refused
  // map too.
  WorldToFrame().SetTimerRate(50);
  Match().warmupleft = 4;
  const MapKindFacts facts = LoadedMapFacts();
  switch (JudgeMap(facts, v.gametype, NetworkRole() == NetRole::kServer)) {
    case MapVerdict::kNoRespawn:
      Refuse("Invalid map. Selected map doesn't have respawn points!", "Invalid map", "Selected map doesn't have",
             "respawn points!");
      return false;
    case MapVerdict::kNotCtf:
      Refuse("Invalid map. This is not correct Capture The Flag map", "Invalid map", "This is not correct ",
             "Capture The Flag map");
      return false;
    case MapVerdict::kNotDom:
      Refuse("Invalid map. This is not correct Domination map", "Invalid map", "This is not correct ",
             "Domination map");
      return false;
    case MapVerdict::kTrixOnServer:
      // The box has no console line of its own: its lines go to the console.
      ConsolePrint("Can't change map");
      ConsolePrint("Can't use trick arena maps for multiplayer");
      ShowMessageBox("Can't change map", "Can't use trick arena maps for multiplayer", "");
      WorldToConsole().EndGame();
      PlayErrorSound();
      return false;
    case MapVerdict::kFits:
      break;
  }
  // A hosted game was already refused above for such a map, so this switch is reached only in the
  // other roles. A noplayer of 0 becomes 2, which makes StartGame create the first player alone; a
  // noplayer of 1 is left as it is.
  if (facts.trix_end) {
    v.gametype = GT_TRIXARENA;
    if (v.noplayer == 0) v.noplayer = 2;
  }
  if (!Match().DemoPlaying) flow.DemoRecordedRole = RoleByte(NetRole::kLocal);
  CollectMapWeapons();
  flow.ClientSecondTime = ControlFrame().FrameTime;
  ResetSpawns();
  flow.FragBarOwn = flow.FragBarBest = 0;
  flow.GameMenuRow = 0;
  flow.TeamScores[0] = flow.TeamScores[1] = 0;
  // Local play keeps its fun modes from one map to the next, while a server or client starts
  // without them.
  if (NetworkRole() != NetRole::kLocal) ResetFunModes();
  return true;
}

bool StartGame() {
  const NetRole role = NetworkRole();
  // A server that cannot receive would wait for players who never come.
  if (role == NetRole::kServer && !NetPort().ServerCanHost()) {
    WorldToConsole().EndGame();
    return false;
  }
  if (!ValidateMap()) return false;
  auto& v = Vars();
  auto& flow = MatchFlow();
  // Must be read after ValidateMap, which can change gametype to GT_TRIXARENA.
  const bool team_game = IsTeamGameType(v.gametype);

  if (role == NetRole::kLocal) {
    // Here noplayer 1 leaves out the first player and 2 the second; any other value creates both.
    // A player left out keeps the slot -1.
    int first = -1, second = -1;
    if (v.noplayer != 1) {
      first = CreatePlayer(NewLocalPlayer(0, v.name.Str(), v.model.Str()));
      if (first < 0) return true;
    }
    if (v.noplayer != 2) {
      second = CreatePlayer(NewLocalPlayer(1, v.p2name.Str(), v.p2model.Str()));
      if (second < 0) return true;
    }
    // Both players are registered and readied before either one is placed on the map.
    RespawnSlot(first);
    RespawnSlot(second);
    // The second status bar belongs to two local players. UpdateLeadAnnouncer gives no lead
    // announcements while it is on, except in a demo.
    flow.SecondStatusBar = (v.noplayer == 1 || v.noplayer == 2) ? 0 : 1;
  } else if (role == NetRole::kServer && v.sv_dedicated == 0) {
    Tplayer host = NewLocalPlayer(0, v.name.Str(), v.model.Str());
    host.ip = NetPort().HostAddressText();
    flow.SecondStatusBar = 0;
    const int first = CreatePlayer(host);
    if (first < 0) return true;
    RespawnSlot(first);
    const bool lobby = NetPort().LobbyActive();
    if (!lobby && v.sv_testplayer2) {
      Tplayer test = NewLocalPlayer(1, v.p2name.Str(), v.p2model.Str());
      // An address no peer can have, so the test player never matches a
      // sender in the network filter.
      test.ip = "0.0.0.0";
      // Replaces the undecided team 2 from NewLocalPlayer with a random choice of 0 or 1, so the
      // test player is on a side at once.
      if (team_game) test.team = static_cast<uint8_t>(Random(2));
      const int second = CreatePlayer(test);
      if (second < 0) return true;
      RespawnSlot(second);
      flow.SecondStatusBar = 1;
    }
  }
  flow.FollowedPlayer = 0;
  flow.SecondFollowedPlayer = 1;
  if (role == NetRole::kClient) {
    if (!v.spectator) flow.SecondStatusBar = 0;
    // A client creates no player of its own here; it only asks the server to let it join.
    NetPort().SendJoinRequest();
  }
  ResetGameState();
  PlaySoundAt(SND_PREPARE, 0, 0);
  NetPort().LobbyPlayerCount();
  // Comes after ResetGameState, so the map, the clock and the warm-up are in their starting state
  // before the server begins to listen.
  if (role == NetRole::kServer) NetPort().ServerStartListening();
  if (BotDllActive()) {
    BotPort().BeginGame();
    BotPort().ResetGame();
  }
  return true;
}

void ResetGameState() {
  auto& v = Vars();
  auto& flow = MatchFlow();
  auto& g = Grid();
  const NetRole role = NetworkRole();
  CollectMapWeapons();
  ResetMapState();
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y) {
      TMapCell& c = g.MapCells[x][y];
      if ((v.gametype == GT_RAILARENA || v.gametype == GT_PRACTICE) && c.code != 0 && c.itemcell == 1) {
        c.countdown = 0;
        c.animphase = 255;
        c.itemcell = 0;
      }
      // A client shows no item until the server says it is there.
      if (role == NetRole::kClient && c.itemcell == 1) {
        // Must follow ResetMapState, which puts a running countdown of an item cell back to 0 and
        // would undo this.
        c.countdown = 2;
        c.animphase = 255;
      }
    }
  // The setting is multiplied by 50, the timer rate ValidateMap sets: a warmup of 10 gives 500.
  Match().warmupleft = v.warmup * 50;
  flow.GameSeconds = 0;
  flow.GameFrames = 0;
  WorldToFrame().MatchViewReset();
  flow.MapInfoTimer = 8;
  if (IsTeamGameType(v.gametype) && !v.spectator) {
    ControlFrame().TeamMenuShown = 30;
    // A dedicated server has no local player to ask for a team, so its menu timer goes back to 0.
    if (role == NetRole::kServer && v.sv_dedicated) ControlFrame().TeamMenuShown = 0;
  }
  if (v.gametype == GT_TRIXARENA) {
    if (v.trixmasta) {
      // The trick arena ignores the warmup setting: the value computed above is replaced by 250
      // when a recording is started and by 500 otherwise.
      Match().warmupleft = 250;
      // The demo recorder's own word, so the recording starts as if typed.
      ConsoleExecuteQuiet("record temp");
    } else {
      Match().warmupleft = 500;
    }
  }
  if (role == NetRole::kServer) {
    // The game type overrides the server's own setting: team damage is off in capture the flag and
    // domination and on in team play. Other types keep what was set.
    if (v.gametype == GT_CTF || v.gametype == GT_DOMINATION) v.sv_teamdamage = 0;
    if (v.gametype == GT_TEAMPLAY) v.sv_teamdamage = 1;
    NetPort().ServerPortNotice();
  }
}

void ResetMapState() {
  auto& g = Grid();
  const uint8_t gt = Vars().gametype;
  for (int x = 0; x < g.bricks_x; ++x)
    for (int y = 0; y < g.bricks_y; ++y) {
      TMapCell& c = g.MapCells[x][y];
      if (gt == GT_RAILARENA || gt == GT_PRACTICE) {
        if (c.itemcell == 1) {
          c.countdown = 0;
          c.itemcell = 0;
          c.animphase = 255;
        }
        // These two game types play without items, so the cell's remaining resets are skipped.
        continue;
      }
      // Items are made available at once. This has to precede the power-up line below, which gives
      // those cells a fresh delay.
      if (c.itemcell == 1 && c.countdown > 0) c.countdown = 0;
      if (c.code >= BRICK_BLUE_FLAG && c.code <= BRICK_DOMINATION_POINT) c.state = 0;
      if (gt != GT_TRIXARENA && c.code >= BRICK_REGENERATION && c.code <= BRICK_INVISIBILITY)
        c.countdown = 1500 + 10 * Random(150);
    }
  // Has to come after the scan above, which sets the state of domination cells to 0. That value
  // means blue, so without this call every point would start in blue's hands instead of unowned.
  if (gt == GT_DOMINATION) ResetDomPoints();
  for (int i = 0; i < kMaxObjects; ++i) GameObject(i)->dead = kObjFree;
  auto& so = SpecialObjs();
  // SpecialObjectMax is the highest index in use, hence the <=; the second test keeps the loop
  // inside the array.
  for (int i = 0; i <= so.SpecialObjectMax && i < kSpecialObjectSlots; ++i) {
    TSpecialObject& o = so.SpecialObjects[i];
    if (o.active != 1) continue;
    // The object types share one set of fields with different meanings, so each case clears the
    // fields that hold its own running state.
    switch (o.objtype) {
      case SOBJ_BUTTON:
        o.targetname = 0;  // pressed
        o.lenght = 0;      // holdtime
        break;
      case SOBJ_DOOR:
        // The closed value depends on the orientation: 1 for orient 0 and 1, and 0 for the others.
        o.target = o.orient <= 1 ? 1 : 0;  // closed by orientation
        o.nowanim = 0;
        o.dir = 0;  // doortime
        break;
      case SOBJ_TRIGGER:
      case SOBJ_DOORTRIGGER:
        o.targetname = 0;  // checktime, locktime
        break;
      default:
        break;
    }
  }
  if (NetworkRole() == NetRole::kServer) NetPort().ClearDroppedPlayers();
  WorldToFrame().ClearEffects();
}

void RestartMap() {
  auto& flow = MatchFlow();
  auto& v = Vars();
  const NetRole role = NetworkRole();
  ResetMapState();
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    ResetPlayerForSpawn(*p);
    // A client does not place players itself; it is told the positions by the server's respawn
    // messages.
    if (role == NetRole::kLocal || role == NetRole::kServer) RespawnPlayer(*p, false);
    ClearPlayerStats(*p);
    p->frags = 0;
    // Spawns() holds the cell of the latest spawn only, so the message must go out before the next
    // player in the loop is respawned.
    if (role == NetRole::kServer)
      SendToAll(RespawnMsg{.column = Spawns().SpawnCellX, .row = Spawns().SpawnCellY, .player = p->dxid});
  }
  ConsolePrint("Map reborned (" + MapInfo().MapTitle.Str() + ")");
  flow.GameFrames = 0;
  flow.GameSeconds = 0;
  flow.gamesudden = flow.SuddenDeath = 0;
  flow.overtime = 0;
  flow.TeamScores[0] = flow.TeamScores[1] = 0;
  // State 3 is a tie, which fits the cleared scores. The first update at equal scores stays silent
  // and the first real lead is announced; a state of 0 would swallow that sound.
  flow.LeadState = 3;
  // Frame, second and warm-up all 0: a live restart.
  WriteDemoRecord(MapRestartRecord{.frames = 0, .seconds = 0, .warmup_left = 0});
  WorldToFrame().MapRestarted();
  PrintState().quiet_output = 0;
  flow.MapInfoTimer = 5;
  flow.MatchOver = 0;
  flow.DrawOrderFlip = static_cast<uint8_t>(Random(2));
  // The demo recorder's own word, so the recording starts as if typed.
  if (role == NetRole::kLocal && v.gametype == GT_TRIXARENA && v.trixmasta && Match().warmupleft > 0)
    ConsoleExecuteQuiet("record temp");
  // The warm-up is not changed by a restart. When it is over or about to end, the map information
  // set above is switched off again.
  if (Match().warmupleft <= 1) flow.MapInfoTimer = 0;
  if (BotDllActive()) BotPort().ResetGame();
}

bool LoadMapList() {
  auto& flow = MatchFlow();
  const std::string& name = Vars().sv_maplistfile;
  const auto& dirs = MapSearch();
  // The list file is named by a setting: only a bare file name is read,
  // inside the game or base directory.
  const bool bare = IsBareFileName(name);
  // A list in the game directory wins over one in the base directory. Once it is found the answer
  // is true, whether it was read now or was loaded earlier.
  if (bare && !dirs.GameDir.empty()) {
    if (auto path = ResolveName(dirs.GameDir, name)) {
      if (flow.MapList.empty() && ReadList(*path, flow.MapList)) {
        ConsolePrint("Reading maplist... \\" + PathFileName(dirs.GameDir) + "\\" + name);
        return true;
      }
      return true;
    }
  }
  auto path = bare ? ResolveName(dirs.BaseDir, name) : std::nullopt;
  if (!path || !FileExists(*path)) {
    ConsolePrint("Reading maplist... \\basevrl\\" + name + " .. NOT FOUND");
    return false;
  }
  // A list with lines left is not read again. PickRandomMap removes the maps it has used, so the
  // file is read afresh only after the list has run empty.
  if (!flow.MapList.empty()) return true;
  ConsolePrint("Reading maplist... \\basevrl\\" + name);
  ReadList(*path, flow.MapList);
  return true;
}

bool PickRandomMap() {
  if (Vars().sv_mapcycle == 0 || !LoadMapList()) return false;
  auto& list = MatchFlow().MapList;
  // Only the first 256 lines can be drawn; a list without a line to pick
  // among them ends the rotation instead of drawing forever.
  bool any = false;
  for (size_t i = 0; i < list.size() && i < 256; ++i)
    if (!list[i].empty()) any = true;
  if (!any) return false;
  // Empty lines and indexes out of range cost a draw, and the bound makes sure the search ends
  // even when such lines are common.
  for (int draw = 0; draw < kMaxRotationDraws; ++draw) {
    if (list.empty()) return false;
    // The mask keeps the index within 0 to 255: in a list of 300 lines a draw of 270 becomes 14,
    // so the lines from 256 on are not picked directly.
    const size_t i = static_cast<size_t>(Random(static_cast<int32_t>(list.size()))) & 0xFF;
    if (i >= list.size()) continue;
    // A copy, since the map command below runs before the line is used again and the list may have
    // changed by then.
    const std::string line = list[i];
    // A line that begins with a slash ends the rotation with false, as does the word "restart"
    // below; neither is removed from the list.
    if (!line.empty() && line[0] == '/') return false;
    if (line.empty()) continue;
    if (line == "restart") return false;
    ConsolePrint("Random map picked from maplist is: ^5" + line);
    // The console's map command, with its checks and messages, as if typed.
    ConsoleExecuteQuiet("map " + line);
    // The index is checked once more and the text compared, so that only the line just played is
    // removed.
    if (i < list.size() && list[i] == line) list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    return true;
  }
  return false;
}

void BroadcastMatchStart() {
  if (NetworkRole() != NetRole::kServer) return;
  SendToAll(MatchStateMsg{.reason = 0, .mode = kMatchStarts});
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot); p != nullptr && p->remote) p->pickupblock = 25;
}

void AutoJoinTeam() {
  if (NetworkRole() != NetRole::kServer) return;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    if (p != nullptr && p->team == 2 && p->remote == 0) {
      // The console's join command, with its messages and announcements.
      ConsoleExecuteQuiet("join auto #auto");
      // One local player is enough: the loop stops at the first who has no team. The message below
      // goes to the clients even when none was found.
      break;
    }
  }
  SendToAll(AutoJoinMsg{});
}

}  // namespace vrl
