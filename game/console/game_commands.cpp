#include "game/console/game_commands.h"

#include <cerrno>
#include <string>
#include <vector>

#include "common/file_paths.h"
#include "common/game_math.h"
#include "common/map_file.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/console/console_vars.h"
#include "game/console/end_game.h"
#include "game/console/key_binds.h"
#include "game/frame/camera.h"
#include "game/frame/frame_state.h"
#include "game/frame/hud.h"
#include "game/protocol/sounds.h"
#include "game/protocol/wire_values.h"
#include "game/sound/models.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_loading.h"
#include "game/world/map/map_search.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/objects/game_objects.h"
#include "game/world/players/players.h"
#include "game/world/ports/bot_port.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/demo_port.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/net_port.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

constexpr uint8_t kPowerupSeconds = 30;

bool InDemo() { return Match().DemoPlaying != 0; }

void ReloadModels() { ReloadPlayerModels(); }

// ---- map ----------------------------------------------------------------

void PrintGameTypeHelp() {
  const bool local = NetworkRole() == NetRole::kLocal;
  ConsolePrint("^5Changing gametype usage:");
  ConsolePrint("^2Command \"^7map dm2 ^3deathmatch^2\" will load map dm2 with DeathMatch gametype.");
  ConsolePrint("^5Other gametype commands:");
  ConsolePrint("^2DeathMatch: ^3ffa, dm, deathmatch, 1v1, 1");
  if (!local) {
    ConsolePrint("^2TeamPlay: ^3team, tdm, teamplay, 2");
    ConsolePrint("^2Capture The Flag: ^3ctf, capturetheflag, flag, 3");
    ConsolePrint("^2Domination: ^3dom, domination, 4");
  }
  ConsolePrint("^2Rail Arena: ^3rail, railarena, insta, instagib, 5");
  ConsolePrint("^2Practice: ^3prac, practice, training, train, 6");
  ConsolePrint("^2Rare Zevev: ^3Rare zevev gametype will enable automatically at trix maps (hotseat)");
  if (local) ConsolePrint("^5TeamPlay, Capture The Flag, Domination gametypes available only in multiplayer");
}

// Reports a map refused before it was loaded, as the map rules would after
// loading it: the console line or the box's lines, the box, and the end of
// the game, run quietly (the map cannot start one). The lines show
// even when "map" runs quietly (the start-up's "+map"), so a refused map
// always says why.
void ReportRefusal(MapVerdict verdict, const std::string& word1) {
  // `echo`: the box has no console line of its own, so its lines are printed
  // (a player without the menus still reads why).
  auto refuse = [](const std::string& title, const std::string& line1, const std::string& line2, bool echo = false) {
    if (echo)
      for (const std::string* l : {&title, &line1, &line2})
        if (!l->empty()) ConsolePrintForced(*l);
    ShowMessageBox(title, line1, line2);
    EndGameQuietly();
  };
  switch (verdict) {
    case MapVerdict::kNoRespawn:
      ConsolePrintForced("Invalid map. Selected map doesn't have respawn points!");
      refuse("Invalid map", "Selected map doesn't have", "respawn points!");
      break;
    case MapVerdict::kNotCtf:
      ConsolePrintForced("Invalid map. This is not correct Capture The Flag map");
      refuse("Invalid map", "This is not correct ", "Capture The Flag map");
      break;
    case MapVerdict::kNotDom:
      refuse("Can't change map (" + PathFileName(word1) + ")", "This is not correct ", "Domination map", true);
      break;
    case MapVerdict::kTrixOnServer:
      refuse("Can't change map", "Can't use trick arena maps for multiplayer", "", true);
      PlayErrorSound();
      break;
    case MapVerdict::kFits:
      break;
  }
}

