// The plug-in the tests load: it takes every host routine, logs every call
// it receives to the file named by VRLBOT_LOG (one line each, flushed), and
// runs the "tb_..." console lines it sees as requests, from its next main
// loop call: add, steer, patch and remove bots, ask queries, read records,
// draw, run console lines; and misbehave: never return from its frame call
// (tb_hang), crash in it (tb_crash) or end the process from it (tb_exit).
// Built in four variants: full (every export), minimal (the required
// exports only), broken (one required export missing) and faultexit (as
// full, with a fault while the loader runs its destructors). A test
// fixture, not a playing bot.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game/botapi/vrl_bot_plugin.h"

namespace {

// Opened by the first Log call that finds VRLBOT_LOG set, then kept for the life of the plug-in.
FILE* g_log = nullptr;

// Without VRLBOT_LOG, or if the file cannot be opened, the line is dropped and the next call tries
// again. Append mode keeps what earlier loads wrote to the same file.
void Log(const char* format, ...) {
  if (g_log == nullptr) {
    const char* path = std::getenv("VRLBOT_LOG");
    if (path == nullptr) return;
    g_log = std::fopen(path, "a");
    if (g_log == nullptr) return;
  }
  va_list args;
  va_start(args, format);
  std::vfprintf(g_log, format, args);
  va_end(args);
  std::fputc('\n', g_log);
  // Flushed line by line, since tb_hang and tb_crash would otherwise leave the last lines stuck in
  // the buffer.
  std::fflush(g_log);
}

// Reads a length-prefixed string: byte 0 is the count and the characters follow, so no terminator
// is needed. The bytes 3, 'b', 'o', 't' give "bot".
std::string Text(const uint8_t* s) { return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : "(null)"; }

// The reverse of Text. A temporary Short lives until the end of the full expression, so its bytes
// can be passed straight to a host routine, but a routine that kept the pointer would be left with
// a dead one.
struct Short {
  VrlShortString bytes{};
  explicit Short(const std::string& s) {
    // The length has to fit in one byte, so a text of 300 characters is cut to its first 255.
    const size_t n = s.size() < 255 ? s.size() : 255;
    bytes[0] = static_cast<uint8_t>(n);
    std::memcpy(bytes + 1, s.data(), n);
  }
};

// The host's routines.
BD_SetAngle_t g_set_angle;
// These pointers are null until the host registers each routine. Those whose register exports
// exist only in the full variants are tested before use.
BD_Text_t g_print, g_register_command, g_execute, g_execute_quiet, g_authorize;
BD_GetSystemVariable_t g_query;
AddBot_t g_add_bot;
BD_BotByte_t g_set_keys, g_select_weapon, g_set_flag;
BD_TestBlocked_t g_test_blocked;
BD_DrawText_t g_draw_text, g_draw_text_map;
BD_GetBrickStructure_t g_brick;
BD_GetObjectStructure_t g_object;
BD_GetSpecialObjectStructure_t g_special;
BD_RemoveBot_t g_remove_bot;
BD_BotSay_t g_say;
BD_DrawTextEx_t g_draw_text_ex;
BD_FillRect_t g_fill_rect;
BD_FillRectMap_t g_fill_quad;
BD_FillRectMapEx_t g_fill_quad_ex;
BD_Rectangle_t g_rectangle;
BD_Line_t g_line;
BD_KeyPressed_t g_key_pressed;
BD_MouseDelta_t g_mouse_delta;
BD_Patch_t g_patch;

// Filled by DLL_CMD and emptied by DLL_MainLoop.
std::vector<std::string> g_requests;  // "tb_" lines waiting for the main loop
// The result of the latest tb_add, and the target of requests that name no bot. It stays set after
// tb_remove; while it is 0 the main loop sends no keys.
uint16_t g_last_bot = 0;
bool g_drawing = false;
std::string g_on_add;  // a line to run from inside the next player-added event
// Only DLL_MainLoop uses this, and the broken variant compiles that out, hence the attribute here
// and on Draw and Run.
[[maybe_unused]] long g_main_loops = 0;
uint8_t g_keys = 0;  // the keys the last bot holds, given again every frame

// Splits at spaces only, so a tab stays inside its word.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ') ++j;
    // Trailing spaces leave j equal to i at the end of the line; without this test they would add
    // an empty word.
    if (j > i) words.push_back(line.substr(i, j - i));
    i = j;
  }
  return words;
}

