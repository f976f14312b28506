// The base data the build makes: every file and record the game loads is
// there, decodes, and has the patterns the game draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>

#include "common/file_paths.h"
#include "common/map_file.h"
#include "game/assets/texture_table.h"
#include "game/protocol/sounds.h"
#include "tests/assets/asset_fixtures.h"
#include "tests/common/test_dir.h"

namespace {

std::string BaseDir() { return std::string(VRL_BINARY_DIR) + "/basevrl"; }

// Shares two archive readers between the tests of the suite. The suite setup only fills in their
// settings, so a test that reads records calls Open itself before it goes on to LoadGrafix.
class BaseData : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    a1_.FileName = BaseDir() + "/system/graph.d";
    a1_.OpenMode = vrl::TOpenModes::opReadOnly;
    // Copying the first reader carries its open mode over, so only the file name has to change.
    a2_ = a1_;
    a2_.FileName = BaseDir() + "/system/graph2.d";
  }
  static vrl::GrafixSources Sources() {
    vrl::GrafixSources s;
    s.archive1 = &a1_;
    s.archive2 = &a2_;
    s.base_dir = BaseDir();
    // Turns each line the loader reports into a test failure. ADD_FAILURE does not stop the test,
    // so one run shows all the reported lines.
    s.report = [](const std::string& line) { ADD_FAILURE() << line; };
    return s;
  }
  static vrl::TVTDb a1_, a2_;
};
vrl::TVTDb BaseData::a1_, BaseData::a2_;

TEST_F(BaseData, ArchivesOpenWithTheirRecordCounts) {
  // GoogleTest evaluates the streamed message only when the assertion fails, so the second Open,
  // which supplies the code for the text, does not run after a success.
  ASSERT_EQ(a1_.Open(), 0) << vrl::TVTDb::ErrorText(a1_.Open());
  ASSERT_EQ(a2_.Open(), 0);
  EXPECT_EQ(a1_.RecordCount(), 44);
  EXPECT_EQ(a2_.RecordCount(), 30);
}

// Minimum pattern counts (every index the game draws) and the pattern
// sizes the game fixes (0 = free).
struct Need {
  int slot, patterns, pw, ph;
};
// The counts are lower bounds while the sizes are exact: slot 3 needs at least 3 patterns, each of
// 32x32. A row gives both sizes or neither, which is why the test looks at `pw` alone to decide
// whether to compare them.
const Need kNeeds[] = {
    {0, 1, 0, 0},     {1, 6, 256, 32},  {2, 1, 0, 0},     {3, 3, 32, 32},  {4, 2, 0, 0},      {5, 8, 0, 0},
    {6, 1, 128, 128}, {11, 1, 0, 0},    {18, 1, 0, 0},    {19, 1, 0, 0},   {20, 128, 32, 16}, {21, 86, 32, 16},
    {22, 54, 0, 0},   {23, 1, 0, 0},    {24, 16, 0, 0},   {25, 7, 0, 0},   {26, 8, 0, 0},     {27, 9, 0, 0},
    {28, 16, 0, 0},   {29, 16, 0, 0},   {30, 1, 0, 0},    {31, 4, 0, 0},   {32, 8, 0, 0},     {33, 8, 0, 0},
    {34, 13, 24, 24}, {35, 16, 16, 16}, {36, 6, 8, 8},    {37, 4, 0, 0},   {38, 6, 0, 0},     {39, 11, 0, 0},
    {40, 6, 0, 0},    {41, 1, 0, 0},    {42, 6, 256, 32}, {43, 4, 0, 0},   {44, 11, 0, 0},    {45, 1, 0, 0},
    {46, 4, 0, 0},    {47, 28, 0, 0},   {50, 10, 0, 0},   {51, 7, 32, 32}, {52, 48, 0, 0},    {53, 48, 0, 0},
    {54, 1, 0, 0},    {55, 1, 0, 0},    {57, 18, 0, 0},   {58, 1, 0, 0},   {59, 8, 0, 0},     {60, 2, 256, 32},
    {61, 10, 0, 0},   {62, 40, 0, 0},   {63, 12, 0, 0},   {64, 1, 0, 0},   {65, 1, 0, 0},     {68, 1, 0, 0},
    {69, 8, 0, 0},    {70, 20, 0, 0},   {75, 20, 0, 0},   {76, 1, 0, 0},   {77, 15, 0, 0},    {78, 1, 0, 0},
    {79, 1, 0, 0},    {80, 1, 0, 0},    {81, 1, 0, 0},
};