void CmdMap(const ConsoleLine& line) {
  auto& v = Vars();
  if (InDemo()) {
    ConsolePrint("Not able in demo.");
    return;
  }
  if (line.word1.empty()) {
    ConsolePrint("usage: map mapname <gametype>");
    return;
  }
  if (NetworkRole() == NetRole::kClient) {
    ConsolePrint("server side command.");
    return;
  }
  const std::string file = LowerCase(line.word1 + ".mapa");
  if (FindMapByName(file) != MAPSEARCH_FOUND) {
    // Said even from a quiet line such as the command line's +map.
    ConsolePrintForced("Could not find map " + line.word1 + ".mapa");
    return;
  }
  const std::string path = MapSearch().FoundMapPath;

  // The game type of the word; the map is judged for it before anything
  // is stopped, sent, loaded or started.
  const uint8_t old_type = v.gametype;
  const std::string word2 = line.Word(2);
  uint8_t new_type = old_type;
  const int chosen = GameTypeFromWord(word2);
  if (chosen >= 0) new_type = static_cast<uint8_t>(chosen);
  if (!word2.empty() && chosen < 0) PrintGameTypeHelp();
  // A file the loader refuses is reported by the loader itself below.
  MapKindFacts facts;
  if (ReadMapFileFacts(path, facts)) {
    const MapVerdict verdict = JudgeMap(facts, new_type, InMenu() || NetworkRole() == NetRole::kServer);
    if (verdict != MapVerdict::kFits) {
      ReportRefusal(verdict, line.word1);
      return;
    }
  }

  if (DemoRecordingNow()) DemoPort().StopRecording(kStopReason);
  v.gametype = new_type;

  if (NetworkRole() == NetRole::kServer) {
    MapChangeMsg msg{.gametype = v.gametype, .map_crc = MapCrc32(path)};
    msg.map.Assign(PathFileName(path));
    SendToAll(msg);
  }
  {
    const std::string name = PathFileName(path);
    NetPort().LobbySetMap(name.substr(0, name.size() >= 5 ? name.size() - 5 : 0), v.gametype);
  }
  if (NetworkRole() == NetRole::kServer) SendToAll(MapRestartMsg{.warmup = 1});
  if (!LoadMap(path)) return;  // reported by the loader, which disconnects

  const bool from_menu = InMenu();
  if (from_menu) {
    // A game started from the menu this way is hosted: no server's state
    // is awaited.
    SetNetworkRole(NetRole::kServer);
    ControlFrame().AwaitingGameState = 0;
    // A refused map has ended the game already (disconnect): nothing to restart.
    if (!StartGame()) return;
  }
  if (!from_menu) PlaySoundAt(SND_PREPARE, 0, 0);
  Match().warmupleft = v.warmup * 50;
  if (v.gametype != old_type) {
    ValidateMap();
    ResetGameState();
  }
  if (BotDllActive()) BotPort().MapChanged();
  RestartMap();
  ReloadModels();
}

// ---- local game cheats ---------------------------------------------------

void CmdGive(const ConsoleLine& line) {
  if (InDemo()) {
    ConsolePrint("Not able in demo.");
    return;
  }
  const std::string& what = line.word1;
  uint8_t Tplayer::*powerup = nullptr;
  if (what == "battle") powerup = &Tplayer::battle;
  if (what == "haste") powerup = &Tplayer::haste;
  if (what == "quad") powerup = &Tplayer::quad;
  if (what == "regen") powerup = &Tplayer::regen;
  if (what == "fly") powerup = &Tplayer::fly;
  if (what == "invis") powerup = &Tplayer::invis;
  if (powerup == nullptr && what != "all") return;
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (p == nullptr) continue;
    if (powerup) {
      p->*powerup = kPowerupSeconds;
      continue;
    }
    p->has_rl = p->has_gl = p->has_rg = p->has_bfg = p->has_sg = p->has_sh = p->has_pg = 1;
    p->health = 200;
    p->armor = 200;
    static constexpr uint8_t kAmmo[9] = {0, 200, 100, 100, 100, 200, 100, 200, 100};
    for (int k = 1; k <= 8; ++k) p->ammo[k] = kAmmo[k];
  }
  // Both local status bars blink.
  Hud().BarFlash1 = 1;
  Hud().BarFlash2 = 1;
}