// The rest of the line after word n.
std::string Rest(const std::string& line, size_t n) {
  // Skips n words and the spaces after them, but keeps later spacing as typed: for "tb_say 1 hi
  // all" and n = 2 the result is "hi  all".
  size_t i = 0;
  for (size_t w = 0; w < n && i < line.size(); ++w) {
    while (i < line.size() && line[i] == ' ') ++i;
    while (i < line.size() && line[i] != ' ') ++i;
  }
  while (i < line.size() && line[i] == ' ') ++i;
  // If the line has n words or fewer, i stops at its size, where substr gives an empty string
  // instead of throwing.
  return line.substr(i);
}

// Base 0 takes decimal, hex and octal: "0x10" is 16 and "010" is 8. The fallback serves only a
// missing word; a word that is no number gives 0.
long Num(const std::vector<std::string>& w, size_t i, long fallback = 0) {
  return i < w.size() ? std::strtol(w[i].c_str(), nullptr, 0) : fallback;
}

// A missing word and the word "last" both mean g_last_bot. Other values are cut to 16 bits, so
// 65537 becomes 1.
uint16_t Bot(const std::vector<std::string>& w, size_t i) {
  return i < w.size() && w[i] != "last" ? static_cast<uint16_t>(Num(w, i)) : g_last_bot;
}

// The optional routines are skipped while null, so the minimal variant still draws its two texts.
[[maybe_unused]] void Draw() {
  if (g_fill_rect) g_fill_rect(10, 10, 40, 30, 0xFF0000FFu, VRLBOT_FX_OPAQUE, 0);  // pure red
  if (g_rectangle) g_rectangle(60, 10, 40, 30, 0xFFFFFFFFu, 0xFF00FF00u, VRLBOT_FX_OPAQUE, 0);
  if (g_fill_quad) g_fill_quad(110, 10, 150, 10, 150, 40, 110, 40, 0xFFFF0000u, VRLBOT_FX_OPAQUE, 0);
  if (g_fill_quad_ex)
    g_fill_quad_ex(160, 10, 200, 10, 200, 40, 160, 40, 0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu,
                   VRLBOT_FX_OPAQUE, 0);
  if (g_line) g_line(10, 60, 100, 60, 0xFFFFFFFFu, VRLBOT_FX_OPAQUE, 0);
  g_draw_text(10, 80, Short("^1bot text").bytes);
  g_draw_text_map(10, 100, Short("map text").bytes);
  if (g_draw_text_ex) g_draw_text_ex(10, 120, Short("ex text").bytes, 9, 0);
  Log("drew");
}

