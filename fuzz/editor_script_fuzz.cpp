// Any bytes read as the editor's input script: parsed or refused with the
// line that is wrong, never more events than lines, ticks in order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "editor/input_script.h"
#include "fuzz/fuzz_seeds.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  const std::string text =
      "# paint a line\n5 move 100 60\n6 key down SPACE\n7 move 32 0\r\n9 key up space\n"
      "10 button down 3\n11 button up 3\n12 key down ESCAPE\n";
  seeds.emplace_back(text.begin(), text.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const vrl::editor::ParsedScript script = vrl::editor::ParseInputScript(text);
  if (!script.Ok() && !script.events.empty()) std::abort();
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (script.events.size() > lines) std::abort();
  for (size_t i = 1; i < script.events.size(); ++i)
    if (script.events[i].tick < script.events[i - 1].tick) std::abort();
  return 0;
}
