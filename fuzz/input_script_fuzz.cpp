// Parses arbitrary bytes as an input script (VRL_INPUT_SCRIPT) and plays
// the result into the device state: the parser must refuse or accept any
// text without reading out of bounds, and accepted events must keep every
// code in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_seeds.h"
#include "game/platform/dx_input.h"
#include "game/platform/input_events.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const char* texts[] = {
      "0 key down a\n1 key up a\n",
      "# comment\n\n5 text say hello there\n6 key down enter\n7 key up enter\n",
      "2 move -10 4\n3 button down 1\n4 button up 1\n5 wheel 1\n6 wheel -1\n",
      "10 key down shift\n10 key down mbutton4\n11 key up mwheelup\n12 key down f12\r\n",
  };
  for (const char* t : texts) seeds.emplace_back(t, t + std::char_traits<char>::length(t));
  // A line of many words (refused when it is too long, before it is split),
  // and forms with one word too many.
  std::string words = "0 text";
  while (words.size() < 20000) words += " a";
  words += "\n1 key down a b\n2 move 1 2 3 4 5 6\n";
  seeds.emplace_back(words.begin(), words.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<vrl::InputEvent> events;
  std::string error;
  const bool ok = vrl::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), events, error);
  if (!ok && !events.empty()) std::abort();
  vrl::InputScript script;
  script.Load(events);
  vrl::TDXInput input;
  vrl::InputEvent ev;
  int64_t last_tick = -1;
  while (script.Due(vrl::kInputScriptMaxTick, ev)) {
    if (ev.tick < last_tick || ev.tick < 0 || ev.tick > vrl::kInputScriptMaxTick) std::abort();
    last_tick = ev.tick;
    if ((ev.kind == vrl::InputKind::KeyDown || ev.kind == vrl::InputKind::KeyUp) && (ev.code < 1 || ev.code > 255))
      std::abort();
    if ((ev.kind == vrl::InputKind::ButtonDown || ev.kind == vrl::InputKind::ButtonUp) && (ev.code < 1 || ev.code > 8))
      std::abort();
    input.Feed(ev);
    input.Update();
  }
  return 0;
}
