#include "game/frame/texture_upload.h"

#include <exception>
#include <string>
#include <vector>

#include "game/assets/vtdb.h"
#include "game/frame/frame_state.h"
#include "game/sound/models.h"
#include "game/sound/sound_host.h"
#include "game/world/map/map_grid.h"
#include "game/world/map/map_search.h"
#include "game/world/ports/console_print.h"

namespace vrl {
namespace {

struct Uploaded {
  PowerImage image;
  uint32_t generation = 0;
  bool synced = false;
};

struct UploadState {
  TextureTable table;
  std::vector<Uploaded> images = std::vector<Uploaded>(kImageSlots);
  std::vector<Uploaded> fonts = std::vector<Uploaded>(kFontCount);
  bool release_texels = false;
};

UploadState& State() {
  static UploadState s;
  return s;
}

void Sync(TAGFImage& src, Uploaded& dst) {
  if (dst.synced && dst.generation == src.Generation) return;
  auto& graph = Frame().PowerGraph;
  // A picture only described gets its texels when a back end that draws
  // them takes its copy; a record that fails its checks now is refused
  // here as it would have been at the load (the picture is emptied).
  if (src.TexelsPending && graph.Backend() != VideoBackend::Null) src.LoadPendingTexels();
  dst.image.Finalize(graph);
  dst.generation = src.Generation;
  dst.synced = true;
  if (!src.Initialized || src.TextureCount < 1) return;
  if (dst.image.Initialize(graph, src.TextureWidth, src.TextureHeight, src.TextureCount, src.PatternWidth,
                           src.PatternHeight) != 0)
    return;
  // The table's texels are already in the precision of their format.
  dst.image.pattern_count = src.PatternCount;
  const size_t texels = static_cast<size_t>(src.TextureWidth) * static_cast<size_t>(src.TextureHeight);
  for (size_t i = 0; i < src.Textures.size(); ++i)
    if (src.Textures[i].size() >= texels) dst.image.Upload(graph, static_cast<int>(i), src.Textures[i].data());
  if (State().release_texels) src.ReleaseTexels();
}

}  // namespace

TextureTable& Textures() { return State().table; }

namespace texture_upload_detail {

constinit SyncedSlot g_synced_slots[kImageSlots];

const PowerImage& ImgUpload(int slot) {
  static const PowerImage kEmpty;
  if (slot < 0 || slot >= kImageSlots) return kEmpty;
  auto& s = State();
  Uploaded& u = s.images[static_cast<size_t>(slot)];
  TAGFImage& src = s.table.Images[static_cast<size_t>(slot)];
  Sync(src, u);
  g_synced_slots[slot] = SyncedSlot{&src.Generation, u.generation, &u.image};
  return u.image;
}

}  // namespace texture_upload_detail

const PowerImage& FontImg(int font) {
  static const PowerImage kEmpty;
  if (font < 0 || font >= kFontCount) return kEmpty;
  auto& s = State();
  Uploaded& u = s.fonts[static_cast<size_t>(font)];
  Sync(s.table.Fonts[static_cast<size_t>(font)].Image, u);
  return u.image;
}

void UploadAllTextures() {
  for (int i = 0; i < kImageSlots; ++i) Img(i);
  for (int i = 0; i < kFontCount; ++i) FontImg(i);
}

void SetReleaseTexelsAfterUpload(bool release) { State().release_texels = release; }

std::unique_ptr<TVTDb>& GraphArchive(int n) {
  static std::unique_ptr<TVTDb> a1, a2;
  return n == 1 ? a1 : a2;
}

const TVTDb* OpenArchive(int n) { return GraphArchive(n).get(); }

namespace {

GrafixSources Sources() {
  auto& f = Frame();
  GrafixSources src;
  src.archive1 = OpenArchive(1);
  src.archive2 = OpenArchive(2);
  src.base_dir = MapSearch().BaseDir;
  src.game_dir = MapSearch().GameDir;
  src.opaque_format = f.OpaqueFormat;
  src.alpha_format = f.AlphaFormat;
  src.report = [](const std::string& line) { ConsolePrint(line); };
  // The null back end draws no pixels: the pictures are described, not
  // decoded (every drawing step still has their sizes and patterns).
  src.describe_only = f.PowerGraph.Backend() == VideoBackend::Null;
  // The loaded map's own brick palette, when it brought one.
  const auto& info = MapInfo();
  if (info.CustomPalette) {
    src.palette = &info.PaletteStream;
    src.palette_transparent = info.PaletteTransparent != 0;
    src.palette_transparent_colour = info.PaletteTransColor;
  }
  return src;
}

}  // namespace

void LoadAllGrafix() {
  LoadGrafix(State().table, Sources());
  UploadAllTextures();
  // After a device rebuild the model table is scanned again: every entry
  // loses its Loaded mark, so the next AssignPlayerModel loads its sheets
  // into the same slots. At start-up the sequence scans later itself.
  if (Frame().Started) LoadModels();
}

void ReloadPaletteTexture() {
  LoadMapPalette(State().table, Sources());
  Img(IMG_PALETTE);
}

void FinalizeAll() {
  auto& s = State();
  s.table.FinalizeAll();
  auto& graph = Frame().PowerGraph;
  for (auto& u : s.fonts) {
    u.image.Finalize(graph);
    u.synced = false;
  }
  for (auto& u : s.images) {
    u.image.Finalize(graph);
    u.synced = false;
  }
  for (auto& slot : texture_upload_detail::g_synced_slots) slot = texture_upload_detail::SyncedSlot{};
}

bool LoadModelSheet(const ModelSheetRequest& sheet) {
  if (sheet.slot >= kImageSlots) return false;
  TAGFImage& img = State().table.Images[sheet.slot];
  img.Finalize();
  const int32_t format = sheet.own_alpha ? Frame().AlphaFormat : FMT_A1R5G5B5;
  int rc;
  try {
    rc = img.LoadFromFile(std::string(sheet.path), sheet.pattern_width, sheet.pattern_height, 256, 256, format);
  } catch (const std::exception&) {
    rc = -1;
  }
  if (rc != 0) return false;
  if (!sheet.own_alpha) img.SetColorKey(sheet.color_key);
  Img(sheet.slot);
  return true;
}

void ImagePatternSize(int slot, int& width, int& height) {
  const PowerImage& img = Img(slot);
  width = img.pattern_width;
  height = img.pattern_height;
}

}  // namespace vrl
