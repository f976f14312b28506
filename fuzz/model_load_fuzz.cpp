// The whole loading of a player model: the bytes are a skin's description
// and its five sprite sheets, separated by lines "#SHEET#". The game's own
// scan reads them from a model folder whose files are held in memory (links
// to this process's memory files, made once beside the program), enters the
// model when it is valid, and loads its sheets into the texture table; the
// model is then given to a player.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "common/file_paths.h"
#include "fuzz/console_rings.h"
#include "fuzz/fuzz_seeds.h"
#include "fuzz/memory_file.h"
#include "game/assets/bitmap_ex.h"
#include "game/frame/frame_state.h"
#include "game/frame/texture_upload.h"
#include "game/sound/models.h"
#include "game/sound/sound.h"
#include "game/sound/sound_host.h"
#include "game/world/players/players.h"
#include "game/world/state/game_vars.h"

namespace {

constexpr std::string_view kSeparator = "\n#SHEET#\n";
constexpr int kFirstFd = 910;
const char* const kSheetFiles[vrl::kSheetCount] = {"walk.bmp", "die.bmp", "crouch.bmp", "walkp.tga", "crouchp.tga"};

std::string ProgramDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

// <program dir>/model_tree/models/fz: the description and the sheets are
// links to fixed descriptors, the sounds empty files. Made once; the same
// tree serves every run.
struct Tree {
  vrlfuzz::MemoryFile files[1 + vrl::kSheetCount] = {
      vrlfuzz::MemoryFile(kFirstFd),     vrlfuzz::MemoryFile(kFirstFd + 1), vrlfuzz::MemoryFile(kFirstFd + 2),
      vrlfuzz::MemoryFile(kFirstFd + 3), vrlfuzz::MemoryFile(kFirstFd + 4), vrlfuzz::MemoryFile(kFirstFd + 5)};
  std::string base;

  Tree() {
    base = ProgramDir() + "/model_tree";
    const std::string folder = base + "/models/fz";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    auto link = [&](const std::string& name, int k) {
      const std::string path = folder + "/" + name;
      if (std::filesystem::is_symlink(path, ec)) return;
      std::filesystem::create_symlink(files[k].Path(), path, ec);
    };
    link("skin.vmdl", 0);
    for (int k = 0; k < vrl::kSheetCount; ++k) link(kSheetFiles[k], 1 + k);
    for (const char* sound : vrl::kModelSoundFiles)
      if (!vrl::FileExists(folder + "/" + sound)) vrl::WriteWholeFile(folder + "/" + sound, "");
  }
};

bool Valid(const vrl::ModelDescription& d) {
  if (!d.bad_key.empty() || !d.bad_timing_key.empty() || d.version != "2") return false;
  for (int k = 0; k < vrl::kSheetCount; ++k)
    if (d.sheets[k] != kSheetFiles[k]) return false;
  return true;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  std::string desc =
      "[main]\r\nname=Red\r\nversion=2\r\nwalkframes=2\r\ncrouchframes=2\r\ndieframes=2\r\nmodelsizex=8\r\n"
      "crouchsizex=8\r\ncrouchsizey=6\r\ndiesizey=8\r\nwalkstartframe=0\r\ncrouchstartframe=0\r\n"
      "framerefreshtime=3\r\ncrouchrefreshtime=4\r\ndieframerefreshtime=3\r\n";
  for (int k = 0; k < vrl::kSheetCount; ++k)
    desc += std::string(vrl::kModelSheetKeys[k]) + "=" + kSheetFiles[k] + "\r\n";
  std::string text = desc;
  for (int k = 0; k < vrl::kSheetCount; ++k) {
    const int w = k == vrl::kSheetDie ? 2 * vrl::kDieFrameWidth : 16, h = k == vrl::kSheetDie ? 8 : 48;
    std::vector<uint32_t> px(static_cast<size_t>(w) * h);
    for (size_t i = 0; i < px.size(); ++i) px[i] = i % 5 ? 0xFF336699u : 0x80FFFFFFu;
    const auto bytes = k < vrl::kSheetWalkPower ? vrl::EncodeBmp24(px, w, h) : vrl::EncodeTga(px, w, h, true, k == 4);
    text += std::string(kSeparator) + std::string(bytes.begin(), bytes.end());
  }
  seeds.emplace_back(text.begin(), text.end());
  // The description alone, and one whose sheets are missing.
  seeds.emplace_back(desc.begin(), desc.end());
  const std::string bare = "[main]\nname=x\nversion=2\nwalkbmp=nothere.bmp\n";
  seeds.emplace_back(bare.begin(), bare.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Tree* tree = [] {
    vrlfuzz::FillConsoleRings();
    vrl::Frame().PowerGraph.Initialize(vrl::VideoBackend::Null);
    vrl::SoundToFrame().LoadModelSheet = [](const vrl::ModelSheetRequest& sheet) { return vrl::LoadModelSheet(sheet); };
    return new Tree;
  }();
  // Description, then the sheets.
  std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t first = std::min(in.find(kSeparator), size);
  for (int k = 0; k <= vrl::kSheetCount; ++k) {
    const size_t cut = in.find(kSeparator);
    const std::string_view part = in.substr(0, cut);
    tree->files[k].Set(part.data(), part.size());
    in = cut == std::string_view::npos ? std::string_view{} : in.substr(cut + kSeparator.size());
  }

  // An empty table: no entry counts, so the scan keeps no sound ids and
  // writes its one entry afresh (resetting all 751 records per input
  // would cost more than the scan itself).
  vrl::ModelTable().ModelCount = 0;
  vrl::Sound().BaseDir = tree->base;
  if (!vrl::LoadModels()) return 0;
  // One description: entered when it is valid, else the table stays empty
  // (and a description that reads as valid, naming exactly the five sheet
  // files beside it, must be entered).
  const auto& table = vrl::ModelTable();
  if (table.ModelCount > 1) std::abort();
  if (table.ModelCount == 0) {
    // (The loader reads descriptions of up to 64 KB.)
    const std::string_view desc(reinterpret_cast<const char*>(data), first);
    if (first <= 64 * 1024 && Valid(vrl::ParseModelDescription(desc))) std::abort();
    return 0;
  }
  const vrl::TModelRecord& e = table.Models[0];
  vrl::LoadModelTextures(e.ModelDir.View(), e.Skin.View());
  if (!e.Loaded || e.WalkTex != e.SlotBase + 1) std::abort();
  vrl::Vars().model = vrl::ModelEntryName(e);
  vrl::Tplayer p{};
  p.model = vrl::ModelEntryName(e);
  vrl::AssignPlayerModel(p);
  return 0;
}