TEST_F(BaseData, LoadGrafixFillsEverySlot) {
  ASSERT_EQ(a1_.Open(), 0);
  ASSERT_EQ(a2_.Open(), 0);
  auto table = std::make_unique<vrl::TextureTable>();
  vrl::LoadGrafix(*table, Sources());
  for (const vrl::NamedSlot& s : vrl::NamedSlots()) {
    const vrl::TAGFImage& img = table->Images[s.slot];
    EXPECT_EQ(img.Initialized, 1) << s.record;
    // A slot may name a class of formats instead of one format. The opaque class must end up as 22
    // and the alpha class as 21; any other value must come through unchanged.
    const int32_t want = s.format == vrl::FMT_CLASS_OPAQUE ? 22 : s.format == vrl::FMT_CLASS_ALPHA ? 21 : s.format;
    EXPECT_EQ(img.Format, want) << s.record;
  }
  for (const Need& n : kNeeds) {
    const vrl::TAGFImage& img = table->Images[n.slot];
    EXPECT_GE(img.PatternCount, n.patterns) << "slot " << n.slot;
    if (n.pw) {
      EXPECT_EQ(img.PatternWidth, n.pw) << "slot " << n.slot;
      EXPECT_EQ(img.PatternHeight, n.ph) << "slot " << n.slot;
    }
  }
  // These two counts must match exactly, unlike the minimums in kNeeds.
  EXPECT_EQ(table->Images[vrl::IMG_BRICKS_T].PatternCount, 128);
  EXPECT_EQ(table->GibPatternCount(), 8);
  // Patterns the game draws are not blank.
  for (auto [slot, pattern] : {std::pair{22, 1}, {22, 30}, {22, 42}, {21, 85}, {20, 127}, {61, 9}, {26, 7}, {47, 27}}) {
    // Several of the pairs name the last index that kNeeds asks for, such as 127 of 128 in slot
    // 20, so a sheet that was filled only at its start fails here.
    const vrl::TAGFImage& img = table->Images[slot];
    int opaque = 0;
    for (int y = 0; y < img.PatternHeight; ++y)
      for (int x = 0; x < img.PatternWidth; ++x) opaque += (img.PatternTexel(pattern, x, y) >> 24) > 0;
    // More than a tenth of the texels must have some alpha. For a 32x16 pattern that is 512 / 10 =
    // 51, so at least 52.
    EXPECT_GT(opaque, img.PatternWidth * img.PatternHeight / 10) << slot << ":" << pattern;
  }
  // The menu words are stored upright (the menu draws them at byte angle 64,
  // as stored): the ink of every word is much wider than it is tall.
  for (auto [slot, count] : {std::pair{1, 6}, {42, 6}, {60, 2}}) {
    const vrl::TAGFImage& img = table->Images[slot];
    for (int pattern = 0; pattern < count; ++pattern) {
      // The box starts inside out, with left at the width and right at -1, and each inked texel
      // widens it. A blank pattern leaves right below left, which the assertion after the loops
      // catches before the box is measured.
      int left = img.PatternWidth, right = -1, top = img.PatternHeight, bottom = -1;
      for (int y = 0; y < img.PatternHeight; ++y)
        for (int x = 0; x < img.PatternWidth; ++x)
          if ((img.PatternTexel(pattern, x, y) >> 24) > 128) {
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
          }
      ASSERT_GE(right, left) << slot << ":" << pattern << " is blank";
      // Ink 20 rows tall must be at least 41 columns wide. A word stored on its side would fail
      // this.
      EXPECT_GT(right - left + 1, 2 * (bottom - top + 1)) << slot << ":" << pattern;
    }
  }
  // Nothing loads the slots that have no source here.
  for (int slot : {7, 8, 9, 10, 48, 49, 56}) EXPECT_EQ(table->Images[slot].Initialized, 0) << slot;
  // 81 is also the highest slot listed in kNeeds.
  EXPECT_EQ(table->TextureSlotCounter, 81);
}

