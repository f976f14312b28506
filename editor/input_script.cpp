/*
 * Parses a whole script into events ordered by tick, or stops at the first line it cannot read and
 * returns an error with no events. Each line is split into words, whose count and second word
 * decide the kind of event.
 */
#include "editor/input_script.h"

#include <algorithm>
#include <charconv>

#include "common/key_codes.h"
#include "common/text_lines.h"

namespace vrl::editor {

namespace {

constexpr int kMaxTick = 1 << 24;
constexpr int kMaxMotion = 100000;
constexpr size_t kMaxTargetName = 64;

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

bool Number(std::string_view w, int lo, int hi, int& out) {
  int v = 0;
  const auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  // from_chars stops at the first character that is not part of the number, so the end test
  // refuses "12x". A value too large for int arrives as an error code, and `out` is written only
  // on success.
  if (ec != std::errc() || end != w.data() + w.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The text of a line after its first two words, blanks around it removed.
std::string_view AfterTwoWords(std::string_view line, const std::vector<std::string_view>& w) {
  // The words are views into `line`, so the pointer difference is an offset in it: for "12 menu
  // Save as" it is 7, and " Save as" remains before trimming. Words copied elsewhere would break
  // this.
  std::string_view rest = line.substr(static_cast<size_t>(w[1].data() + w[1].size() - line.data()));
  while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t')) rest.remove_suffix(1);
  return rest;
}

// One line's event; false when it does not parse.
bool ParseLine(std::string_view line, const std::vector<std::string_view>& w, ScriptEvent& e) {
  // Tested before the fixed word counts, because an item's text may contain blanks and so span
  // several words.
  if (w.size() >= 3 && w[1] == "menu") {
    e.kind = ScriptEvent::Kind::kMenu;
    e.item = AfterTwoWords(line, w);
    return Number(w[0], 0, kMaxTick, e.tick);
  }
  if (w.size() == 3 && w[1] == "click" && Number(w[0], 0, kMaxTick, e.tick) && w[2].size() <= kMaxTargetName) {
    e.kind = ScriptEvent::Kind::kClick;
    e.target = std::string(w[2]);
    return true;
  }
  // A three-word click line refused above also ends here, since only move, key and button lines
  // have four words.
  if (w.size() != 4 || !Number(w[0], 0, kMaxTick, e.tick)) return false;
  if (w[1] == "move") {
    e.kind = ScriptEvent::Kind::kMove;
    return Number(w[2], -kMaxMotion, kMaxMotion, e.dx) && Number(w[3], -kMaxMotion, kMaxMotion, e.dy);
  }
  const bool down = w[2] == "down";
  if (!down && w[2] != "up") return false;
  if (w[1] == "key") {
    e.kind = down ? ScriptEvent::Kind::kKeyDown : ScriptEvent::Kind::kKeyUp;
    e.key = ScriptKeyCode(w[3]);
    // A key code of 0 is taken as an unknown name and refuses the line.
    return e.key != 0;
  }
  if (w[1] == "button") {
    e.kind = down ? ScriptEvent::Kind::kButtonDown : ScriptEvent::Kind::kButtonUp;
    return Number(w[3], 1, 3, e.key);
  }
  return false;
}

}  // namespace

ParsedScript ParseInputScript(std::string_view text) {
  ParsedScript out;
  if (text.size() > kMaxScriptBytes) {
    out.error = "the script is larger than " + std::to_string(kMaxScriptBytes) + " bytes";
    return out;
  }
  int number = 0;
  TextLines walk(text);
  for (std::string_view line; walk.Next(line);) {
    // Counted before blank and comment lines are skipped, so the number in an error matches the
    // line's place in the script.
    ++number;
    const std::vector<std::string_view> words = Words(line);
    if (words.empty() || words[0].front() == '#') continue;
    ScriptEvent e;
    if (!ParseLine(line, words, e)) {
      out.error = "line " + std::to_string(number) + ": cannot read \"" + std::string(line) + "\"";
      out.events.clear();
      return out;
    }
    out.events.push_back(e);
  }
  // The stable sort keeps events of one tick in script order, so a key down written before its key
  // up at tick 5 is still played first.
  std::stable_sort(out.events.begin(), out.events.end(),
                   [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
  return out;
}

}  // namespace vrl::editor
