#include "game/platform/input_events.h"

#include <SDL.h>

#include <algorithm>

#include "common/text_lines.h"
#include "common/text_words.h"
#include "game/platform/scancode_keys.h"

namespace vrl {
namespace {

bool ParseInt(std::string_view w, int64_t lo, int64_t hi, int64_t& out) {
  if (w.empty() || w.size() > 12) return false;
  size_t i = 0;
  bool neg = false;
  if (w[0] == '-' || w[0] == '+') {
    neg = w[0] == '-';
    i = 1;
  }
  if (i >= w.size()) return false;
  int64_t v = 0;
  for (; i < w.size(); ++i) {
    if (w[i] < '0' || w[i] > '9') return false;
    v = v * 10 + (w[i] - '0');
  }
  if (neg) v = -v;
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// The longest line a script may hold: a "text" line of as many characters
// as the whole script may hold events, after its tick and its verb.
constexpr size_t kInputScriptMaxLine = kInputScriptMaxEvents + 64;
// No form has more words than this; one more tells that a line has too many.
constexpr size_t kInputScriptMaxWords = 5;

// Splits on runs of blanks and tabs, at most kInputScriptMaxWords words.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> w;
  size_t i = 0;
  while (i < line.size() && w.size() < kInputScriptMaxWords) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) w.push_back(line.substr(i, j - i));
    i = j;
  }
  return w;
}

bool ParseLine(std::string_view line, std::vector<InputEvent>& out) {
  if (line.size() > kInputScriptMaxLine) return false;
  const auto w = Words(line);
  if (w.size() < 2) return false;
  int64_t tick;
  if (!ParseInt(w[0], 0, kInputScriptMaxTick, tick)) return false;
  InputEvent ev;
  ev.tick = tick;
  const std::string verb = LowerCase(w[1]);
  if (verb == "text") {
    // The rest of the line after the word "text" and one blank.
    const size_t at = static_cast<size_t>(w[1].data() - line.data()) + w[1].size();
    std::string_view s = at < line.size() ? line.substr(at + 1) : std::string_view{};
    // One event per character: a line with more than the script may hold is
    // refused before any of it is taken.
    if (s.size() > kInputScriptMaxEvents - std::min(out.size(), kInputScriptMaxEvents)) return false;
    for (unsigned char c : s) {
      ev.kind = InputKind::Char;
      ev.code = c;
      out.push_back(ev);
    }
    return true;
  }
  if (verb == "key" && w.size() == 4) {
    const std::string dir = LowerCase(w[2]);
    if (dir != "down" && dir != "up") return false;
    ev.code = ScriptKeyCode(w[3]);
    if (ev.code == 0) return false;
    ev.kind = dir == "down" ? InputKind::KeyDown : InputKind::KeyUp;
    out.push_back(ev);
    return true;
  }
  if (verb == "move" && w.size() == 4) {
    int64_t dx, dy;
    if (!ParseInt(w[2], -100000, 100000, dx) || !ParseInt(w[3], -100000, 100000, dy)) return false;
    ev.kind = InputKind::Move;
    ev.dx = static_cast<int>(dx);
    ev.dy = static_cast<int>(dy);
    out.push_back(ev);
    return true;
  }
  if (verb == "button" && w.size() == 4) {
    const std::string dir = LowerCase(w[2]);
    int64_t n;
    if ((dir != "down" && dir != "up") || !ParseInt(w[3], 1, 8, n)) return false;
    ev.kind = dir == "down" ? InputKind::ButtonDown : InputKind::ButtonUp;
    ev.code = static_cast<int>(n);
    out.push_back(ev);
    return true;
  }
  if (verb == "frame" && w.size() == 3) {
    int64_t ms;
    if (!ParseInt(w[2], 1, 1000, ms)) return false;
    ev.kind = InputKind::LongFrame;
    ev.code = static_cast<int>(ms);
    out.push_back(ev);
    return true;
  }
  if (verb == "wheel" && w.size() == 3) {
    int64_t d;
    if (!ParseInt(w[2], -1, 1, d) || d == 0) return false;
    ev.kind = InputKind::Wheel;
    ev.code = static_cast<int>(d);
    out.push_back(ev);
    return true;
  }
  return false;
}

}  // namespace

