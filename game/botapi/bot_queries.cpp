// BD_GetSystemVariable: the game-state values the plug-in asks for by name.
#include <string>

#include "common/text_words.h"
#include "game/botapi/bot_routines.h"
#include "game/frame/frame_state.h"
#include "game/net/net_state.h"
#include "game/protocol/wire_values.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/match/ctf.h"
#include "game/world/match/match_end.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// The 64-bit parameter lets an unsigned 32-bit value above 2147483647 print as it is instead of
// turning negative.
std::string Num(int64_t v) { return std::to_string(v); }
std::string Flag(bool on) { return on ? "1" : "0"; }

int OccupiedSlots() {
  int n = 0;
  for (int slot = 0; slot < kMaxPlayers; ++slot) n += Player(slot) != nullptr ? 1 : 0;
  return n;
}

// The n-th (0, 1) occupied slot, in slot order, whose player is on this
// machine (bots count as local); null when there are fewer.
const Tplayer* LocalPlayer(int n) {
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    const Tplayer* p = Player(slot);
    // The count drops only for an occupied slot with a local player, because n-- is reached last.
    // With n = 1 the first such player lowers n to 0 and is passed over, and the second is
    // returned. The keys localdxid, localping and localdxid2 answer 0 when this gives null.
    if (p != nullptr && p->remote == 0 && n-- == 0) return p;
  }
  return nullptr;
}

// The part of MapPath after the last '/', less its final five characters, whatever they are:
// "a/bridge.1234" gives "bridge". A file name of five characters or fewer gives an empty text.
std::string MapName() {
  const std::string& path = MapInfo().MapPath;
  const size_t slash = path.find_last_of('/');
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  return file.size() > 5 ? file.substr(0, file.size() - 5) : std::string();
}

// Screen width 800 answers "2" and 1024 answers "3"; every other width answers "1".
std::string RMode() {
  const int width = ScreenWidth();
  return width == 800 ? "2" : width == 1024 ? "3" : "1";
}

// One question and the function that answers it. Names must be written in lower case, since the
// asked key is lowered before the comparison. The answer is a plain function pointer, so a lambda
// in the table cannot capture anything and reads the game state at the moment of the call. Some
// answers are derived: GameSeconds of 125 gives time_min 2 and time_sec 5, and a warmupleft of 500
// is reported as 10.
struct Key {
  const char* name;
  std::string (*answer)();
};

// In the order they are compared.
const Key kKeys[] = {
    {"rootdir", [] { return MapSearch().BaseDir; }},
    {"gamedir", [] { return MapSearch().GameDir; }},
    {"mapname", MapName},
    {"mapfilename", [] { return MapInfo().MapPath; }},
    {"mapinternalname", [] { return MapInfo().MapTitle.Str(); }},
    {"mapauthor", [] { return MapInfo().MapAuthor.Str(); }},
    {"mapcrc32", [] { return Num(MapInfo().MapCrc); }},
    {"playerscount", [] { return Num(OccupiedSlots()); }},
    {"playerscount_red", [] { return Num(CountRedPlayers()); }},
    {"playerscount_blue", [] { return Num(CountBluePlayers()); }},
    {"locationscount", [] { return Num(CountLocations()); }},
    {"teamscore_red", [] { return Num(GetRedTeamScore()); }},
    {"teamscore_blue", [] { return Num(GetBlueTeamScore()); }},
    {"gamesudden", [] { return Num(MatchFlow().gamesudden); }},
    {"timelimit", [] { return Num(Vars().timelimit); }},
    {"fraglimit", [] { return Num(Vars().fraglimit); }},
    {"capturelimit", [] { return Num(Vars().capturelimit); }},
    {"domlimit", [] { return Num(Vars().domlimit); }},
    {"overtime", [] { return Num(MatchFlow().overtime); }},
    {"ctfflagstatus_red", [] { return Num(Ctf().ctfflagstatus_red); }},
    {"ctfflagstatus_blue", [] { return Num(Ctf().ctfflagstatus_blue); }},
    {"clientid", [] { return Num(Net().clientid); }},
    {"time_min", [] { return Num(MatchFlow().GameSeconds / 60); }},
    {"time_sec", [] { return Num(MatchFlow().GameSeconds % 60); }},
    {"warmupleft", [] { return Num(Match().warmupleft / 50); }},
    {"gametype", [] { return std::string(GameTypeShortName(Vars().gametype)); }},
    {"bricks_x", [] { return Num(Grid().bricks_x); }},
    {"bricks_y", [] { return Num(Grid().bricks_y); }},
    {"warmuparmor", [] { return Num(Vars().warmuparmor); }},
    {"forcerespawn", [] { return Num(Vars().forcerespawn); }},
    {"sv_maxplayers", [] { return Num(Vars().sv_maxplayers); }},
    {"vrlversion", [] { return std::string(kProtocolVersion); }},
    {"sv_teamdamage", [] { return Flag(Vars().sv_teamdamage != 0); }},
    {"railarenainstagib", [] { return Flag(Vars().railarenainstagib != 0); }},
    {"netstatus", [] { return Num(RoleByte(NetworkRole())); }},
    {"rev5", [] { return std::string("yes"); }},
    {"rev6", [] { return std::string("yes"); }},
    {"localdxid", [] { return Num(LocalPlayer(0) ? LocalPlayer(0)->dxid : 0); }},
    {"localping", [] { return Num(LocalPlayer(0) ? LocalPlayer(0)->ping : 0); }},
    {"localdxid2", [] { return Num(LocalPlayer(1) ? LocalPlayer(1)->dxid : 0); }},
    {"r_mode", RMode},
};

}  // namespace

// Reads the key, then walks kKeys from the top and lets the first equal name answer. Both checks
// come before the search, so no answer function runs for a call that is refused for its text or
// its buffer.
void BD_GetSystemVariable(PluginBytes name, uint8_t* result) {
  std::string key;
  if (!ReadPluginText(name, key)) {
    BotFault("BD_GetSystemVariable", "a text shorter than its length byte");
    return;
  }
  if (result == nullptr) {
    BotFault("BD_GetSystemVariable", "no answer buffer");
    return;
  }
  // Lowering the key makes "MapName" and "mapname" the same question.
  key = LowerCase(key);
  for (const Key& k : kKeys) {
    // Whole names are compared, so "playerscount" is not taken for "playerscount_red" and the
    // table's order does not matter while its names differ.
    if (key != k.name) continue;
    // Paths may be longer than a short string holds: cut to 255.
    WriteShortString(result, k.answer());
    return;
  }
  BotFault("BD_GetSystemVariable", "an unknown key");
}

}  // namespace vrl