void KillSlot(int slot) {
  if (InMenu() || InDemo()) return;
  Tplayer* p = Player(slot);
  if (p == nullptr) return;
  p->health = 0;
  if (Match().warmupleft == 0) --p->frags;
}

void CmdKill(const ConsoleLine&) { KillSlot(0); }
void CmdP2Kill(const ConsoleLine&) { KillSlot(1); }

// ---- match commands ------------------------------------------------------

}  // namespace

void RestartMatch() {
  auto& v = Vars();
  if (Camera().DemoLoaded) {
    // The loaded demo plays again from its start: the game ends and the
    // line that started the playback runs again.
    const std::string again = Console().DemoStartLine;
    ConsoleExecuteLineQuiet("disconnect");
    ConsoleExecuteLineQuiet(again);
    return;
  }
  if (InDemo() || MapInfo().DemoVersion != 0) {
    ConsolePrint("Not able in demo.");
    return;
  }
  if (NetworkRole() == NetRole::kClient) {
    ConsolePrint("server side command.");
    return;
  }
  if (Player(0) == nullptr) {
    ConsolePrint("cannot execute command. no server.");
    return;
  }
  if (DemoRecordingNow()) DemoPort().StopRecording(kStopReason);
  Match().warmupleft = v.warmup * 50;
  if (NetworkRole() == NetRole::kServer) SendToAll(MapRestartMsg{.warmup = 1});
  if (v.gametype == GT_TRIXARENA && v.trixmasta) {
    Match().warmupleft = 150;
  } else {
    if (v.gametype == GT_TRIXARENA) Match().warmupleft = 500;
    PlaySoundAt(SND_PREPARE, 0, 0);
  }
  RestartMap();
}

void RestartMatchQuietly() {
  QuietLineScope quiet;
  RestartMatch();
}