[[maybe_unused]] void Run(const std::string& line) {
  const std::vector<std::string> w = Words(line);
  // Needs at least one word. That holds because DLL_CMD queues only lines that begin with "tb_".
  const std::string& cmd = w[0];
  // Logged before the request acts, so the log names even one that never returns.
  Log("do %s", line.c_str());
  if (cmd == "tb_add") {
    // A bare "tb_add" asks for "bot" with the model "dovav+default" and 2 as the last argument.
    const Short name(w.size() > 1 ? w[1] : "bot"), model(w.size() > 2 ? w[2] : "dovav+default");
    g_last_bot = g_add_bot(name.bytes, model.bytes, static_cast<uint8_t>(Num(w, 3, 2)));
    Log("added %u", g_last_bot);
  } else if (cmd == "tb_remove") {
    g_remove_bot(Bot(w, 1));
  } else if (cmd == "tb_keys") {
    // Remembered for DLL_MainLoop to repeat. The loop skips 0, so for "tb_keys 0" the direct call
    // below is the one that tells the host.
    g_keys = static_cast<uint8_t>(Num(w, 1));
    g_set_keys(g_last_bot, g_keys);
  } else if (cmd == "tb_angle") {
    g_set_angle(g_last_bot, static_cast<uint16_t>(Num(w, 1)));
  } else if (cmd == "tb_weapon") {
    g_select_weapon(g_last_bot, static_cast<uint8_t>(Num(w, 1)));
  } else if (cmd == "tb_flag") {
    g_set_flag(g_last_bot, static_cast<uint8_t>(Num(w, 1)));
  } else if (cmd == "tb_say") {
    // Word 1 is the number and the text starts at word 2, though the host takes them the other way
    // round.
    g_say(g_last_bot, Short(Rest(line, 2)).bytes, static_cast<uint8_t>(Num(w, 1)));
  } else if (cmd == "tb_patch" && g_patch) {
    // The two numbers come first and the bot last, so "tb_patch 1.5 2" acts on the last bot.
    // Without g_patch the request matches no branch and leaves only its "do" line.
    g_patch(Bot(w, 3), w.size() > 1 ? std::strtof(w[1].c_str(), nullptr) : 0.0f,
            w.size() > 2 ? std::strtof(w[2].c_str(), nullptr) : 0.0f);
  } else if (cmd == "tb_query") {
    VrlShortString answer{};
    const Short marker("(unchanged)");
    // The buffer starts with a marker, so a query the host leaves unanswered is logged as
    // "(unchanged)" and not as an empty answer.
    std::memcpy(answer, marker.bytes, sizeof(answer));
    g_query(Short(w.size() > 1 ? w[1] : "").bytes, answer);
    Log("query %s = %s", w.size() > 1 ? w[1].c_str() : "", Text(answer).c_str());
  } else if (cmd == "tb_blocked") {
    Log("blocked %ld %ld = %u", Num(w, 1), Num(w, 2),
        g_test_blocked(static_cast<uint16_t>(Num(w, 1)), static_cast<uint16_t>(Num(w, 2))));
  } else if (cmd == "tb_brick") {
    TBotMapCell c;
    // A fill other than zero tells a field the host set to 0 from one it did not write; an
    // untouched byte reads as 171.
    std::memset(&c, 0xAB, sizeof(c));
    g_brick(static_cast<uint16_t>(Num(w, 1)), static_cast<uint16_t>(Num(w, 2)), &c);
    Log("brick %ld %ld code=%u solid=%u countdown=%d item=%u", Num(w, 1), Num(w, 2), c.code, c.solid, c.countdown,
        c.itemcell);
  } else if (cmd == "tb_object") {
    TBotObjectRecord o{};
    g_object(static_cast<uint16_t>(Num(w, 1)), &o);
    Log("object %ld state=%u name=%s dxid=%u owner=%u x=%.1f y=%.1f", Num(w, 1), o.state, Text(o.objname).c_str(),
        o.dxid, o.owner, o.x, o.y);
  } else if (cmd == "tb_special") {
    TBotSpecialObject s{};
    g_special(static_cast<uint8_t>(Num(w, 1)), &s);
    Log("special %ld used=%u type=%u x=%u y=%u", Num(w, 1), s.used, s.type, s.pos_x, s.pos_y);
  } else if (cmd == "tb_exec") {
    // Rest, not the split words, so the console line keeps its inner spaces.
    g_execute(Short(Rest(line, 1)).bytes);
  } else if (cmd == "tb_quiet") {
    g_execute_quiet(Short(Rest(line, 1)).bytes);
  } else if (cmd == "tb_print") {
    g_print(Short(Rest(line, 1)).bytes);
  } else if (cmd == "tb_auth") {
    g_authorize(Short(w.size() > 1 ? w[1] : "").bytes);
  } else if (cmd == "tb_regcmd") {
    g_register_command(Short(Rest(line, 1)).bytes);
  } else if (cmd == "tb_key" && g_key_pressed) {
    Log("key %ld = %u", Num(w, 1), g_key_pressed(static_cast<uint8_t>(Num(w, 1))));
  } else if (cmd == "tb_mouse" && g_mouse_delta) {
    // Starts at -1 so that a call that writes nothing shows up as "mouse -1 -1".
    int32_t d[2] = {-1, -1};
    g_mouse_delta(d);
    Log("mouse %d %d", d[0], d[1]);
  } else if (cmd == "tb_draw") {
    // "tb_draw" alone turns drawing on and "tb_draw 0" turns it off. DLL_MainLoop draws after its
    // requests, so either takes effect in the same call.
    g_drawing = Num(w, 1, 1) != 0;
  } else if (cmd == "tb_onadd") {
    // A bare "tb_onadd" stores an empty line, which cancels a waiting one.
    g_on_add = Rest(line, 1);
  } else if (cmd == "tb_hang") {
    // Never returns to the host. The 10 ms sleeps keep the hang from using up a processor core.
    for (;;) {
      const timespec pause{0, 10 * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
  } else if (cmd == "tb_exit") {
    // A normal exit, so the exit handlers and static destructors of the whole process still run.
    std::exit(static_cast<int>(Num(w, 1)));
  } else if (cmd == "tb_crash") {
    // A write to an address no process has (not the null pointer, which
    // the undefined-behaviour checks would catch first).
    volatile uintptr_t address = 16;
    *reinterpret_cast<volatile int*>(address) = 1;
  }
}

// The values go through a variable argument list, so their order and types must follow the format
// string exactly.
void LogRecord(const char* what, const TBotPlayerRecord* r) {
  if (r == nullptr) return;
  std::string ammo;
  for (int i = 0; i < 8; ++i) ammo += (i ? "," : "") + std::to_string(r->ammo[i]);
  Log("%s dxid=%u bot=%u dead=%u health=%d armor=%d frags=%d x=%.1f y=%.1f aimx=%.1f aimy=%.1f team=%u "
      "weapon=%u nextweapon=%u typing=%u air=%u regen=%u quad=%u has_rail=%u has_bfg=%u dx=%.1f dy=%.1f ammo=%s "
      "name=%s model=%s",
      what, r->dxid, r->bot, r->dead, r->health, r->armor, r->frags, r->x, r->y, r->aimx, r->aimy, r->team, r->weapon,
      r->nextweapon, r->typing, r->air, r->regen, r->quad, r->has_rail, r->has_bfg, r->dx, r->dy, ammo.c_str(),
      Text(r->name).c_str(), Text(r->model).c_str());
}

// Whether every byte of the record is 0 but those of the fields an added
// player's record carries.
bool ZeroButIdentity(const TBotPlayerRecord* r) {
  TBotPlayerRecord copy;
  // Copied as raw bytes because the check covers any padding too, and the host's record must stay
  // unchanged.
  std::memcpy(&copy, r, sizeof(copy));
  copy.bot = 0;
  // The model is not among the cleared fields, so a record that carries one fails the check.
  copy.x = copy.y = copy.aimx = copy.aimy = 0;
  std::memset(copy.name, 0, sizeof(copy.name));
  copy.dxid = 0;
  const uint8_t* b = reinterpret_cast<const uint8_t*>(&copy);
  for (size_t i = 0; i < sizeof(copy); ++i)
    if (b[i] != 0) return false;
  return true;
}

}  // namespace

// Makes the export for routine group n, which logs the call and hands the pointer to the matching
// Take function.
#define REGISTER_ID(n)                                                \
  VRLBOT_EXPORT void DLL_RegisterProc##n(VrlHostProc p, uint8_t id) { \
    Log("register %d %u", n, id);                                     \
    Take##n(p, id);                                                   \
  }

