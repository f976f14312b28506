#include "game/console/console_vars.h"

#include <cmath>
#include <cstdio>

#include "common/byte_io.h"
#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_services.h"
#include "game/console/console_state.h"
#include "game/frame/camera.h"
#include "game/frame/frame_state.h"
#include "game/frame/gamma.h"
#include "game/frame/hud.h"
#include "game/sound/models.h"
#include "game/sound/sound_commands.h"
#include "game/world/console_print.h"
#include "game/world/map_grid.h"
#include "game/world/match_start.h"
#include "game/world/match_state.h"
#include "game/world/player_io.h"
#include "game/world/world_services.h"

namespace vrl {
namespace {

constexpr uint8_t kMmpServerOptionChange = 0x57;

// Row builders; the width follows from the field's type.
VarWidth WidthOf(uint8_t*) { return VarWidth::kU8; }
VarWidth WidthOf(uint16_t*) { return VarWidth::kU16; }
VarWidth WidthOf(int32_t*) { return VarWidth::kI32; }
VarWidth WidthOf(uint32_t*) { return VarWidth::kU32; }
VarWidth WidthOf(float*) { return VarWidth::kF32; }

struct Opt {
  uint8_t refuse = 0;
  VarBroadcast broadcast = VarBroadcast::kNone;
  VarSpecial special = VarSpecial::kNone;
};

// The parts every row has.
template <typename T>
VarRow Row(const char* name, VarForm form, T* field, bool saved, const Opt& o) {
  VarRow r;
  r.name = name;
  r.form = form;
  r.width = WidthOf(field);
  r.field = field;
  r.saved = saved;
  r.refuse = o.refuse;
  r.broadcast = o.broadcast;
  r.special = o.special;
  return r;
}

// Switch: print "\"name\" is \"v\". Default is \"d\". Possible range 0-1."
template <typename T>
VarRow Sw(const char* name, T* field, const char* def, bool saved, Opt o = {}) {
  VarRow r = Row(name, VarForm::kSwitch, field, saved, o);
  r.default_text = def;
  r.tail = std::string("\". Default is \"") + def + "\". Possible range 0-1.";
  r.lo = 0;
  r.hi = 1;
  return r;
}

// Plain switch: print "\"name\" is \"v\". Default \"d\". Possible range 0-1."
template <typename T>
VarRow Plain(const char* name, T* field, const char* def, const char* tail = nullptr) {
  VarRow r = Sw(name, field, def, true);
  r.form = VarForm::kPlainSwitch;
  r.tail = tail ? std::string(tail) : std::string("\". Default \"") + def + "\". Possible range 0-1.";
  return r;
}

template <typename T>
VarRow Num(const char* name, T* field, const char* tail, int32_t bad, int64_t lo, int64_t hi, uint8_t steps,
           bool saved, Opt o = {}) {
  VarRow r = Row(name, VarForm::kNumber, field, saved, o);
  r.tail = tail;
  r.bad = bad;
  r.lo = lo;
  r.hi = hi;
  r.steps = steps;
  return r;
}

constexpr uint8_t kStrictByte = kVarClean | kVarComplain | kVarClampByte;
constexpr uint8_t kCleanComplain = kVarClean | kVarComplain;
constexpr uint8_t kComplainWord = kVarComplain | kVarClampWord;

std::vector<VarRow> BuildTable() {
  GameVars& v = Vars();
  const Opt cl{kRefuseClient | kRefuseLocked, VarBroadcast::kMatchSettings};
  std::vector<VarRow> t;
  auto add = [&](VarRow r) { t.push_back(std::move(r)); };

  // Console and message variables.
  add(Num("ch_conheight", &v.ch_conheight, "\". Default \"240\". Range 64-480.", 240, 64, 480, 0, true,
          {0, VarBroadcast::kNone, VarSpecial::kConHeight}));
  add(Num("ch_conspeed", &v.ch_conspeed, "\". Default \"32\". Range 1-480.", 64, 1, 480, 0, true));
  add(Num("ch_conalpha", &v.ch_conalpha, "\". Default \"238\". Range 1-255.", 238, 1, 255, 0, true));
  add(Num("messagetime", &v.messagetime, "\". Default is \"125\". Possible range 0-500.", 125, 0, 500, 0, true));
  add(Sw("ch_constretch", &v.ch_constretch, "1", true));
  add(Sw("net_showbandwidth", &v.net_showbandwidth, "0", false));

  // Head-up display and bars.
  add(Num("ch_hudwidth", &v.ch_hudwidth, "\". Default is \"32\". Possible range is 8-128.", 32, 8, 128, kStrictByte,
          true));
  add(Num("ch_hudheight", &v.ch_hudheight, "\". Default is \"32\". Possible range is 8-128.", 32, 8, 128,
          kStrictByte, true));
  add(Num("ch_hudx", &v.ch_hudx, "\". Default is \"320\". Possible range is 0-640.", 320, 0, 640, kCleanComplain,
          true));
  add(Num("ch_hudy", &v.ch_hudy, "\". Default is \"432\". Possible range is 0-500.", 432, 0, 500, kCleanComplain,
          true));
  add(Num("ch_hudalpha", &v.ch_hudalpha, "\". Default is \"200\". Possible range is 20-255.", 200, 20, 255,
          kStrictByte, true));
  add(Num("ch_hudstretch", &v.ch_hudstretch, "\". Default is \"6\". Possible range is 3-15.", 6, 3, 15, kStrictByte,
          true));
  add(Num("ch_hudvisible", &v.ch_hudvisible, "\". Default is \"1\". [0-none; 1-large maps; 2-always]", 1, 0, 2,
          kStrictByte, true, {0, VarBroadcast::kNone, VarSpecial::kHudVisible}));
  add(Num("barposition", &v.barposition, "\". Default is \"427\". Possible range is 0-427.", 427, 0, 427,
          kComplainWord, true));
  add(Num("r_statusbaralpha", &v.r_statusbaralpha, "\". Default \"221\". Range 0-255.", 187, 0, 255, 0, true));
  add(Num("fragbarx", &v.fragbarx, "\". Default \"0\". Range 0-620.", 0, 0, 620, 0, true));
  add(Num("fragbary", &v.fragbary, "\". Default \"464\". Range 0-464.", 464, 0, 464, 0, true));
  add(Num("ch_teambar_color", &v.ch_teambar_color, "\". Default \"6\". Range 0-13.", 13, 0, 13, 0, true));
  add(Num("ch_teambar_style", &v.ch_teambar_style, "\". Default \"1\". Range 0-3.", 1, 0, 3, 0, true));
  add(Num("ch_dombarstyle", &v.ch_dombarstyle, "\". Default \"1\". Range 0-3.", 0, 0, 3, 0, true));
  add(Num("ch_dombarpos", &v.ch_dombarpos, "\". Default \"0\". Range 0-400.", 0, 0, 400, 0, true));
  add(Num("crosstype", &v.crosstype, "\". Default is \"1\". Possible range is 0-9.", 1, 0, 9, kStrictByte, true));
  add(Num("p2crosstype", &v.p2crosstype, "\". Default is \"1\". Possible range is 0-9.", 1, 0, 9, kStrictByte,
          true));
  add(Num("crosscolor", &v.crosscolor, "\". Default is \"7\". Possible range is 1-8.", 7, 1, 8, kStrictByte, true));
  add(Num("p2crosscolor", &v.p2crosscolor, "\". Default is \"7\". Possible range is 1-8.", 7, 1, 8, kStrictByte,
          true));
  add(Num("menucolor", &v.menucolor, "\". Default \"5\". Range 0-13.", 1, 0, 13, 0, true));
  for (auto* f : {&v.weapbartime, &v.p2weapbartime}) {
    VarRow r = Num(f == &v.weapbartime ? "weapbartime" : "p2weapbartime", f,
                   "\". Default is \"100\". Possible range is 0-250.", 0, 0, 250, kVarComplain, true);
    r.form = VarForm::kHeld;
    add(r);
  }
  add(Sw("ch_hudshadow", &v.ch_hudshadow, "1", true));
  add(Sw("ch_hudicons", &v.ch_hudicons, "1", true));
  add(Sw("drawfragbar", &v.drawfragbar, "0", true));
  add(Sw("ch_teambar_showmyself", &v.ch_teambar_showmyself, "1", true));
  add(Sw("ch_showrecordinglabel", &v.ch_showrecordinglabel, "1", true));
  add(Sw("ch_showfollowinglabel", &v.ch_showfollowinglabel, "1", true));
  add(Sw("ch_qwscoreboard", &v.ch_qwscoreboard, "1", true));
  add(Sw("drawtime", &v.drawtime, "1", true));
  add(Sw("transparentstats", &v.transparentstats, "0", true));
  add(Sw("shownickatsb", &v.shownickatsb, "0", true));
  add(Sw("autoshownick", &v.autoshownick, "1", true));
  add(Sw("showmapinfo", &v.showmapinfo, "1", true, {0, VarBroadcast::kNone, VarSpecial::kMapInfo}));
  add(Plain("barflash", &v.barflash, "0"));
  add(Plain("drawfps", &v.drawfps, "0"));
  add(Plain("drawnumobjects", &v.drawnumobjects, "0"));
  add(Plain("drawbackground", &v.drawbackground, "0"));
  add(Plain("gibblood", &v.gibblood, "0"));
  add(Plain("menuanimation", &v.menuanimation, "0", "\". Default is \"0\". Possible range is 0-1."));
  add(Num("shownick", &v.shownick, "\". Default is \"1\". Possible range 0-2. [1-at all; 2-at all, but not self]", 0,
          0, 2, 0, false, {0, VarBroadcast::kNone, VarSpecial::kShowNick}));

  // Background and screen.
  add(Num("gamma", &v.gamma, "\". Default is \"10\". Range is 0 - 20.", 10, 0, 20, 0, true,
          {0, VarBroadcast::kNone, VarSpecial::kGamma}));
  add(Num("bg", &v.bg, "\". Default is \"1\". Possible range 1-8.", 1, 1, 8, 0, true));
  {
    VarRow r = Num("fill_bgr", &v.fill_bgr, "\". Default is \"$000000\". Possible range $000000-$FFFFFF.", 0, 0,
                   0xFFFFFF, 0, true);
    r.form = VarForm::kColor;
    add(r);
  }
  add(Sw("allowmapschangebg", &v.allowmapschangebg, "1", true));
  add(Sw("r_bgmotion", &v.r_bgmotion, "0", true));

  // Effects and gore.
  add(Num("r_fx_smoke", &v.r_fx_smoke, "\". Default \"1\". Range 0-2.", 1, 0, 2, 0, true));
  add(Num("r_railstyle", &v.r_railstyle, "\". Default \"0\". Range 0-3.", 0, 0, 3, 0, true));
  add(Num("r_railwidth", &v.r_railwidth, "\". Default \"8\". Range 0-12.", 0, 0, 12, 0, true));
  add(Num("railtrailtime", &v.railtrailtime, "\". Default is \"10\". Possible value 1-17.", 10, 1, 17,
          kVarClampByte, true));
  add(Num("railcolor", &v.railcolor, "\". Default is \"1\". Possible range is 1-8.", 1, 1, 8, kStrictByte, true));
  add(Num("p2railcolor", &v.p2railcolor, "\". Default is \"1\". Possible range is 1-8.", 1, 1, 8, kStrictByte,
          true));
  add(Num("r_wateralpha", &v.r_wateralpha, "\". Default \"187\". Range 25-255.", 187, 25, 255, 0, true));
  add(Num("r_markstime", &v.r_markstime, "\". Default is \"10\". Possible range is 0-45.", 10, 0, 45, kStrictByte,
          false));
  add(Num("r_massacre", &v.r_massacre, "\". Default is \"0\". Possible range 0-5", 0, 0, 5, 0, true,
          {0, VarBroadcast::kNone, VarSpecial::kMassacre}));
  add(Num("madness", &v.madness, "\". Default \"0\". Range 0-10.", 10, 0, 10, 0, false));
  add(Num("meatlevel", &v.meatlevel, "\". Default is \"1\". Possible range is 0-3.", 1, 0, 3, kStrictByte, true));
  add(Num("corpsetime", &v.corpsetime, "\". Default is \"10\". Possible range 0-60.", 2, 0, 60, 0, true));
  add(Sw("r_fx_explo", &v.r_fx_explo, "1", true));
  add(Sw("r_fx_quad", &v.r_fx_quad, "1", true));
  add(Sw("r_fx_shaft", &v.r_fx_shaft, "1", true));
  add(Sw("r_fx_shotgun", &v.r_fx_shotgun, "1", true));
  add(Sw("r_fx_rail", &v.r_fx_rail, "1", true));
  add(Sw("r_fx_plasma", &v.r_fx_plasma, "1", true));
  add(Sw("r_fx_rlbfg", &v.r_fx_rlbfg, "1", true));
  add(Sw("r_altgrenades", &v.r_altgrenades, "1", true));
  add(Sw("r_animatedarmors", &v.r_animatedarmors, "1", true));
  add(Sw("r_animatedmega", &v.r_animatedmega, "1", true));
  add(Sw("r_markemptydeath", &v.r_markemptydeath, "0", true));
  add(Sw("r_railsmooth", &v.r_railsmooth, "1", true));
  add(Sw("r_railprogressivealpha", &v.r_railprogressivealpha, "1", true));
  add(Sw("r_transparentbulletmarks", &v.r_transparentbulletmarks, "1", true));
  add(Sw("r_flashingitems", &v.r_flashingitems, "1", true));
  add(Sw("r_alphaitemsrespawn", &v.r_alphaitemsrespawn, "1", true));
  add(Sw("r_transparentexplosions", &v.r_transparentexplosions, "1", true));
  add(Sw("r_drawbubbles", &v.r_drawbubbles, "1", true));
  add(Sw("cg_swapskins", &v.cg_swapskins, "0", false, {0, VarBroadcast::kNone, VarSpecial::kSwapSkins}));
  add(Sw("cl_avimode", &v.cl_avimode, "0", true, {0, VarBroadcast::kNone, VarSpecial::kAviMode}));
  add(Num("cameratype", &v.cameratype, "\". Default is \"1\". Possible range 0-1.", 1, 0, 1, 0, false,
          {0, VarBroadcast::kNone, VarSpecial::kCameraType}));

  // Input and player preferences.
  add(Num("sensitivity", &v.sensitivity, "\". Default is \"4\". Possible range is 1-9.", 4, 1, 9, kStrictByte, true));
  add(Num("keybsensitivity", &v.keybsensitivity, "\". Default is \"3\". Possible range is 1-9.", 3, 1, 9,
          kStrictByte, true));
  add(Num("m_accelerate", &v.m_accelerate, "\". Default is \"0\". Possible range is 0-15.", 0, 0, 15, kStrictByte,
          true));
  add(Num("keybaccelerate", &v.keybaccelerate, "\". Default is \"0\". Possible range is 0-9.", 0, 0, 9,
          kStrictByte, true));
  add(Num("p2keybaccelerate", &v.p2keybaccelerate, "\". Default is \"0\". Possible range is 0-9.", 0, 0, 9,
          kStrictByte, true));
  add(Num("mousesmooth", &v.mousesmooth, "\". Default \"0\". Range 0-100. \"0\"=disabled.", 0, 0, 100, 0, true));
  add(Num("weaponswitch_on_end", &v.weaponswitch_on_end, "\". Default is \"1\". Possible range 0-2.", 1, 0, 2, 0,
          true));
  add(Num("p2weaponswitch_on_end", &v.p2weaponswitch_on_end, "\". Default is \"1\". Possible range 0-2.", 1, 0, 2,
          0, true));
  add(Sw("mouselook", &v.mouselook, "1", true));
  add(Sw("m_invert", &v.m_invert, "0", true));
  add(Sw("m_rotated", &v.m_rotated, "0", true));
  add(Sw("gauntletnextweapon", &v.gauntletnextweapon, "1", true));
  add(Sw("p2gauntletnextweapon", &v.p2gauntletnextweapon, "1", true));
  add(Sw("nextwpn_skipempty", &v.nextwpn_skipempty, "0", true));
  add(Sw("p2nextwpn_skipempty", &v.p2nextwpn_skipempty, "0", true));
  add(Num("s_channelapproach", &v.s_channelapproach, "\". Default is \"8\". Possible range is 1-30.", 10, 1, 30,
          kStrictByte, true));
  add(Plain("s_stereo", &v.s_stereo, "1"));
  add(Plain("s_reversestereo", &v.s_reversestereo, "0"));
  add(Plain("hitsound", &v.hitsound, "1"));
  add(Plain("doorsounds", &v.doorsounds, "1"));
  add(Sw("announcer", &v.announcer, "1", true));
  add(Sw("log", &v.log, "1", true));
  add(Num("speeddemo", &v.speeddemo, "\". Normal speed is \"20\". Possible range 0-40.", 20, 0, 40, 0, false,
          {kRefuseNoDemo, VarBroadcast::kNone, VarSpecial::kSpeedDemo}));
  add(Num("testspeeddemo", &v.speeddemo, "\". Normal speed is \"20\". Possible range 0-?.", 20, 0, 100, 0, false,
          {kRefuseNoDemo, VarBroadcast::kNone, VarSpecial::kTestSpeedDemo}));
  add(Num("volume", &v.volume, "\". Default \"100\". Range 0-100.", 100, 0, 100, 0, true,
          {0, VarBroadcast::kNone, VarSpecial::kVolume}));
  add(Num("mp3volume", &v.mp3volume, "\". Default \"100\". Range 0-100.", 100, 0, 100, 0, true,
          {0, VarBroadcast::kNone, VarSpecial::kMp3Volume}));

  // Match limits and rules.
  add(Num("fraglimit", &v.fraglimit, "\". Default is \"0\". Possible range is 0-999.", 25, 0, 999, kComplainWord,
          true, cl));
  add(Num("timelimit", &v.timelimit, "\". Default is \"10\". Possible range is 0-999.", 0, 0, 999, kComplainWord,
          true, cl));
  add(Num("capturelimit", &v.capturelimit, "\". Default is \"5\". Possible range is 0-250.", 0, 0, 250,
          kComplainWord, true, cl));
  add(Num("domlimit", &v.domlimit, "\". Default is \"300\". Possible range is 0-10000.", 0, 0, 10000, kComplainWord,
          true, cl));
  add(Num("warmup", &v.warmup, "\". Default is \"10\". Possible range is 3-999.", 10, 3, 999, kComplainWord, true,
          {kRefuseClient, VarBroadcast::kMatchSettings}));
  add(Num("warmuparmor", &v.warmuparmor, "\". Default is \"100\". Possible range is 0-200.", 100, 0, 200,
          kStrictByte, true, {kRefuseClient, VarBroadcast::kMatchSettings}));
  add(Num("forcerespawn", &v.forcerespawn, "\". Default is \"10\". Possible range 2-10.", 10, 2, 10, 0, true, cl));
  add(Num("sync", &v.sync, "\". Default is \"3\". Possible value 1-3. (1=heavy).", 1, 1, 3, 0, true,
          {kRefuseClient | kRefuseLocked, VarBroadcast::kMatchSettings, VarSpecial::kSync}));
  add(Num("sv_overtime", &v.sv_overtime, "\". Default \"5\". Range 0-30.", 5, 0, 30, 0, true,
          {kRefuseLocked, VarBroadcast::kMatchSettings}));
  add(Num("noplayer", &v.noplayer, "\". Default is \"0\". Possible range 0-2.", 0, 0, 2, 0, false));
  add(Sw("sv_teamdamage", &v.sv_teamdamage, "1", true, {kRefuseLocked, VarBroadcast::kMatchSettingsAlways}));
  add(Sw("railarenainstagib", &v.railarenainstagib, "1", true, cl));
  add(Sw("sv_powerup", &v.sv_powerup, "0", true, {0, VarBroadcast::kOption0}));
  add(Sw("sv_mapcycle", &v.sv_mapcycle, "1", true));
  add(Sw("trixmasta", &v.trixmasta, "1", false, {0, VarBroadcast::kNone, VarSpecial::kTrixMasta}));

  // Server capacity and roles.
  add(Num("sv_maxplayers", &v.sv_maxplayers, "\". Default \"4\". Range 2-8.", 8, 2, 8, 0, true,
          {0, VarBroadcast::kLobbyMaxPlayers}));
  add(Num("sv_maxspectators", &v.sv_maxspectators, "\". Default \"4\". Range 1-4.", 4, 1, 4, 0, true));
  add(Sw("sv_allowspectators", &v.sv_allowspectators, "0", true));
  add(Sw("sv_allowjoinmatch", &v.sv_allowjoinmatch, "1", true, {kRefuseClient}));
  add(Sw("sv_dedicated", &v.sv_dedicated, "0", true, {kRefuseMenu}));
  add(Sw("spectator", &v.spectator, "0", false, {kRefuseMenu}));
  add(Sw("sv_allow_r_mode", &v.sv_allow_r_mode, "0", true, {0, VarBroadcast::kOption1}));
  add(Sw("sv_testplayer2", &v.sv_testplayer2, "0", false, {kRefuseClient}));

  // Votes.
  add(Sw("sv_allowvote", &v.sv_allowvote, "1", true));
  const std::pair<const char*, uint8_t*> votes[] = {
      {"sv_allowvote_restart", &v.sv_allowvote_restart},
      {"sv_allowvote_fraglimit", &v.sv_allowvote_fraglimit},
      {"sv_allowvote_timelimit", &v.sv_allowvote_timelimit},
      {"sv_allowvote_capturelimit", &v.sv_allowvote_capturelimit},
      {"sv_allowvote_domlimit", &v.sv_allowvote_domlimit},
      {"sv_allowvote_ready", &v.sv_allowvote_ready},
      {"sv_allowvote_map", &v.sv_allowvote_map},
      {"sv_allowvote_warmup", &v.sv_allowvote_warmup},
      {"sv_allowvote_warmuparmor", &v.sv_allowvote_warmuparmor},
      {"sv_allowvote_forcerespawn", &v.sv_allowvote_forcerespawn},
      {"sv_allowvote_sync", &v.sv_allowvote_sync},
      {"sv_allowvote_sv_teamdamage", &v.sv_allowvote_sv_teamdamage},
      {"sv_allowvote_net_predict", &v.sv_allowvote_net_predict},
      {"sv_allowvote_sv_maxplayers", &v.sv_allowvote_sv_maxplayers},
      {"sv_allowvote_sv_powerup", &v.sv_allowvote_sv_powerup},
  };
  for (const auto& [name, field] : votes) add(Sw(name, field, "1", true));
  add(Num("sv_vote_percent", &v.sv_vote_percent, "\". Default \"60\". Range 1-100.", 60, 1, 100, 0, true));

  // Network tuning.
  add(Num("snaps", &v.snaps, "\". Default \"2\". Range 0-8.", 3, 0, 8, 0, true));
  add(Sw("net_guaranteed", &v.net_guaranteed, "1", false));
  add(Sw("net_predict", &v.net_predict, "1", true));
  {
    VarRow r = Num("net_coordinterpolate", &v.net_coordinterpolate, "\". Default \"85\". Range 0-100. 0=disabled.", 85,
                   0, 100, 0, false);
    r.form = VarForm::kFloat;
    add(r);
  }
  add(Sw("c_autoconnectoninvite", &v.c_autoconnectoninvite, "1", true));
  return t;
}

std::string Str(int64_t v) { return std::to_string(v); }

void SetValue(const VarRow& row, int64_t value) {
  switch (row.width) {
    case VarWidth::kU8: *static_cast<uint8_t*>(row.field) = static_cast<uint8_t>(value); break;
    case VarWidth::kU16: *static_cast<uint16_t*>(row.field) = static_cast<uint16_t>(value); break;
    case VarWidth::kI32: *static_cast<int32_t*>(row.field) = static_cast<int32_t>(value); break;
    case VarWidth::kU32: *static_cast<uint32_t*>(row.field) = static_cast<uint32_t>(value); break;
    case VarWidth::kF32: *static_cast<float*>(row.field) = static_cast<float>(value); break;
  }
}

std::string HexText(uint32_t value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%03X", value);
  return buf;
}

bool IsServer() { return NetworkRole() == 1; }

// Tests the refusals of a row on the set path; prints and returns true when
// one applies.
bool Refused(const VarRow& row) {
  const uint8_t role = NetworkRole();
  if ((row.refuse & kRefuseClient) && role == 2) {
    ConsolePrint("server side command.");
    return true;
  }
  if ((row.refuse & kRefuseLocked) && role == 1 && Console().ServerLocked) {
    ConsolePrint("server commands locked!");
    return true;
  }
  if ((row.refuse & kRefuseMenu) && !InMenu()) {
    ConsolePrint("You can change this variable only at the mainmenu.");
    return true;
  }
  return false;
}

void Broadcast(const VarRow& row) {
  switch (row.broadcast) {
    case VarBroadcast::kMatchSettings:
    case VarBroadcast::kMatchSettingsAlways:
      if (IsServer()) ConsoleToNet().SendMatchSettings();
      break;
    case VarBroadcast::kOption0:
    case VarBroadcast::kOption1:
      if (IsServer()) {
        ByteWriter w;
        w.U8(kMmpServerOptionChange);
        w.U8(row.broadcast == VarBroadcast::kOption0 ? 0 : 1);
        w.U16(static_cast<uint16_t>(VarValue(row)));
        SendToAll(w.Data().data(), w.Data().size(), true);
      }
      break;
    case VarBroadcast::kLobbyMaxPlayers:
      if (!InMenu()) ConsoleToNet().LobbySetMaxPlayers(static_cast<int>(VarValue(row)));
      break;
    case VarBroadcast::kNone: break;
  }
}

void MapInfoAfter(const VarRow& row) {
  // showmapinfo: the map info panel for 8 seconds.
  if (row.special == VarSpecial::kMapInfo && VarValue(row) == 1) MatchFlow().MapInfoTimer = 8;
}

void RunSwitch(const VarRow& row, const ConsoleLine& line) {
  const std::string& w1 = line.word1;
  const bool plain = row.form == VarForm::kPlainSwitch;
  if (w1.empty()) {
    ConsolePrint("\"" + row.name + "\" is \"" + (VarValue(row) == 1 ? "1" : "0") + row.tail);
    MapInfoAfter(row);
    return;
  }
  if (Refused(row)) return;
  if (w1 == "1" || w1 == "0") {
    const int64_t value = w1 == "1" ? 1 : 0;
    if (row.special == VarSpecial::kTrixMasta && value == 1 && VarValue(row) == 0 && !InMenu() &&
        Vars().gametype == 5 && Match().warmupleft > 1)
      ConsoleExecuteLineQuiet("record temp");  // the demo recorder's word, as if typed
    SetValue(row, value);
    if (row.special == VarSpecial::kAviMode) ConsolePrint(value == 1 ? "^2BMP Output" : "^2JPG Output");
    if (plain)
      ConsolePrint("\"" + row.name + "\" is set to \"" + w1 + "\"");
    else
      ConsolePrint(line.word0 + " is set to \"" + w1 + "\"");
    if (row.broadcast != VarBroadcast::kMatchSettingsAlways) Broadcast(row);
  } else if (!plain) {
    ConsolePrint("invalid value \"" + w1 + "\"");
  }
  if (row.broadcast == VarBroadcast::kMatchSettingsAlways) Broadcast(row);
  if (row.special == VarSpecial::kSwapSkins) ReloadPlayerModels();
  MapInfoAfter(row);
}

void PrintNumber(const VarRow& row) {
  const int64_t value = VarValue(row);
  switch (row.form) {
    case VarForm::kColor:
      ConsolePrint("\"" + row.name + "\" is \"$" + HexText(static_cast<uint32_t>(value)) + row.tail);
      return;
    default: break;
  }
  switch (row.special) {
    case VarSpecial::kSync: ConsolePrint(row.name + " is \"" + Str(value) + row.tail); return;
    case VarSpecial::kSpeedDemo:
    case VarSpecial::kTestSpeedDemo: ConsolePrint("\"speeddemo\" is \"" + Str(value) + row.tail); return;
    default: ConsolePrint("\"" + row.name + "\" is \"" + Str(value) + row.tail); return;
  }
}

void RunNumber(const VarRow& row, const ConsoleLine& line) {
  if ((row.refuse & kRefuseNoDemo) && !Match().DemoPlaying) {
    ConsolePrint("available only in demo");
    return;
  }
  if (line.word1.empty()) {
    PrintNumber(row);
    return;
  }
  if (Refused(row)) return;
  if (row.special == VarSpecial::kGamma && Frame().NoGamma != 0) {
    ConsolePrint("No gamma control allowed.");
    return;
  }

  const std::string text = (row.steps & kVarClean) ? CleanNumberText(line.word1) : line.word1;
  int32_t parsed = 0;
  const bool is_number = ParseConsoleInt(text, &parsed);
  int64_t value = 0;

  if (row.form == VarForm::kHeld) {
    if (!is_number) {
      ConsolePrint("\"" + line.word1 + "\" is invalid value.");
      return;
    }
    value = parsed;
  } else if (row.form == VarForm::kColor) {
    if (!is_number || !FitsWidth(parsed, row.width)) {
      ConsolePrint("invalid value, usage: \"fill_bgr $FF0000\"");
      value = row.bad;
    } else {
      value = parsed;
    }
  } else if (row.form == VarForm::kFloat) {
    // Hundredths kept as a float: the typed number divided by 100.
    float f = is_number ? static_cast<float>(parsed / 100.0) : 0.85f;
    if (f < 0.0f) f = 0.0f;
    if (f > 1.0f) f = 1.0f;
    *static_cast<float*>(row.field) = f;
    ConsolePrint("\"" + row.name + "\" is set to \"" + Str(VarValue(row)) + "\"");
    return;
  } else if (!is_number || !FitsWidth(parsed, row.width)) {
    if (row.steps & kVarComplain) ConsolePrint("\"" + line.word1 + "\" is invalid value.");
    value = row.bad;
  } else {
    value = parsed;
  }

  if (row.steps & kVarClampByte) value = ClampByte(static_cast<int32_t>(value));
  if (row.steps & kVarClampWord) value = ClampWord(static_cast<int32_t>(value));
  if (value < row.lo) value = row.lo;
  if (value > row.hi) value = row.hi;

  // Effects that come before the message.
  switch (row.special) {
    case VarSpecial::kConHeight: Console().ConsoleScroll = 0; break;
    case VarSpecial::kGamma:
      SetValue(row, value);
      SetGamma(static_cast<float>(value) / 10.0f);
      break;
    case VarSpecial::kCameraType:
      if (value == 0) {
        Camera().ViewOffsetX = 0;
        Camera().ViewOffsetY = 0;
        if (!InMenu() && !MapIsOneScreen()) value = 1;
      }
      break;
    case VarSpecial::kSpeedDemo:
      Frame().DXTimer.SetFPS(static_cast<int>(value <= 20 ? value + 30 : 2 * value + 30));
      break;
    case VarSpecial::kTestSpeedDemo:
      Frame().DXTimer.SetFPS(static_cast<int>(value + 30));
      break;
    default: break;
  }
  SetValue(row, value);

  const std::string v = Str(value);
  switch (row.special) {
    case VarSpecial::kHudVisible:
      ConsolePrint("\"" + row.name + "\" is set to \"" + v + "\"   [0-none; 1-large maps; 2-always]");
      break;
    case VarSpecial::kShowNick: ConsolePrint(line.word0 + " is set to \"" + v + "\""); break;
    case VarSpecial::kMassacre:
      ConsolePrint(line.word0 + " is set to \"" + v + "\". " +
                   (value == 0 ? std::string(":I") : "^1:" + std::string(static_cast<size_t>(value), 'E')));
      break;
    case VarSpecial::kSpeedDemo:
    case VarSpecial::kTestSpeedDemo: {
      std::string msg = "\"speeddemo\" is set to \"" + v + "\"";
      if (row.special == VarSpecial::kSpeedDemo && Mp3Playing())
        msg += ". ^1WARNING: disbalance with mp3 comment";
      ConsolePrint(msg);
      break;
    }
    case VarSpecial::kVolume:
    case VarSpecial::kMp3Volume:
      ConsolePrint("\"" + row.name + "\" is set to \"" + v + "\".");
      if (row.special == VarSpecial::kMp3Volume && Mp3Playing())
        ConsolePrint("changes will take effect with next track.");
      break;
    default:
      if (row.form == VarForm::kColor)
        ConsolePrint("\"" + row.name + "\" is set to \"$" + HexText(static_cast<uint32_t>(value)) + "\"");
      else
        ConsolePrint("\"" + row.name + "\" is set to \"" + v + "\"");
      break;
  }

  // Effects after the message.
  if (row.special == VarSpecial::kShowNick && (value == 1 || value == 2)) Hud().ShowNickTimer = 0;
  Broadcast(row);
}

// Text settings of the server administration commands.
void CmdRconPassword(const ConsoleLine& line) {
  std::string& pw = Vars().rconpassword;
  if (line.word1.empty()) {
    if (pw.empty())
      ConsolePrint("\"rconpassword\" is undefined. rcon currently disabled.");
    else
      ConsolePrint("\"rconpassword\" is \"" + MaskPassword(pw) + "\". To disable rcon type \"rconpassword unset\"");
    return;
  }
  std::string text = GetWordsFrom(line.raw, 1).substr(0, 50);
  std::string trimmed = text;
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  if (LowerCase(trimmed) == "unset") {
    pw.clear();
    ConsolePrint("\"rconpassword\" is now undefined. Remote control is disabled.");
    return;
  }
  pw = text;
  ConsolePrint("\"rconpassword\" is changed to \"" + MaskPassword(pw) + "\". Remote control is ^5enabled^7.");
}

void CmdSvHostname(const ConsoleLine& line) {
  auto& host = Vars().sv_hostname;
  if (line.word1.empty()) {
    ConsolePrint("\"sv_hostname\" is \"" + host.Str() + "\"");
    return;
  }
  ShortString<50> full(GetWordsFrom(line.raw, 1));
  host = full.View().substr(0, 30);
  ConsolePrint("\"sv_hostname\" is changed to \"" + host.Str() + "^7^n\"");
  if (!InMenu()) ConsoleToNet().LobbySetName(host.Str());
}

void CmdSvMaplistFile(const ConsoleLine& line) {
  auto& file = Vars().sv_maplistfile;
  if (line.word1.empty()) {
    ConsolePrint("\"" + line.word0 + "\" is \"" + file + "\"");
    return;
  }
  file = GetWordsFrom(line.raw, 1);
  ConsolePrint("\"" + line.word0 + "\" is changed to \"" + file + "\"");
}

void CmdSmoke(const ConsoleLine&) { ConsolePrint("use r_fx_smoke 0-2 instead"); }
void CmdFillRgb(const ConsoleLine&) { ConsolePrint("use command \"fill_bgr\""); }
void CmdRMarks(const ConsoleLine&) { ConsolePrint("use r_markstime instead"); }

}  // namespace

const std::vector<VarRow>& VarTable() {
  static const std::vector<VarRow> table = BuildTable();
  return table;
}

const VarRow* FindVar(std::string_view name) {
  for (const auto& row : VarTable())
    if (row.name == name) return &row;
  return nullptr;
}

int64_t VarValue(const VarRow& row) {
  switch (row.width) {
    case VarWidth::kU8: return *static_cast<const uint8_t*>(row.field);
    case VarWidth::kU16: return *static_cast<const uint16_t*>(row.field);
    case VarWidth::kI32: return *static_cast<const int32_t*>(row.field);
    case VarWidth::kU32: return *static_cast<const uint32_t*>(row.field);
    case VarWidth::kF32: {
      const double hundredths = static_cast<double>(*static_cast<const float*>(row.field)) * 100.0;
      return std::isfinite(hundredths) ? static_cast<int64_t>(std::trunc(hundredths)) : 0;
    }
  }
  return 0;
}

std::string VarConfigLine(const VarRow& row) {
  const int64_t value = VarValue(row);
  if (row.form == VarForm::kColor) return row.name + " $" + LowerCase(HexText(static_cast<uint32_t>(value)));
  if (row.form == VarForm::kSwitch || row.form == VarForm::kPlainSwitch)
    return row.name + (value == 1 ? " 1" : " 0");
  return row.name + " " + Str(value);
}

void RunVariable(const VarRow& row, const ConsoleLine& line) {
  if (row.form == VarForm::kSwitch || row.form == VarForm::kPlainSwitch)
    RunSwitch(row, line);
  else
    RunNumber(row, line);
}

bool ParseConsoleInt(std::string_view text, int32_t* out) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return false;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    value = value * base + digit;
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool FitsWidth(int64_t value, VarWidth width) {
  switch (width) {
    case VarWidth::kU8: return value >= 0 && value <= 255;
    case VarWidth::kU16: return value >= 0 && value <= 65535;
    case VarWidth::kU32: return value >= 0;
    case VarWidth::kI32:
    case VarWidth::kF32: return true;
  }
  return false;
}

int32_t ClampByte(int32_t value) {
  const int64_t a = value < 0 ? -static_cast<int64_t>(value) : value;
  return static_cast<int32_t>(a > 255 ? 255 : a);
}

int32_t ClampWord(int32_t value) {
  const int64_t a = value < 0 ? -static_cast<int64_t>(value) : value;
  return static_cast<int32_t>(a > 65535 ? 65535 : a);
}

std::string MaskPassword(std::string_view password) { return std::string(password.size(), '*'); }

void RegisterVariableCommands() {
  RegisterConsoleCommand("rconpassword", CmdRconPassword);
  RegisterConsoleCommand("sv_hostname", CmdSvHostname);
  RegisterConsoleCommand("sv_maplistfile", CmdSvMaplistFile);
  RegisterConsoleCommand("smoke", CmdSmoke);
  RegisterConsoleCommand("fill_rgb", CmdFillRgb);
  RegisterConsoleCommand("r_marks", CmdRMarks);
}

}  // namespace vrl