namespace {

void CmdRestart(const ConsoleLine&) { RestartMatch(); }

void CmdReady(const ConsoleLine&) {
  if (NetworkRole() == NetRole::kClient) return;
  if (InDemo()) {
    ConsolePrint("Not able in demo.");
    return;
  }
  if (Player(0) == nullptr) {
    ConsolePrint("cannot execute command. no server.");
    return;
  }
  if (Match().warmupleft > 250) {
    Match().warmupleft = 250;
    WriteDemoRecord(WarmupRecord{.warmup_left = 250});
  }
}

void CmdJoin(const ConsoleLine& line) {
  if (InMenu()) {
    ConsolePrint("Use this command in the match.");
    return;
  }
  if (!IsTeamGameType(Vars().gametype)) {
    ConsolePrint("This command for teamgame only.");
    return;
  }
  // A server closes the team choice in the last five seconds of its warm-up;
  // a client by the countdown its server sends.
  const NetRole role = NetworkRole();
  const bool closed =
      (role == NetRole::kServer && Match().warmupleft < 250) || (role == NetRole::kClient && ServerCountdown() < 5);
  if (closed && line.Word(2) != "#auto") {
    ConsolePrint("can join at the warmup only");
    return;
  }
  const std::string& side = line.word1;
  uint8_t team;
  if (side == "red") {
    team = 1;
  } else if (side == "blue" || side == "blu") {
    team = 0;
  } else if (side == "auto" || side.empty()) {
    const uint8_t blue = CountBluePlayers(), red = CountRedPlayers();
    team = blue < red ? 0 : (red < blue ? 1 : static_cast<uint8_t>(Random(2)));
  } else {
    return;
  }
  Tplayer* p = nullptr;
  for (int slot = 0; slot < kMaxPlayers && p == nullptr; ++slot) {
    Tplayer* q = Player(slot);
    if (q != nullptr && q->remote == 0 && q->control != 2) p = q;
  }
  if (p == nullptr) return;
  p->team = team;
  ControlFrame().TeamMenuShown = 0;
  AssignPlayerModel(*p);
  ConsolePrintForced(p->name.Str() + (team == 1 ? " ^7^njoined ^1RED ^7team" : " ^7^njoined ^4BLUE ^7team"));
  SendFromThisMachine(TeamChangeMsg{.team = team, .player = p->dxid});
  WriteDemoRecord(TeamChangeRecord{.player = p->dxid, .team = team});
  ReloadModels();
}

void CmdDisconnect(const ConsoleLine&) { EndGame(); }

void CmdLeaveArena(const ConsoleLine&) { EndGameQuietly(); }

void CmdNextMap(const ConsoleLine&) {
  if (NetworkRole() == NetRole::kServer) PickRandomMap();
  else ConsolePrint("Serverside command");
}

// The lead announcer and the HUD's score, flag and point displays, brought
// up to date at once rather than at the next clock second.
void CmdScore(const ConsoleLine&) { UpdateLeadAnnouncer(); }

void CmdGameType(const ConsoleLine&) { ConsolePrint(std::string("Gametype is ^3") + GameTypeName(Vars().gametype)); }

void CmdTeamScore(const ConsoleLine&) {
  ConsolePrint("RED TEAM SCORE: " + std::to_string(MatchFlow().TeamScores[0]));
  ConsolePrint("BLUE TEAM SCORE: " + std::to_string(MatchFlow().TeamScores[1]));
}

// ---- drawing -------------------------------------------------------------

void CmdBrickReplace(const ConsoleLine& line) {
  if (line.word1.empty()) {
    ConsolePrint("usage: brickreplace <bricknumber>");
    return;
  }
  int32_t code = 0;
  if (!ParseConsoleInt(line.word1, &code)) {
    ConsolePrint("Invalid value. Possible value \"54-254\"");
    return;
  }
  if (code == 0) {
    MatchFlow().BrickReplaceCode = 0;
    ConsolePrint("brickreplace disabled.");
  } else if (code >= 54 && code <= 254) {
    MatchFlow().BrickReplaceCode = static_cast<uint8_t>(code);
  } else {
    ConsolePrint("Out of range. Possible value \"54-254\"");
  }
}

void CmdRGamma(const ConsoleLine&) { ConsolePrint("Use 'gamma' instead "); }

void CmdLoadBrickPalette(const ConsoleLine& line) {
  if (line.word1.empty()) {
    ConsolePrint("Usage: \"" + line.word0 + " brkpal.bmp\" OR \"" + line.word0 + " brkpal.bmp $FF00FF\".");
    ConsolePrint("$FF00FF is hexadecimal color. File must located at \\custom\\brkpal.bmp");
    return;
  }
  if (InMenu()) {
    ConsolePrint("No map loaded.");
    return;
  }
  int32_t colour = 0;
  const bool transparent = ParseConsoleInt(line.Word(2), &colour) && colour >= 0 && colour != 1052690;
  // The colour word is $BBGGRR as typed; the palette takes red and blue exchanged.
  const auto c = static_cast<uint32_t>(colour);
  const uint32_t swapped = (c & 0xFF00FF00u) | ((c & 0xFFu) << 16) | ((c >> 16) & 0xFFu);
  LoadBrickPalette(line.word1, transparent, transparent ? swapped : 0);
}

// Saves the (empty) text list to a file of the base directory. The name
// comes from the console or the remote console: it must stay inside the
// base directory. A write that fails says why and leaves the file there
// as it was.
void CmdSaveLog(const ConsoleLine& line) {
  if (line.word1.empty() || !IsSafeRelativeName(line.word1)) {
    ConsolePrint("usage: savelog filename.ext");
    return;
  }
  const auto path = ResolveName(MapSearch().BaseDir, line.word1, false);
  int error = ENOENT;  // no base directory, or a folder of the name missing
  if (path && !MapSearch().BaseDir.empty()) {
    if (WriteWholeFile(*path, "", 0600)) {
      ConsolePrint("log saved to " + line.word1);
      return;
    }
    error = errno;
  }
  ConsolePrint("^1" + CouldNotWriteText(line.word1, error));
}

void CmdBar2Assign(const ConsoleLine& line) {
  if (!InDemo() || InMenu()) {
    ConsolePrint("Use this command in the demo.");
    return;
  }
  if (line.word1.empty()) {
    ConsolePrint("Usage: bar2assign <playerid>");
    return;
  }
  int32_t id = 0;
  if (!ParseConsoleInt(line.word1, &id)) {
    ConsolePrint("Invalid value " + line.word1);
    return;
  }
  const Tplayer* p = Player(id);
  if (id < 0 || id > 7 || p == nullptr) {
    ConsolePrint("no such player with playerid=" + line.word1);
    return;
  }
  if (id == MatchFlow().FollowedPlayer) {
    ConsolePrint("cannot assign. another statusbar uses this player.");
    return;
  }
  MatchFlow().StatusBar2Shown = 1;
  MatchFlow().StatusBar2Player = static_cast<uint8_t>(id);
  ConsolePrint("statusbar2 assigned to " + p->name.Str());
}

}  // namespace