namespace {
// The host registers five routines through one export and the id says which this is. An unknown id
// is logged by the export but stores nothing.
void Take2(VrlHostProc p, uint8_t id) {
  BD_Text_t t = reinterpret_cast<BD_Text_t>(p);
  if (id == VRLBOT_PROC2_CONSOLEPRINT) g_print = t;
  if (id == VRLBOT_PROC2_REGISTERCOMMAND) g_register_command = t;
  if (id == VRLBOT_PROC2_EXECUTE) g_execute = t;
  if (id == VRLBOT_PROC2_EXECUTEQUIET) g_execute_quiet = t;
  if (id == VRLBOT_PROC2_AUTHORIZE) g_authorize = t;
}
void Take3(VrlHostProc p, uint8_t) { g_query = reinterpret_cast<BD_GetSystemVariable_t>(p); }
void Take4(VrlHostProc p, uint8_t) { g_add_bot = reinterpret_cast<AddBot_t>(p); }
void Take5(VrlHostProc p, uint8_t id) {
  BD_BotByte_t b = reinterpret_cast<BD_BotByte_t>(p);
  if (id == VRLBOT_PROC5_SETKEYS) g_set_keys = b;
  if (id == VRLBOT_PROC5_SELECTWEAPON) g_select_weapon = b;
  if (id == VRLBOT_PROC5_SETBOTFLAG) g_set_flag = b;
}
void Take6(VrlHostProc p, uint8_t) { g_test_blocked = reinterpret_cast<BD_TestBlocked_t>(p); }
void Take7(VrlHostProc p, uint8_t id) {
  BD_DrawText_t d = reinterpret_cast<BD_DrawText_t>(p);
  if (id == VRLBOT_PROC7_DRAWTEXT) g_draw_text = d;
  if (id == VRLBOT_PROC7_DRAWTEXTMAP) g_draw_text_map = d;
}
}  // namespace

