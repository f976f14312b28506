// Console variables: plain global settings that every subsystem reads
// directly. The console (game/console) binds each to its name, default and
// range; the storage lives here, below every reader.
#pragma once
#include <cstdint>
#include <string>

#include "common/short_string.h"

namespace vrl {

struct GameVars {
  uint16_t messagetime = 125;  // frames a new message line stays on screen
  uint8_t log = 1;             // 0/1: save the console window's lines to LOG.txt at exit

  // Sound and music (read by PlaySoundAt and the music players).
  uint8_t volume = 100;            // sample volume 0..100; 0 plays nothing
  uint8_t mp3volume = 100;         // music volume 0..100, applied when a track starts
  uint8_t s_stereo = 1;            // 0/1: pan positioned sounds
  uint8_t s_reversestereo = 0;     // 0/1: swap the ears
  uint8_t s_channelapproach = 8;   // 1..30: divisor of the stereo pan

  // Player names and models (text settings; writeconfig saves the first four).
  ShortString<255> name{"player"};
  ShortString<255> p2name{"player2"};
  ShortString<255> model{"dovav+default"};
  ShortString<255> p2model{"dovav+blue"};
  ShortString<30> enemymodel;      // empty = undefined
  ShortString<30> teammodel;       // empty = undefined
  uint8_t cg_swapskins = 0;        // 0/1: exchange the "+red" and "+blue" skins

  // Console and on-screen messages.
  uint16_t ch_conheight = 240;     // 64..480: height of the open console in pixels
  uint16_t ch_conspeed = 32;       // 1..480: pixels the console moves per frame
  uint32_t ch_conalpha = 238;      // 1..255: console background opacity
  uint8_t ch_constretch = 1;       // 0/1: stretch the console picture
  uint8_t net_showbandwidth = 0;   // 0/1: traffic display and resend trace

  // Head-up display, bars and scoreboards.
  uint8_t ch_hudwidth = 16;        // 8..128
  uint8_t ch_hudheight = 32;       // 8..128
  uint16_t ch_hudx = 320;          // 0..640
  uint16_t ch_hudy = 432;          // 0..500
  uint32_t ch_hudalpha = 200;      // 20..255
  uint8_t ch_hudstretch = 6;       // 3..15
  uint8_t ch_hudvisible = 1;       // 0 none, 1 large maps, 2 always
  int32_t barposition = 427;       // 0..427
  uint32_t r_statusbaralpha = 221; // 0..255
  uint16_t fragbarx = 0;           // 0..620
  uint16_t fragbary = 464;         // 0..464
  uint8_t ch_teambar_color = 6;    // 0..13
  uint8_t ch_teambar_style = 1;    // 0..3
  uint8_t ch_dombarstyle = 1;      // 0..3
  uint16_t ch_dombarpos = 0;       // 0..400
  uint8_t crosstype = 1, p2crosstype = 1;     // 0..9
  uint8_t crosscolor = 7, p2crosscolor = 7;   // 1..8
  uint8_t menucolor = 6;           // 0..13
  uint8_t weapbartime = 100, p2weapbartime = 100;  // 0..250 frames
  uint8_t ch_hudshadow = 1, ch_hudicons = 1, drawfragbar = 1, ch_teambar_showmyself = 1;
  uint8_t ch_showrecordinglabel = 1, ch_showfollowinglabel = 1, ch_qwscoreboard = 0, drawtime = 1;
  uint8_t transparentstats = 0, shownickatsb = 0, autoshownick = 1, showmapinfo = 1;
  uint8_t barflash = 1, drawfps = 0, drawnumobjects = 0, drawbackground = 1, gibblood = 1, menuanimation = 1;
  uint8_t shownick = 0;            // 0 off, 1 all players, 2 all but the local player

  // Background and screen.
  uint8_t gamma = 11;              // 0..20
  uint8_t bg = 1;                  // 1..8
  uint32_t fill_bgr = 0;           // $BBGGRR clear colour
  uint8_t allowmapschangebg = 1, r_bgmotion = 0;
  uint8_t cameratype = 1;          // 1 follows the player, 0 fixed view

