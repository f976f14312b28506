#include "game/assets/texture_table.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#ifdef __GLIBC__
#include <malloc.h>  // malloc_trim
#endif

#include "common/file_paths.h"
#include "game/platform/stop_signal.h"

namespace vrl {

namespace {
constexpr int32_t O = FMT_CLASS_OPAQUE;
constexpr int32_t A = FMT_CLASS_ALPHA;
// Threads that decode archive records at once, the calling one included:
// a record's decoding is a few milliseconds of one core, and the start-up
// waits for all of them.
constexpr size_t kLoaderThreads = 8;
}  // namespace

const std::vector<NamedSlot>& NamedSlots() {
  static const std::vector<NamedSlot> kSlots = {
      {0, "bg_menu", 1, O},      {1, "mainmenu", 1, A},       {2, "combust", 1, A},      {3, "32x32", 1, A},
      {4, "logo", 1, A},         {5, "buttons", 1, 26},       {6, "console", 1, A},      {11, "bg_1", 1, O},
      {12, "bg_2", 1, O},        {13, "bg_3", 1, O},          {14, "bg_4", 1, O},        {15, "bg_5", 1, O},
      {16, "bg_6", 1, O},        {17, "bg_7", 1, O},          {18, "bg_8", 1, O},        {20, "bricks_t", 1, O},
      {21, "bricks_t2", 1, A},   {22, "item", 1, A},          {23, "medkit", 1, A},      {24, "jumppad_anim", 1, A},
      {25, "gauntlet", 2, A},    {26, "weapons", 2, A},       {27, "crosshair", 1, A},   {28, "smoke", 1, A},
      {29, "shaft", 1, A},       {30, "portal", 1, A},        {31, "portal_anim", 1, A}, {32, "flash", 1, A},
      {33, "explosion", 1, 26},  {34, "24x24", 1, 26},        {35, "16x16", 2, 26},      {36, "8x8", 2, A},
      {37, "medkits", 1, A},     {38, "statusbar", 1, 26},    {39, "weapbar", 1, A},     {40, "powerup", 1, A},
      {41, "stats", 1, A},       {42, "mainmenu_glow", 1, A}, {43, "scrollbar", 1, A},   {44, "cursorz", 1, A},
      {45, "loader", 1, A},      {46, "buttons2", 1, A},      {47, "flag", 2, A},        {50, "weapicon", 1, 25},
      {51, "ctf_icons", 1, A},   {53, "dom1_2", 1, A},        {52, "dom1_3", 1, A},      {54, "glow", 1, A},
      {55, "smoke32b", 1, A},    {57, "gui", 2, 25},          {19, "env_lava", 2, 23},   {58, "env_water", 2, 23},
      {59, "gibs", 2, A},        {60, "labels", 2, A},        {61, "numbers", 2, A},     {62, "armors", 2, A},
      {63, "icons2", 2, A},      {64, "shaft", 2, A},         {65, "railtrace1", 2, A},  {66, "railtrace2", 2, A},
      {67, "railtrace3", 2, A},  {68, "railtrace4", 2, A},    {69, "mgun_ex", 2, A},     {70, "fine_regen", 2, A},
      {71, "fine_battle", 2, A}, {72, "fine_haste", 2, A},    {73, "fine_quad", 2, A},   {74, "fine_fly", 2, A},
      {75, "fine_invis", 2, A},  {76, "vorud4uzov", 2, O},    {77, "fine_mega", 2, A},   {78, "railhit", 2, A},
      {79, "bullet_mrk", 2, A},  {80, "burn_med_mrk", 2, A},
  };
  return kSlots;
}

const std::array<FontFile, kFontCount>& FontFiles() {
  static const std::array<FontFile, kFontCount> kFonts = {{
      {"Font1", "verdana10.fnt", 0},
      {"Font2", "verdana8.fnt", 5},
      {"Font2b", "verdana8b.fnt", 1},
      {"font2s", "verdana7.fnt", 2},
      {"Font2ss", "verdana7ss.fnt", 3},
      {"Font3", "vag14.fnt", 6},
      {"Font4", "vag12.fnt", 4},
  }};
  return kFonts;
}

void TextureTable::FinalizeAll() {
  for (TAGFImage& img : Images)
    if (img.Initialized || !img.Textures.empty()) img.Finalize();
  for (TPowerFont& f : Fonts) f.Finalize();
  ConsolePictureLoaded = 0;
  LobbyPictureLoaded = 0;
}

std::string FindGameFile(const GrafixSources& src, const std::string& name, bool game_dir_first) {
  if (game_dir_first && !src.game_dir.empty()) {
    if (auto p = ResolveName(src.game_dir, name); p && FileExists(*p)) return *p;
  }
  if (!src.base_dir.empty()) {
    if (auto p = ResolveName(src.base_dir, name); p && FileExists(*p)) return *p;
  }
  return {};
}

namespace {

int32_t ResolveFormat(const GrafixSources& src, int32_t f) {
  if (f == FMT_CLASS_OPAQUE) return src.opaque_format;
  if (f == FMT_CLASS_ALPHA) return src.alpha_format;
  return f;
}

// Loads a picture file whole into a slot; a file that is not a readable
// picture is reported and leaves the slot empty.
bool LoadWhole(TextureTable& t, const GrafixSources& src, int slot, const std::string& path, int32_t format) {
  try {
    return t.Images[slot].LoadWholeFromFile(path, format) == 0;
  } catch (const ImageLoadError& e) {
    if (src.report) src.report(std::string("^1") + e.what() + " (" + path + ")");
    t.Images[slot].Finalize();
    return false;
  }
}

// The archives as the pictures described from them keep them: the readers
// are small (a file name and a table) and stay unchanged.
struct SharedArchives {
  std::shared_ptr<const TVTDb> a1, a2;
};

void LoadRecord(TextureTable& t, const GrafixSources& src, const SharedArchives& shared, const NamedSlot& s) {
  const TVTDb* db = s.archive == 1 ? src.archive1 : src.archive2;
  if (!db) return;
  if (src.describe_only) {
    t.Images[s.slot].DescribeFromArchive(s.archive == 1 ? shared.a1 : shared.a2, ResolveFormat(src, s.format),
                                         s.record);
    return;
  }
  t.Images[s.slot].LoadFromArchive(*db, ResolveFormat(src, s.format), s.record);
}

// A font to load from its file, and what came of it.
struct FontJob {
  int index = 0;
  std::string path;
  bool loaded = false;
  std::string why;
};

void LoadFont(TextureTable& t, const GrafixSources& src, FontJob& job) {
  TPowerFont& font = t.Fonts[static_cast<size_t>(job.index)];
  job.loaded = src.describe_only ? font.DescribeFromFile(job.path, src.alpha_format, &job.why)
                                 : font.LoadFromFile(job.path, src.alpha_format, &job.why);
}

// Decoding the archive records and the fonts is most of the loading, so it
// runs on a few threads. Each record fills only its own slot, each font its
// own font, and each reads its file through its own handle; nothing else is
// shared, so the result is the same as loading them one after the other.
void LoadRecords(TextureTable& t, const GrafixSources& src, const std::vector<NamedSlot>& records,
                 std::vector<FontJob>& fonts) {
  SharedArchives shared;
  if (src.describe_only) {
    if (src.archive1) shared.a1 = std::make_shared<const TVTDb>(*src.archive1);
    if (src.archive2) shared.a2 = std::make_shared<const TVTDb>(*src.archive2);
  }
  std::atomic<size_t> next{0};
  // An error escaping a load (out of memory) reaches the caller as it
  // would without the threads; the other loads stop at their next record.
  std::mutex failure_lock;
  std::exception_ptr failure;
  std::atomic<bool> failed{false};
  const size_t jobs = records.size() + fonts.size();
  auto work = [&] {
    for (size_t i = next++; i < jobs && !failed; i = next++) {
      try {
        // A stop signal ends the loading of records at the next one.
        if (i >= records.size()) LoadFont(t, src, fonts[i - records.size()]);
        else if (!StopRequested()) LoadRecord(t, src, shared, records[i]);
      } catch (...) {
        std::lock_guard<std::mutex> hold(failure_lock);
        if (!failure) failure = std::current_exception();
        failed = true;
      }
    }
  };
  const size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const size_t helpers = std::min<size_t>({cores, kLoaderThreads, jobs}) - (jobs == 0 ? 0 : 1);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < helpers; ++i) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no thread to be had: this one does the rest
    }
  }
  work();
  for (std::thread& th : threads) th.join();