bool ParseInputScript(std::string_view text, std::vector<InputEvent>& out, std::string& error) {
  out.clear();
  error.clear();
  int line_no = 0;
  TextLines walk(text);
  for (std::string_view line; walk.Next(line);) {
    ++line_no;
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos || line[first] == '#') continue;
    if (!ParseLine(line, out) || out.size() > kInputScriptMaxEvents) {
      error = "input script line " + std::to_string(line_no) + " not understood";
      out.clear();
      return false;
    }
  }
  // Played in tick order; lines of one tick keep their order.
  std::stable_sort(out.begin(), out.end(), [](const InputEvent& a, const InputEvent& b) { return a.tick < b.tick; });
  return true;
}

namespace {

// Appends the characters of a UTF-8 text that fit in one byte.
int AppendText(const char* s, InputEvent* out, int n, int max) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p != 0 && n < max) {
    uint32_t cp;
    int len;
    if (p[0] < 0x80) {
      cp = p[0];
      len = 1;
    } else if ((p[0] & 0xE0) == 0xC0 && (p[1] & 0xC0) == 0x80) {
      cp = ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
      len = 2;
    } else {
      // Longer sequences have no one-byte character: skip the sequence.
      len = 1;
      while ((p[len] & 0xC0) == 0x80) ++len;
      p += len;
      continue;
    }
    p += len;
    if (cp < 32 || cp > 255) continue;
    out[n].kind = InputKind::Char;
    out[n].code = static_cast<int>(cp);
    ++n;
  }
  return n;
}

}  // namespace

int PollSdlEvents(InputEvent* out, int max) {
  int n = 0;
  SDL_Event e;
  while (n < max && SDL_PollEvent(&e)) {
    InputEvent ev;
    switch (e.type) {
      case SDL_QUIT:
        ev.kind = InputKind::Quit;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        ev.code = VirtualKeyFromScancode(e.key.keysym.scancode);
        if (ev.code == 0) continue;
        ev.kind = e.type == SDL_KEYDOWN ? InputKind::KeyDown : InputKind::KeyUp;
        break;
      case SDL_TEXTINPUT:
        n = AppendText(e.text.text, out, n, max);
        continue;
      case SDL_MOUSEMOTION:
        ev.kind = InputKind::Move;
        ev.dx = e.motion.xrel;
        ev.dy = e.motion.yrel;
        ev.absolute = SDL_GetRelativeMouseMode() == SDL_FALSE;
        ev.x = e.motion.x;
        ev.y = e.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // SDL numbers left, middle, right, X1, X2; the game left, right, middle.
        static const int kMap[] = {0, 1, 3, 2, 4, 5, 6, 7, 8};
        const int b = e.button.button;
        if (b < 1 || b > 8) continue;
        ev.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputKind::ButtonDown : InputKind::ButtonUp;
        ev.code = kMap[b];
        break;
      }
      case SDL_MOUSEWHEEL:
        if (e.wheel.y == 0) continue;
        ev.kind = InputKind::Wheel;
        ev.code = e.wheel.y > 0 ? 1 : -1;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) ev.kind = InputKind::Activate;
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) ev.kind = InputKind::Deactivate;
        else continue;
        break;
      case SDL_RENDER_DEVICE_RESET:
      case SDL_RENDER_TARGETS_RESET:
        ev.kind = InputKind::DeviceLost;
        break;
      default:
        continue;
    }
    out[n++] = ev;
  }
  return n;
}

void EnableTextInput(bool on) {
  if (on) SDL_StartTextInput();
  else SDL_StopTextInput();
}

}  // namespace vrl