TEST_F(BaseData, FontsLoadAndFitTheirRows) {
  ASSERT_EQ(a1_.Open(), 0);
  auto table = std::make_unique<vrl::TextureTable>();
  vrl::LoadGrafix(*table, Sources());
  // Font index -> the row step its text must fit.
  const std::map<int, int> rows = {{0, 15}, {1, 12}, {2, 11}, {3, 11}, {4, 17}, {5, 15}, {6, 30}};
  for (auto [index, step] : rows) {
    const vrl::TPowerFont& f = table->Fonts[index];
    ASSERT_EQ(f.Loaded, 1) << index;
    // First character 32 and 224 glyphs cover the codes 32 to 255.
    EXPECT_EQ(f.FirstChar, 32);
    EXPECT_EQ(f.GlyphCount, 224);
    // Mixes capitals, descenders, a full-height bar and digits, so that the measured height covers
    // the extremes of ordinary text.
    const std::string sample = "Agj|^ The quick brown fox 0123456789";
    EXPECT_LE(f.TextHeight(sample), step) << index;
    // The sample has 36 characters, so its width must exceed 108, an average of more than 3 per
    // character.
    EXPECT_GT(f.TextWidth(sample), static_cast<int>(sample.size()) * 3) << index;
    // Glyphs of printable characters have ink; the space has none.
    int ink = 0, space_ink = 0;
    for (int y = 0; y < f.PatternHeight; ++y)
      for (int x = 0; x < f.PatternWidth; ++x) {
        // Glyphs are numbered from the first character, so a code becomes an index by subtracting
        // 32: 'W' (87) is 55, '_' (95) is 63 and the space is 0. Ink counts only above half alpha,
        // whereas for the space even the faintest texel counts.
        ink += (f.Image.PatternTexel('W' - 32, x, y) >> 24) > 128;
        space_ink += (f.Image.PatternTexel(0, x, y) >> 24) > 0;
      }
    EXPECT_GT(ink, 6) << index;
    EXPECT_EQ(space_ink, 0) << index;
    // Descenders survive a cell cut to its row step: the underscore of
    // console words such as "sv_gravity" must show in every font.
    int underscore_ink = 0;
    for (int y = 0; y < f.PatternHeight; ++y)
      for (int x = 0; x < f.PatternWidth; ++x) underscore_ink += (f.Image.PatternTexel('_' - 32, x, y) >> 24) > 128;
    EXPECT_GT(underscore_ink, 2) << index;
  }
  // Compares two fonts with each other: the one with row step 12 must set the same word narrower
  // than the one with row step 30, so these two cannot have traded places.
  EXPECT_LT(table->Fonts[1].TextWidth("Frags"), table->Fonts[6].TextWidth("Frags"));
}

TEST_F(BaseData, SoundsModelsAndTextFiles) {
  // Every sound the game loads is there, and nothing else.
  ASSERT_EQ(std::size(vrl::kSoundTable), 72u);
  for (const vrl::SoundRow& row : vrl::kSoundTable) {
    std::vector<uint8_t> wav = vrltest::ReadBytes(BaseDir() + "/sound/" + row.file);
    // A plain WAV header takes 44 bytes, so this asks for more than 200 bytes beyond it. It has to
    // be an ASSERT, as the next lines read the first 16 bytes without a further check.
    ASSERT_GT(wav.size(), 44u + 200) << row.file;
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF") << row.file;
    // Bytes 4 to 7 hold the RIFF size, which varies from file to file, so the comparison resumes
    // at byte 8.
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ") << row.file;
  }
  // The loop has found each file of the table, so equal counts mean that no further .wav lies in
  // the folder, provided the table names no file twice.
  EXPECT_EQ(vrl::ListDirectorySorted(BaseDir() + "/sound", ".wav").size(), std::size(vrl::kSoundTable));
  for (const char* skin : {"default", "red", "blue"})
    for (const char* model : {"dovav", "kestrel"}) {
      const std::string dir = BaseDir() + "/models/" + model;
      ASSERT_TRUE(vrl::FileExists(dir + "/" + skin + ".vmdl")) << model << "+" << skin;
      for (const char* w : {"death1.wav", "death2.wav", "death3.wav", "jump1.wav", "pain100_1.wav", "pain75_1.wav",
                            "pain50_1.wav", "pain25_1.wav"})
        EXPECT_TRUE(vrl::FileExists(dir + "/" + w)) << dir << w;
    }
  std::string contab;
  ASSERT_TRUE(vrl::ReadWholeFile(BaseDir() + "/system/contab.dat", contab));
  // Line ends on both sides make this match a whole line, not part of a longer word. The word
  // therefore cannot be the first line of the file.
  EXPECT_NE(contab.find("\r\nmap\r\n"), std::string::npos);
  EXPECT_NE(contab.find("\r\nsv_hostname\r\n"), std::string::npos);
  std::string ini;
  ASSERT_TRUE(vrl::ReadWholeFile(BaseDir() + "/vrlsetup.ini", ini));
  EXPECT_NE(ini.find("fullscreen=0"), std::string::npos);
  EXPECT_TRUE(vrl::DirectoryExists(BaseDir() + "/demos"));
  std::vector<uint8_t> mid = vrltest::ReadBytes(BaseDir() + "/music/vorlane.mid");
  ASSERT_GT(mid.size(), 22u);
  EXPECT_EQ(std::string(mid.begin(), mid.begin() + 4), "MThd");
  EXPECT_TRUE(vrl::FileExists(BaseDir() + "/music/mp3list.dat"));
}