int GameTypeFromWord(std::string_view w) {
  static constexpr struct {
    const char* word;
    uint8_t type;
  } kWords[] = {
      {"ffa", GT_DEATHMATCH},  {"dm", GT_DEATHMATCH},      {"deathmatch", GT_DEATHMATCH},
      {"1v1", GT_DEATHMATCH},  {"1", GT_DEATHMATCH},       {"team", GT_TEAMPLAY},
      {"tdm", GT_TEAMPLAY},    {"teamplay", GT_TEAMPLAY},  {"2", GT_TEAMPLAY},
      {"ctf", GT_CTF},         {"capturetheflag", GT_CTF}, {"flag", GT_CTF},
      {"3", GT_CTF},           {"dom", GT_DOMINATION},     {"domination", GT_DOMINATION},
      {"4", GT_DOMINATION},    {"rail", GT_RAILARENA},     {"railarena", GT_RAILARENA},
      {"insta", GT_RAILARENA}, {"instagib", GT_RAILARENA}, {"5", GT_RAILARENA},
      {"prac", GT_PRACTICE},   {"practice", GT_PRACTICE},  {"training", GT_PRACTICE},
      {"train", GT_PRACTICE},  {"6", GT_PRACTICE},
  };
  for (const auto& e : kWords)
    if (w == e.word) return e.type;
  return -1;
}

void RegisterGameCommands() {
  RegisterConsoleCommand("map", CmdMap);
  RegisterConsoleCommand("give", CmdGive, kLocalGameOnly);
  RegisterConsoleCommand("kill", CmdKill, kLocalGameOnly);
  RegisterConsoleCommand("p2kill", CmdP2Kill, kLocalGameOnly);
  RegisterConsoleCommand("restart", CmdRestart);
  RegisterConsoleCommand("ready", CmdReady);
  RegisterConsoleCommand("join", CmdJoin);
  RegisterConsoleCommand("disconnect", CmdDisconnect);
  RegisterConsoleCommand("leavearena", CmdLeaveArena);
  RegisterConsoleCommand("nextmap", CmdNextMap);
  RegisterConsoleCommand("gametype", CmdGameType);
  RegisterConsoleCommand("teamscore", CmdTeamScore);
  RegisterConsoleCommand("score", CmdScore);
  RegisterConsoleCommand("brickreplace", CmdBrickReplace);
  RegisterConsoleCommand("r_gamma", CmdRGamma);
  RegisterConsoleCommand("loadbrickpallette", CmdLoadBrickPalette);
  RegisterConsoleCommand("savelog", CmdSaveLog);
  RegisterConsoleCommand("bar2assign", CmdBar2Assign);
}

}  // namespace vrl
