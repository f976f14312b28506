// Player model descriptions (.vmdl, INI text) from model folders: the
// parser must accept any bytes, and every value it gives stays in range.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_seeds.h"
#include "game/sound/models.h"

// Parses the input as a model description and aborts when the name, a size or the frame refresh
// time is out of range. The seeds go from a full description to ones with odd values. Nothing is
// kept between inputs.
extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  auto add = [&](std::string_view text) { seeds.emplace_back(text.begin(), text.end()); };
  add("[main]\r\nname=default\r\nversion=2\r\nwalkframes=10\r\ncrouchframes=6\r\ndieframes=8\r\n"
      "modelsizex=48\r\ncrouchsizex=48\r\ncrouchsizey=32\r\ndiesizey=52\r\nwalkstartframe=0\r\n"
      "crouchstartframe=0\r\nframerefreshtime=3\r\ncrouchrefreshtime=4\r\ndieframerefreshtime=3\r\n"
      "walkbmp=walk.tga\r\ndiebmp=die.tga\r\ncrouchbmp=crouch.tga\r\nwalkpowerbmp=walkp.tga\r\n"
      "crouchpowerupbmp=crouchp.tga\r\n");
  add("[MAIN]\nName=Red\nversion=2\nwalkframes=$FF\nmodelsizex=120\nframerefreshtime=0\ndieframerefreshtime=\n");
  // Repeats the section and its walkframes key, and gives modelsizex a number too large for 32
  // bits.
  add("[main]\nwalkframes=-1\nmodelsizex=99999999999\n[main]\nwalkframes=3\n");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const vrl::ModelDescription d =
      vrl::ParseModelDescription(std::string_view(reinterpret_cast<const char*>(data), size));
  if (d.name.size() > 30) std::abort();
  for (uint8_t v : {d.modelsizex, d.diesizey, d.crouchsizex, d.crouchsizey})
    if (v > vrl::kModelSizeLimit) std::abort();
  // Zero must not come through: the second seed sets framerefreshtime=0, and the parser has to
  // answer with 1 to 19.
  if (d.framerefreshtime < 1 || d.framerefreshtime > 19) std::abort();
  return 0;
}
