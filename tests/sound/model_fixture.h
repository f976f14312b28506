// Model folders written by the tests: a description with sensible values
// (any key replaced or removed), its five sheets and the eight sounds.
#pragma once
#include <map>

#include "tests/sound/sound_fixture.h"

namespace vrltest {

constexpr const char* kRemoveKey = "<remove>";

class ModelTest : public SoundTest {
 protected:
  using Keys = std::map<std::string, std::string>;

  static std::string Description(const std::string& skin, const Keys& changes) {
    Keys keys = {{"name", skin},
                 {"version", "2"},
                 {"walkframes", "10"},
                 {"crouchframes", "6"},
                 {"dieframes", "8"},
                 {"modelsizex", "48"},
                 {"crouchsizex", "48"},
                 {"crouchsizey", "32"},
                 {"diesizey", "52"},
                 {"walkstartframe", "1"},
                 {"crouchstartframe", "2"},
                 {"framerefreshtime", "3"},
                 {"crouchrefreshtime", "4"},
                 {"dieframerefreshtime", "6"},
                 {"walkbmp", "walk.tga"},
                 {"diebmp", "die.tga"},
                 {"crouchbmp", "Crouch.BMP"},
                 {"walkpowerbmp", "walkp.tga"},
                 {"crouchpowerupbmp", "crouchp.bmp"}};
    for (const auto& [k, v] : changes) keys[k] = v;
    std::string text = "; written by the test\r\n[main]\r\n";
    for (const auto& [k, v] : keys)
      if (v != kRemoveKey) text += k + "=" + v + "\r\n";
    return text;
  }

  // Writes models/<folder>/<skin>.vmdl with its files. skip: file names
  // (sheets or sounds) not to write.
  void WriteModel(const std::string& folder, const std::string& skin, const Keys& changes = {},
                  const std::vector<std::string>& skip = {}) {
    const std::string base = "models/" + folder + "/";
    WriteFile(base + skin + ".vmdl", Description(skin, changes));
    std::vector<std::string> files = {"walk.tga", "die.tga", "crouch.bmp", "walkp.tga", "crouchp.bmp"};
    for (const char* s : vrl::kModelSoundFiles) files.push_back(s);
    for (const std::string& f : files)
      if (std::find(skip.begin(), skip.end(), f) == skip.end()) WriteFile(base + f);
  }

  // The standard set: dovav (default, red, blue), visor (default, red),
  // sarge (default, red, blue).
  void WriteStandardModels() {
    for (const char* s : {"default", "red", "blue"}) WriteModel("dovav", s);
    for (const char* s : {"default", "red"}) WriteModel("visor", s);
    for (const char* s : {"default", "red", "blue"}) WriteModel("sarge", s);
  }

  const vrl::TModelRecord& Entry(const std::string& name) {
    const int i = vrl::FindModel(name);
    EXPECT_GE(i, 0) << name;
    return vrl::ModelTable().Models[static_cast<size_t>(i < 0 ? 0 : i)];
  }
};

}  // namespace vrltest