// The play list names MP3 tracks relative to the base directory; each is
// there and begins with an MPEG audio frame sync or an ID3 tag.
TEST(BaseDataMusic, PlayListNamesMp3Tracks) {
  std::string list;
  ASSERT_TRUE(vrl::ReadWholeFile(BaseDir() + "/music/mp3list.dat", list));
  std::vector<std::string> lines;
  size_t at = 0;
  // Accepts LF and CRLF line ends, drops empty lines and keeps a last line that has no line end.
  // For "a\r\nb" the first pass takes "a" and moves to 3; the second finds no '\n', takes "b" up
  // to the size 4 and moves to 5, which ends the loop.
  while (at < list.size()) {
    size_t end = list.find('\n', at);
    if (end == std::string::npos) end = list.size();
    std::string line = list.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
    at = end + 1;
  }
  ASSERT_GE(lines.size(), 1u);
  for (const std::string& line : lines) {
    // The name is about to be joined to the base directory, so it is first checked to be relative.
    EXPECT_TRUE(vrl::IsSafeRelativeName(line)) << line;
    const std::vector<uint8_t> mp3 = vrltest::ReadBytes(BaseDir() + "/" + line);
    ASSERT_GT(mp3.size(), 10000u) << line;
    // A frame sync is eleven set bits: a full 0xFF and the top three bits of the next byte. 0xFB
    // passes, since 0xFB & 0xE0 is 0xE0. The size assertion above makes these fixed positions
    // valid to read.
    const bool sync = mp3[0] == 0xFF && (mp3[1] & 0xE0) == 0xE0;
    const bool id3 = std::string(mp3.begin(), mp3.begin() + 3) == "ID3";
    EXPECT_TRUE(sync || id3) << line;
  }
}

// Walk, death and crouch sheets cut at the sizes the description gives,
// through both the TGA path and the colour-keyed BMP path.
TEST_F(BaseData, ModelSheetsCut) {
  struct Sheet {
    const char* file;
    int pw, ph, patterns;
    // The colour that becomes clear in the BMP sheets. Zero also marks the sheets whose middle
    // texel is not checked, so a new sheet keyed on black is left out of that check too.
    uint32_t key;
  };
  const Sheet sheets[] = {{"walk", 48, 48, 11, 0xFFFFFF},
                          {"die", 52, 48, 8, 0xFFFFFF},
                          {"crouch", 48, 32, 7, 0xFFFFFF},
                          {"walkp", 48, 48, 11, 0},
                          {"crouchp", 48, 32, 7, 0}};
  for (const char* folder : {"dovav/default_", "kestrel/default_"})
    for (const Sheet& s : sheets) {
      // rfind with position 0 tests for a prefix: the kestrel sheets are BMP files and the dovav
      // sheets are TGA files.
      const bool bmp = std::string(folder).rfind("kestrel", 0) == 0;
      const std::string path = BaseDir() + "/models/" + folder + s.file + (bmp ? ".bmp" : ".tga");
      vrl::TAGFImage img;
      ASSERT_EQ(img.LoadFromFile(path, s.pw, s.ph, 256, 256, bmp ? 25 : 21), 0) << path;
      if (bmp) {
        // Must come before the texel checks. The TGA sheets bring their own alpha, but a BMP sheet
        // gets its clear corners only from the key.
        ASSERT_EQ(img.SetColorKey(s.key), 0);
      }
      EXPECT_GE(img.PatternCount, s.patterns) << path;
      // Corners are see-through, the middle of a walk frame is not.
      EXPECT_EQ(img.PatternTexel(0, 0, 0) >> 24, 0u) << path;
      if (s.key) {
        // Measured from the bottom of the frame because the heights differ: a walk frame of 48x48
        // is read at (24, 28), a crouch frame of 48x32 at (24, 12).
        EXPECT_EQ(img.PatternTexel(0, s.pw / 2, s.ph - 20) >> 24, 255u) << path;
      }
    }
}