#ifdef __GLIBC__
  // The decoders' working memory (megabytes per thread), freed by now, goes
  // back to the system instead of waiting in the allocator for a next use
  // that does not come.
  malloc_trim(0);
#endif
  if (failure) std::rethrow_exception(failure);
}

// The custom picture that replaces a slot's record (backgrounds, stats), or
// empty.
std::string CustomPicture(const GrafixSources& src, int slot) {
  if (slot >= IMG_BG_1 && slot <= IMG_BG_1 + 7)
    return FindGameFile(src, "custom/bg_" + std::to_string(slot - IMG_BG_1 + 1) + ".jpg");
  if (slot == IMG_STATS) return FindGameFile(src, "custom/stats.jpg");
  return {};
}

}  // namespace

void LoadMapPalette(TextureTable& t, const GrafixSources& src) {
  TAGFImage& pal = t.Images[IMG_PALETTE];
  pal.Finalize();
  // The map's own brick palette, cut like the built-in bricks.
  if (src.palette == nullptr || src.palette->empty()) return;
  try {
    if (pal.LoadFromStream(src.palette->data(), src.palette->size(), 32, 16, 256, 256, FMT_A1R5G5B5) == 0 &&
        src.palette_transparent)
      pal.SetColorKey(src.palette_transparent_colour);
  } catch (const ImageLoadError& e) {
    if (src.report) src.report(std::string("^1") + e.what() + " (map palette)");
    pal.Finalize();
  }
}

