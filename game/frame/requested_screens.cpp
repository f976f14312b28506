/*
 * Draws the optional layers from flags and deadlines in the frame state. DrawRequestedScreens
 * tests each condition anew on every call and draws in a fixed order, so the greeting covers the
 * help picture and that covers the bloodmonitor. DrawMoveDebug is a separate entry with its own
 * switch. The picture layers turn Antialias on for their scaled drawing and leave it off when they
 * return.
 */
#include "game/frame/requested_screens.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "common/game_math.h"
#include "game/frame/color_text.h"
#include "game/frame/effect_engines.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/world/match/match_start.h"
#include "game/world/players/players.h"
#include "game/world/steps/player_think.h"

namespace vrl {

namespace {

void DrawBloodMonitor() {
  auto& g = Frame().PowerGraph;
  g.Antialias = true;
  g.DrawScaled(Img(IMG_32X32), 0, -100, 5200, 2, 4);
  g.DrawScaled(Img(IMG_32X32), 0, -100, 5200, 2, 3);
  g.Antialias = false;
}

int CentredX(std::string_view text, int font) { return (Frame().PowerGraph.Width - DrawnTextWidth(text, font)) / 2; }

void DrawHelpPicture() {
  auto& f = Frame();
  auto& g = f.PowerGraph;
  const PowerImage& img = Img(IMG_VORUD4UZOV);
  const int pw = img.pattern_width, ph = img.pattern_height;
  g.Antialias = true;
  // The offsets are whole pattern sizes, not halves, which centres a picture drawn at twice its
  // pattern size. Its bottom edge is then y0, and the two help lines sit 32 and 18 pixels above
  // that edge.
  g.DrawScaled(img, g.Width / 2 - pw, g.Height / 2 - ph, 512, 0, 0);
  constexpr uint32_t kLineColour = 0xFFC6C0FFu;
  const int y0 = g.Height / 2 + ph;
  DrawPlainText(f.HelpLines[0], CentredX(f.HelpLines[0], kFontBold), y0 - 32, kFontBold, kLineColour);
  DrawPlainText(f.HelpLines[1], CentredX(f.HelpLines[1], kFontBold), y0 - 18, kFontBold, kLineColour);
  g.Antialias = false;
}

void DrawBirthdayGreeting() {
  auto& f = Frame();
  auto& g = f.PowerGraph;
  SpawnSpark(static_cast<uint16_t>(Random(640)), static_cast<uint16_t>(Random(480)));
  const int logo_y = Round32(std::cos(f.FrameTime / 300.0) * 50) + 120;
  g.Draw(Img(IMG_LOGO), 114, logo_y, 0, 2);
  g.Draw(Img(IMG_LOGO), 370, logo_y, 1, 2);
  const int sway = Round32(std::sin(f.FrameTime / 400.0) * 20);
  struct GreetingLine {
    const char* text;
    int y;
    uint32_t colour;  // $AABBGGRR
    int scale;
  };
  static const GreetingLine kLines[] = {
      {"Happy birthday", 230, 0xFF00FF00u, 448},
      {"to Vorlane", 280, 0xFF00FF00u, 448},
      {"and to everyone who plays it!", 330, 0xFF00FFFFu, 448},
      {"Send your congratulations to the team", 380, 0xFFFFFFFFu, 256},
      {"at vorlane.example.net", 400, 0xFFFFFFFFu, 256},
  };
  // Font.Scale belongs to the shared font entry, so the loop's 448 and 256 must be undone
  // afterwards, or later text in this font would keep the last line's scale.
  auto& font = Textures().Fonts[kFontLarge];
  const int32_t scale = font.Scale;
  g.Antialias = true;
  for (const auto& l : kLines) {
    font.Scale = l.scale;
    DrawPlainText(l.text, CentredX(l.text, kFontLarge), l.y + sway, kFontLarge, l.colour);
  }
  font.Scale = scale;
  g.Antialias = false;
}

// to_chars writes no terminating zero, so the string is built only up to r.ptr.
std::string Shortest(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

void DrawMoveDebug() {
  if (!Frame().DebugMoveDisplay) return;
  const Tplayer* p = Player(MatchFlow().FollowedPlayer);
  if (p == nullptr) return;
  constexpr uint32_t kGreen = 0xFF00FF00u;
  // The lift is read no further than entry 6: a chain of 9 prints as 9 but uses entry 6.
  const int chain = p->jumpchain < 7 ? p->jumpchain : 6;
  DrawPlainText(" JumpStage:" + std::to_string(p->jumpchain), 8, 300, kFontBold, kGreen);
  DrawPlainText(" ONgrounspd:" + std::to_string(p->groundframes), 8, 312, kFontBold, kGreen);
  DrawPlainText(" inertiax:" + Shortest(p->dx), 8, 324, kFontBold, kGreen);
  DrawPlainText(" cur jump iy:" + Shortest(3.0 - JumpChainLift[chain]), 8, 336, kFontBold, kGreen);
}

void DrawRequestedScreens() {
  auto& f = Frame();
  if (MatchFlow().FunModes.bloodmonitor) DrawBloodMonitor();
  if (TickAfter(f.HelpShownUntil, f.FrameTime)) DrawHelpPicture();
  if (f.BirthdayFlag) DrawBirthdayGreeting();
}

}  // namespace vrl