VRLBOT_EXPORT void DLL_RegisterProc1(BD_SetAngle_t p) {
  Log("register 1");
  g_set_angle = p;
}
// Must stand below the Take functions, which the expanded exports call.
REGISTER_ID(2)
REGISTER_ID(3)
REGISTER_ID(4)
REGISTER_ID(5)
REGISTER_ID(6)
REGISTER_ID(7)
VRLBOT_EXPORT void DLL_RegisterProc8(BD_GetBrickStructure_t p) {
  Log("register 8");
  g_brick = p;
}
VRLBOT_EXPORT void DLL_RegisterProc9(BD_GetObjectStructure_t p) {
  Log("register 9");
  g_object = p;
}
VRLBOT_EXPORT void DLL_RegisterProc10(BD_GetSpecialObjectStructure_t p) {
  Log("register 10");
  g_special = p;
}
VRLBOT_EXPORT void DLL_RegisterProc11(BD_RemoveBot_t p) {
  Log("register 11");
  g_remove_bot = p;
}
VRLBOT_EXPORT void DLL_RegisterProc12(BD_BotSay_t p) {
  Log("register 12");
  g_say = p;
}

#ifdef VRLBOT_FAULT_AT_UNLOAD
// Runs when the library is unloaded, or at process exit if it is still loaded then.
__attribute__((destructor)) static void FaultAtUnload() {
  // The pointer itself is volatile too, so the compiler has to read it and cannot see in advance
  // that the store goes to null.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
#endif

VRLBOT_EXPORT void DLL_EVENT_BeginGame(void) { Log("event BeginGame"); }
VRLBOT_EXPORT void DLL_EVENT_ResetGame(void) { Log("event ResetGame"); }
VRLBOT_EXPORT void DLL_EVENT_MapChanged(void) { Log("event MapChanged"); }
VRLBOT_EXPORT void DLL_SYSTEM_UpdatePlayer(const TBotPlayerRecord* player) { LogRecord("update", player); }

#ifndef VRLBOT_BROKEN
VRLBOT_EXPORT void DLL_MainLoop(void) {
  Log("mainloop %ld", ++g_main_loops);
  // Requests made while these run wait for the next call.
  std::vector<std::string> requests;
  // Swapping empties the queue first. A request may run a console line that comes back through
  // DLL_CMD, and growing the vector being walked would invalidate the loop.
  requests.swap(g_requests);
  for (const std::string& r : requests) Run(r);
  // A new life starts with no key held: the bot is steered every frame.
  if (g_keys != 0 && g_last_bot != 0) g_set_keys(g_last_bot, g_keys);
  if (g_drawing) Draw();
}
#endif

VRLBOT_EXPORT void DLL_SYSTEM_AddPlayer(const TBotPlayerRecord* player) {
  LogRecord("added-record", player);
  Log("added-record zero-but-identity=%d", ZeroButIdentity(player) ? 1 : 0);
  if (!g_on_add.empty()) {
    // Copied and cleared before it runs: if the line adds another player, this event is entered
    // again and must not find it still set.
    const std::string line = g_on_add;
    g_on_add.clear();
    Log("on add: %s", line.c_str());
    // Goes to the host at once, from inside the event, and not through the request queue.
    g_execute(Short(line).bytes);
  }
}
VRLBOT_EXPORT void DLL_SYSTEM_RemoveAllPlayers(void) { Log("event RemoveAllPlayers"); }
VRLBOT_EXPORT void DLL_SYSTEM_RemovePlayer(uint16_t dxid) { Log("event RemovePlayer %u", dxid); }
VRLBOT_EXPORT void DLL_AddModel(const uint8_t* model) { Log("model %s", Text(model).c_str()); }
VRLBOT_EXPORT void DLL_DMGReceived(uint16_t target, uint16_t attacker, uint16_t damage) {
  Log("event Damage %u %u %u", target, attacker, damage);
}
VRLBOT_EXPORT void DLL_ChatReceived(uint16_t dxid, const uint8_t* text) {
  Log("event Chat %u %s", dxid, Text(text).c_str());
}
// Takes a plain C string, unlike the length-prefixed text of the chat and console events. The line
// is only queued here, as a copy, and runs from the next main loop call.
VRLBOT_EXPORT void DLL_CMD(const char* line) {
  Log("event CMD %s", line);
  if (std::strncmp(line, "tb_", 3) == 0) g_requests.emplace_back(line);
}
// Also the plug-in's start-up step: it calls g_register_command and perhaps g_authorize, so the
// host must have made its DLL_RegisterProc2 calls before this one.
VRLBOT_EXPORT void DLL_QUERY_VERSION(uint8_t* version) {
#if defined(VRLBOT_MINIMAL) || defined(VRLBOT_BROKEN)
  const Short v("vrltestbot minimal 1");
#else
  const Short v("vrltestbot full 1");
#endif
  // Copies the whole array and not just the text, so the host's buffer must have room for a full
  // VrlShortString.
  std::memcpy(version, v.bytes, sizeof(v.bytes));
  Log("version");
  g_register_command(Short("tb_add").bytes);
  g_register_command(Short("tb_exec").bytes);
  // A plug-in authorizes itself at once, before any event reaches it.
  if (const char* word = std::getenv("VRLBOT_AUTH")) {
    Log("authorize %s", word);
    g_authorize(Short(word).bytes);
  }
}

#if !defined(VRLBOT_MINIMAL) && !defined(VRLBOT_BROKEN)
VRLBOT_EXPORT void DLL_EVENT_ConsoleMessage(const uint8_t* text) { Log("event ConsoleMessage %s", Text(text).c_str()); }
// This and the register exports below are absent from the minimal and broken variants, where their
// pointers stay null.
VRLBOT_EXPORT void DLL_RegisterProc13(BD_DrawTextEx_t p) {
  Log("register 13");
  g_draw_text_ex = p;
}
VRLBOT_EXPORT void DLL_RegisterProcFX_FillRect(BD_FillRect_t p) {
  Log("register FillRect");
  g_fill_rect = p;
}
VRLBOT_EXPORT void DLL_RegisterProcFX_FillRectMap(BD_FillRectMap_t p) {
  Log("register FillRectMap");
  g_fill_quad = p;
}
VRLBOT_EXPORT void DLL_RegisterProcFX_FillRectMapEx(BD_FillRectMapEx_t p) {
  Log("register FillRectMapEx");
  g_fill_quad_ex = p;
}
VRLBOT_EXPORT void DLL_RegisterProcFX_Rectangle(BD_Rectangle_t p) {
  Log("register Rectangle");
  g_rectangle = p;
}
VRLBOT_EXPORT void DLL_RegisterProcFX_Line(BD_Line_t p) {
  Log("register Line");
  g_line = p;
}
VRLBOT_EXPORT void DLL_RegisterKeyPressed(BD_KeyPressed_t p) {
  Log("register KeyPressed");
  g_key_pressed = p;
}
VRLBOT_EXPORT void DLL_RegisterMouseDelta(BD_MouseDelta_t p) {
  Log("register MouseDelta");
  g_mouse_delta = p;
}
VRLBOT_EXPORT void DLL_RegisterProcPatch(BD_Patch_t p) {
  Log("register Patch");
  g_patch = p;
}
VRLBOT_EXPORT void DLL_EVENT_ItemTaken(uint8_t column, uint8_t row, uint8_t code, uint16_t dxid) {
  Log("event ItemTaken %u %u %u %u", column, row, code, dxid);
}
VRLBOT_EXPORT void DLL_EVENT_DroppableWeaponTaken(uint16_t object, uint16_t player) {
  Log("event WeaponTaken %u %u", object, player);
}
#endif