TEST(BaseDataMaps, ReadBackWithTheirFeatures) {
  struct Want {
    const char* file;
    int w, h;
    std::vector<uint8_t> codes;    // each must appear
    std::vector<uint8_t> objects;  // each object type must appear
    int dom_points;
    int palette;  // -1 none, else the transparency flag
  };
  std::vector<uint8_t> all_items;
  // Codes 1 to 30 and the six below make 36 in all, and dm2 must contain each of them.
  for (int c = 1; c <= 30; ++c) all_items.push_back(static_cast<uint8_t>(c));
  for (uint8_t c : {31, 32, 33, 34, 38, 39}) all_items.push_back(c);
  const Want wants[] = {
      {"dm1.mapa", 20, 30, {3, 5, 34, 22}, {}, 0, -1},
      {"dm2.mapa", 60, 40, all_items, {1, 2, 3, 4, 5, 6, 9, 10}, 0, -1},
      {"ctf1.mapa", 50, 30, {40, 41, 35, 36}, {}, 0, -1},
      {"dom1.mapa", 44, 30, {34, 35, 36}, {}, 3, -1},
      {"rail1.mapa", 40, 30, {34}, {}, 0, 0},
      {"trix1.mapa", 64, 30, {29, 30, 34}, {7}, 0, 1},
  };
  for (const Want& w : wants) {
    std::vector<uint8_t> bytes = vrltest::ReadBytes(BaseDir() + "/maps/" + w.file);
    vrl::ByteReader r(bytes);
    vrl::MapData m;
    vrl::MapReadResult res = vrl::ReadMapFile(r, vrl::MapReader::kGame, m);
    ASSERT_TRUE(res.Ok()) << w.file << ": " << res.detail;
    EXPECT_EQ(m.header.width, w.w) << w.file;
    EXPECT_EQ(m.header.height, w.h) << w.file;
    // Map files hold game type 0.
    EXPECT_EQ(m.header.gametype, 0) << w.file;
    for (uint8_t c : w.codes)
      EXPECT_NE(std::find(m.grid.begin(), m.grid.end(), c), m.grid.end()) << w.file << " code " << int(c);
    // An exact count of code 42, so the maps that expect 0 must not contain it at all.
    EXPECT_EQ(std::count(m.grid.begin(), m.grid.end(), 42), w.dom_points) << w.file;
    for (uint8_t t : w.objects) {
      bool found = false;
      for (const auto& o : m.objects) found |= o.objtype == t;
      EXPECT_TRUE(found) << w.file << " object " << int(t);
    }
    // Points into the sections of `m`, so it stays valid only while `m` lives and its sections are
    // not changed. Should there be several "pal" sections, the last one is taken.
    const vrl::MapSectionData* pal = nullptr;
    for (const auto& s : m.sections)
      if (s.head.kind == "pal") pal = &s;
    if (w.palette < 0) {
      EXPECT_EQ(pal, nullptr) << w.file;
      // A map without a palette is finished here, so the decoding below runs only for rail1 and
      // trix1.
      continue;
    }
    ASSERT_NE(pal, nullptr) << w.file;
    EXPECT_EQ(pal->head.transparent, w.palette) << w.file;
    std::vector<uint8_t> bmp;
    ASSERT_EQ(vrl::DecodePaletteSection(*pal, true, bmp), vrl::Bzip2Status::kOk);
    vrl::TAGFImage img;
    ASSERT_EQ(img.LoadFromStream(bmp.data(), bmp.size(), 32, 16, 256, 256, 25), 0);
    // 128 cells of 32x16 fill 256x256 texels exactly, 8 across and 16 down.
    EXPECT_EQ(img.PatternCount, 128);
    if (w.palette == 1) {
      // Only a palette with the transparency flag has a key colour to apply. The key comes from
      // the map itself, and the texels it made clear are counted right after.
      ASSERT_EQ(img.SetColorKey(static_cast<uint32_t>(pal->head.transcolor)), 0);
      int clear = 0;
      for (const uint32_t t : img.Textures[0]) clear += (t >> 24) == 0;
      EXPECT_GT(clear, 100) << w.file;
    }
  }
  std::string maplist;
  ASSERT_TRUE(vrl::ReadWholeFile(BaseDir() + "/maplist.txt", maplist));
  // rfind with position 0 ties the match to the start, so dm1 must be the first line of the
  // rotation.
  EXPECT_EQ(maplist.rfind("dm1\r\n", 0), 0u);
  // Every map a server can host is in the rotation; the trick arena,
  // which a server refuses, is not.
  for (const char* map : {"dm2", "ctf1", "dom1", "rail1"})
    EXPECT_NE(maplist.find(std::string(map) + "\r\n"), std::string::npos) << map;
  // Searches for the bare stem, so any name containing "trix" fails, with or without a number.
  EXPECT_EQ(maplist.find("trix"), std::string::npos);
}

}  // namespace