void LoadGrafix(TextureTable& t, const GrafixSources& src) {
  // Every slot has one source, so the archive records can be decoded
  // first, together; the pictures from files follow in the usual order.
  std::vector<std::string> custom(NamedSlots().size());
  std::vector<NamedSlot> records;
  for (size_t i = 0; i < NamedSlots().size(); ++i) {
    const NamedSlot& s = NamedSlots()[i];
    custom[i] = CustomPicture(src, s.slot);
    if (custom[i].empty()) records.push_back(s);
    // The rising puffs draw slot 81; they take the soft puff picture.
    if (s.slot == IMG_SMOKE32B) records.push_back(NamedSlot{kPuffSlot, "smoke32b", 1, FMT_CLASS_ALPHA});
  }
  // The fonts' files are found now and loaded with the records; their
  // reports follow the pictures' as before.
  std::vector<FontJob> fonts;
  for (const FontFile& f : FontFiles()) {
    std::string path = FindGameFile(src, std::string("system/") + f.file);
    if (path.empty() || t.Fonts[f.index].Loaded) continue;
    FontJob job;
    job.index = f.index;
    job.path = std::move(path);
    fonts.push_back(std::move(job));
  }
  LoadRecords(t, src, records, fonts);
  for (size_t i = 0; i < NamedSlots().size(); ++i) {
    const NamedSlot& s = NamedSlots()[i];
    if (!custom[i].empty()) LoadWhole(t, src, s.slot, custom[i], ResolveFormat(src, s.format));
    if (s.slot == IMG_FLAG) {
      LoadMapPalette(t, src);
      std::string console = FindGameFile(src, "custom/console.jpg");
      if (!console.empty() && LoadWhole(t, src, IMG_CONSOLE_PICTURE, console, FMT_R5G6B5)) t.ConsolePictureLoaded = 1;
    }
    if (s.slot == IMG_GUI) {
      std::string lobby = FindGameFile(src, "system/p2.dat", false);
      if (!lobby.empty() && LoadWhole(t, src, IMG_LOBBY, lobby, FMT_R5G6B5)) t.LobbyPictureLoaded = 1;
    }
  }
  t.TextureSlotCounter = kNamedSlotEnd;
  for (const FontJob& f : fonts)
    if (!f.loaded && src.report) src.report("^1Font " + f.path + " not loaded: " + f.why);
}

}  // namespace vrl