  // Effects and gore.
  uint8_t r_fx_smoke = 1;          // 0..2
  uint8_t r_railstyle = 0;         // 0..3
  uint8_t r_railwidth = 6;         // 0..12
  uint8_t railtrailtime = 10;      // 1..17
  uint8_t railcolor = 1, p2railcolor = 1;     // 1..8
  uint32_t r_wateralpha = 187;     // 25..255
  int32_t r_markstime = 30;        // 0..45 seconds
  uint8_t r_massacre = 0;          // 0..5
  uint8_t madness = 0;             // 0..10
  uint8_t meatlevel = 1;           // 0..3
  uint16_t corpsetime = 10;        // 0..60 seconds
  uint8_t r_fx_explo = 1, r_fx_quad = 1, r_fx_shaft = 1, r_fx_shotgun = 1, r_fx_rail = 1;
  uint8_t r_fx_plasma = 1, r_fx_rlbfg = 1, r_altgrenades = 0, r_animatedarmors = 1, r_animatedmega = 1;
  uint8_t r_markemptydeath = 0, r_railsmooth = 1, r_railprogressivealpha = 1, r_transparentbulletmarks = 1;
  uint8_t r_flashingitems = 1, r_alphaitemsrespawn = 1, r_transparentexplosions = 1, r_drawbubbles = 1;
  uint8_t cl_avimode = 0;          // 1 BMP frames, 0 JPEG frames
  uint8_t cl_avidemo = 0;          // 0/1: frame capture on (the cl_avidemo command toggles it)
  uint8_t psyhodelia = 0;          // 0/1: the screen is not cleared between frames

  // Input and player preferences.
  uint8_t sensitivity = 4, keybsensitivity = 3;          // 1..9
  uint8_t m_accelerate = 0;                               // 0..15
  uint8_t keybaccelerate = 0, p2keybaccelerate = 0;       // 0..9
  uint8_t mousesmooth = 0;                                // 0..100, 0 off
  uint8_t weaponswitch_on_end = 1, p2weaponswitch_on_end = 1;  // 0..2
  uint8_t mouselook = 1, m_invert = 0, m_rotated = 0;
  uint8_t gauntletnextweapon = 1, p2gauntletnextweapon = 1;
  uint8_t nextwpn_skipempty = 0, p2nextwpn_skipempty = 0;
  uint8_t hitsound = 1, doorsounds = 1, announcer = 1;
  uint8_t speeddemo = 20;          // demo playback speed 0..40 (20 normal)

  // Match, server, votes and network.
  uint8_t gametype = 0;            // GT_
  int32_t fraglimit = 0;           // 0..999, 0 none
  int32_t timelimit = 10;          // minutes 0..999, 0 none
  uint16_t capturelimit = 5;       // 0..250
  uint16_t domlimit = 300;         // 0..10000
  int32_t warmup = 300;            // seconds 3..999
  uint8_t warmuparmor = 100;       // 0..200
  uint16_t forcerespawn = 10;      // seconds 2..10
  uint8_t sync = 3;                // 1..3
  uint8_t sv_overtime = 5;         // minutes 0..30
  uint8_t noplayer = 0;            // 0..2
  uint8_t sv_teamdamage = 1, railarenainstagib = 1, sv_powerup = 1, sv_mapcycle = 1, trixmasta = 0;
  uint8_t sv_maxplayers = 4;       // 2..8
  uint8_t sv_maxspectators = 4;    // 1..4
  uint8_t sv_allowspectators = 0, sv_allowjoinmatch = 1, sv_dedicated = 0, spectator = 0;
  uint8_t sv_allow_r_mode = 0, sv_testplayer2 = 0;
  uint8_t sv_allowvote = 1, sv_allowvote_restart = 1, sv_allowvote_fraglimit = 1, sv_allowvote_timelimit = 1;
  uint8_t sv_allowvote_capturelimit = 1, sv_allowvote_domlimit = 1, sv_allowvote_ready = 1, sv_allowvote_map = 1;
  uint8_t sv_allowvote_warmup = 1, sv_allowvote_warmuparmor = 1, sv_allowvote_forcerespawn = 1;
  uint8_t sv_allowvote_sync = 1, sv_allowvote_sv_teamdamage = 1, sv_allowvote_net_predict = 1;
  uint8_t sv_allowvote_sv_maxplayers = 1, sv_allowvote_sv_powerup = 1;
  uint8_t sv_vote_percent = 60;    // 1..100
  uint8_t snaps = 3;               // 0..8 resends of an acknowledged datagram
  uint8_t net_guaranteed = 1, net_predict = 0, c_autoconnectoninvite = 1;
  float net_coordinterpolate = 0.85f;  // 0.0..1.0
  ShortString<50> sv_hostname{"Welcome"};
  std::string sv_maplistfile = "maplist.txt";
  std::string rconpassword;        // at most 50 characters; empty: remote console off
  // The console word that lets the bot plug-in run on a network client.
  ShortString<30> cl_botauthword{"qzv"};
};

// One table for the whole run; inline, as every rule reads it.
inline GameVars& Vars() {
  static GameVars vars;
  return vars;
}

}  // namespace vrl
