// A map made in the editor as a mapper makes it: every kind of special
// object created from the object tab, chosen from the selection dialog and
// given its properties in the property box; two locations named on the
// location tab; a brick palette loaded from a picture; the map saved. The
// game then plays it: the button at the spawn opens its door, the teleport
// on the way carries the player into a death area, and a team line names
// the location the player stands at.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "common/byte_io.h"
#include "common/map_file.h"
#include "run_program.h"
#include "run_tessarc.h"
#include "tests/world/map/map_builder.h"

namespace {

using vrltest::ProgramRun;

// The script, written step by step; every step a few ticks after the one
// before, so the editor's frames and dialogs see each.
class EditorScript {
 public:
  void Key(const std::string& name) {
    text_ += std::to_string(tick_) + " key down " + name + "\n" + std::to_string(tick_ + 1) + " key up " + name + "\n";
    tick_ += 3;
  }
  void Keys(const std::string& name, int times) {
    for (int i = 0; i < times; ++i) Key(name);
  }
  void Type(const std::string& text) {
    for (char c : text) Key(std::string(1, c));
  }
  void Click(const std::string& name) {
    text_ += std::to_string(tick_) + " click " + name + "\n";
    tick_ += 5;
  }
  // Picks row `row` of the list that has the focus (End and Home, so the
  // first row is chosen even when it was current already; then down).
  void Row(int row) {
    Key("END");
    Key("HOME");
    Keys("DOWNARROW", row);
  }
  // Enter on the chosen row, the value typed into the property box.
  void Edit(const std::string& value, bool explained = false) {
    Key("ENTER");
    if (explained) Key("ENTER");  // the explanation's message first
    Type(value);
    Key("ENTER");
  }
  // The pointer over the middle of cell (x, y) of the view, which starts
  // with the map's top-left corner at (32, 32).
  void Point(int x, int y) {
    text_ += std::to_string(tick_) + " move -5000 -5000\n" + std::to_string(tick_) + " move " +
             std::to_string(32 + x * 32 + 16) + " " + std::to_string(32 + y * 16 + 8) + "\n";
    tick_ += 5;
  }
  // The right button over the view.
  void RightClick() {
    text_ += std::to_string(tick_) + " button down 2\n" + std::to_string(tick_ + 1) + " button up 2\n";
    tick_ += 5;
  }
  void Save() {
    text_ += std::to_string(tick_) + " key down CTRL\n" + std::to_string(tick_ + 1) + " key down S\n" +
             std::to_string(tick_ + 2) + " key up S\n" + std::to_string(tick_ + 3) + " key up CTRL\n";
    tick_ += 6;
  }
  int Tick() const { return tick_; }
  const std::string& Text() const { return text_; }

 private:
  int tick_ = 10;
  std::string text_;
};

// A row of the object's list given a value: {row, value, explained}.
struct RowEdit {
  int row;
  const char* value;
  bool explained = false;
};

// Objects by slot (the order they are created in: type = slot + 1). Those
// that take part in play stand on the player's way; the others keep their
// place in the arena's top-left wall and get one property each.
const std::vector<std::vector<RowEdit>>& ObjectEdits() {
  static const std::vector<std::vector<RowEdit>> edits = {
      {{0, "5"}, {1, "13"}, {2, "15"}, {3, "6"}},  // teleport at (5, 13) to (15, 6)
      {{0, "2"}, {1, "13"}, {3, "10"}, {4, "1"}},  // button at the spawn: wait 10, target 1
      {{0, "10"}, {1, "5"}, {5, "1"}, {6, "3"}},   // door at (10, 5): targetname 1, lenght 3
      {{4, "20"}},                                 // trigger: wait
      {{7, "40"}},                                 // area_push: pushspeed
      {{7, "20"}},                                 // area_pain: dmg
      {{2, "1"}},                                  // area_trickarena_end: lenght_x
      {{4, "1"}},                                  // area_teleport: goto_x
      {{2, "1", true}},                            // doortrigger: orientation (explained first)
      {{2, "3"}},                                  // area_waterillusion: lenght_x
  };
  return edits;
}

constexpr int kTrickArenaEnd = 6;  // its slot

struct Place {
  const char* name;
  int x, y;
};
const Place kPlaces[] = {{"hall", 2, 12}, {"tower", 15, 3}};

// The whole script; `last_tick` is its last step's.
std::string MakeScript(int& last_tick) {
  EditorScript s;
  // Every type, from the type dialog's digit keys.
  for (int type = 1; type <= 10; ++type) {
    s.Click("newobj");
    s.Key(std::to_string(type % 10));
    s.Key("ENTER");  // the dialog's OK
    s.Key("ENTER");  // the "created" message
  }
  const auto& edits = ObjectEdits();
  for (size_t slot = 0; slot < edits.size(); ++slot) {
    s.Click("selobj");
    s.Row(static_cast<int>(slot));
    s.Key("ENTER");
    s.Click("ListView1");
    int at = -1;
    for (const RowEdit& e : edits[slot]) {
      if (at < 0) s.Row(e.row);
      else s.Keys("DOWNARROW", e.row - at);
      at = e.row;
      s.Edit(e.value, e.explained);
    }
    s.Click("applyobj");
  }
  // The game hosts no map with a trick arena finish: it is deleted again.
  s.Click("selobj");
  s.Row(kTrickArenaEnd);
  s.Key("ENTER");
  s.Click("delobj");
  s.Key("ENTER");  // Yes
  s.Click("locpanel");
  for (const Place& p : kPlaces) {
    s.Click("newloc");
    s.Click("ListView2");
    s.Row(0);
    s.Edit(std::to_string(p.x));
    s.Key("DOWNARROW");
    s.Edit(std::to_string(p.y));
    s.Key("DOWNARROW");
    s.Key("ENTER");
    s.Keys("BACKSPACE", 12);  // "LocationName"
    s.Type(p.name);
    s.Key("ENTER");
    s.Click("applyloc");
  }
  s.Click("Brickpalette1");
  s.Click("loadpal");
  s.Type("qpal");  // the picture, in the editor's working folder
  s.Key("ENTER");
  s.Click("palclose");
  s.Save();
  last_tick = s.Tick();
  return s.Text();
}

// The arena of the game's object tests: 20 x 15, walls around, the spawn
// at (2, 13), a death area at (15, 5) just above the teleport's target.
vrltest::TestMap Arena() {
  vrltest::TestMap m = vrltest::TestMap::Boxed(20, 15);
  m.Code(2, 13, 34);
  m.Code(15, 5, 33);
  return m;
}

// A 64 x 32 picture of 24-bit pixels (eight tiles), as a paint program
// saves it.
std::vector<uint8_t> PalettePicture() {
  constexpr int kW = 64, kH = 32, kRow = kW * 3;
  vrl::ByteWriter w;
  w.U8('B'), w.U8('M'), w.U32(54 + kRow * kH), w.U32(0), w.U32(54);
  w.U32(40), w.I32(kW), w.I32(kH), w.U16(1), w.U16(24), w.U32(0), w.U32(kRow * kH), w.I32(0), w.I32(0), w.U32(0),
      w.U32(0);
  for (int i = 0; i < kRow * kH; ++i) w.U8(static_cast<uint8_t>(i * 7));
  return w.Take();
}

TEST(TessarcObjects, AMapMadeInTheEditorPlaysInTheGame) {
  vrltest::TempDir dir;
  const std::string home = vrltest::CopyBase(dir);
  const std::string map_path = home + "/maps/made.mapa";
  Arena().WriteTo(map_path);
  const std::vector<uint8_t> picture = PalettePicture();
  {
    std::ofstream out(dir / "qpal", std::ios::binary);
    out.write(reinterpret_cast<const char*>(picture.data()), static_cast<std::streamsize>(picture.size()));
  }
  int last_tick = 0;
  const std::string script = MakeScript(last_tick);
  const ProgramRun run =
      vrltest::RunTessarc(dir, home, {map_path}, script, {{"VRL_QUIT_AFTER", std::to_string(last_tick + 20)}});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out.find("which is not shown"), std::string::npos) << run.out;

  // The saved file: every object but the deleted one with the values
  // typed, the locations in order and the palette picture as loaded.
  const std::string bytes = vrltest::ReadFile(map_path);
  vrl::ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  vrl::MapData saved;
  ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kGame, saved).Ok()) << run.out;
  ASSERT_EQ(saved.objects.size(), 9u) << run.out;
  for (size_t i = 0; i < saved.objects.size(); ++i)
    EXPECT_EQ(saved.objects[i].objtype, i < kTrickArenaEnd ? i + 1 : i + 2) << i;
  const vrl::TSpecialObject& teleport = saved.objects[0];
  EXPECT_EQ(teleport.x, 5);
  EXPECT_EQ(teleport.y, 13);
  EXPECT_EQ(teleport.Word(6), 15);
  EXPECT_EQ(teleport.Word(8), 6);
  EXPECT_EQ(saved.objects[1].target, 1);
  EXPECT_EQ(saved.objects[1].wait, 10);
  EXPECT_EQ(saved.objects[2].targetname, 1);
  EXPECT_EQ(saved.objects[2].lenght, 3);
  EXPECT_EQ(saved.objects[3].wait, 20);
  EXPECT_EQ(saved.objects[4].Word(20), 40);
  EXPECT_EQ(saved.objects[5].Word(8), 20);
  EXPECT_EQ(saved.objects[6].Word(8), 1);
  EXPECT_EQ(saved.objects[7].orient, 1);
  EXPECT_EQ(saved.objects[7].wait, 5);
  EXPECT_EQ(saved.objects[8].Word(20), 3);
  bool has_palette = false, has_locations = false;
  for (const vrl::MapSectionData& sec : saved.sections) {
    if (sec.head.kind.View() == "pal") {
      std::vector<uint8_t> bmp;
      ASSERT_EQ(vrl::DecodePaletteSection(sec, true, bmp), vrl::Bzip2Status::kOk);
      EXPECT_EQ(bmp, picture);
      has_palette = true;
    } else if (sec.head.kind.View() == "loc") {
      const auto locs = vrl::DecodeLocationSection(sec);
      ASSERT_EQ(locs.size(), 2u);
      for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(locs[i].name.Str(), kPlaces[i].name);
        EXPECT_EQ(locs[i].x, kPlaces[i].x);
        EXPECT_EQ(locs[i].y, kPlaces[i].y);
      }
      has_locations = true;
    }
  }
  EXPECT_TRUE(has_palette) << run.out;
  EXPECT_TRUE(has_locations) << run.out;

  // The game plays it: the player walks right from the spawn over the
  // button and onto the teleport; the door's state word lists 0 (open) at
  // tick 50; the team line at tick 3 names the hall.
  vrltest::TempDir game_dir;
  const std::string input = game_dir / "input.txt";
  std::ofstream(input) << "3 key down f9\n4 key up f9\n5 key down rightarrow\n60 key up rightarrow\n"
                          "50 key down f8\n51 key up f8\n";
  const ProgramRun game = vrltest::RunVrl(game_dir, home, {"+nosound", "+map", "made"},
                                          {{"VRL_VIDEO", "null"},
                                           {"VRL_FIXED_CLOCK", "1"},
                                           {"VRL_SEED", "7"},
                                           {"VRL_INPUT_SCRIPT", input},
                                           {"VRL_QUIT_AFTER", "100"}},
                                          "bind f8 sobjdump\nbind f9 say_team here\n");
  ASSERT_EQ(game.exit_code, 0) << game.out;
  EXPECT_TRUE(game.Has("console: ddd[2].target:=0;")) << game.out;
  EXPECT_GE(game.Count("console: player was in the wrong place."), 1) << game.out;
  bool named = false;
  for (const std::string& l : game.Lines())
    if (l.rfind("console: ", 0) == 0 && l.find("(hall") != std::string::npos && l.find(": here") != std::string::npos)
      named = true;
  EXPECT_TRUE(named) << game.out;
}

// F5 moves the object being edited to the cell under the pointer, however
// it was chosen: through the "Select" dialog of the OBJ tab or through the
// right-button menu over the object. The map saved afterwards carries the
// object at its new cell and the other object where it was.
TEST(TessarcObjects, F5MovesTheEditedObjectHoweverItWasChosen) {
  constexpr int kFromX = 3, kFromY = 4, kToX = 12, kToY = 9;
  const struct {
    const char* how;
    void (*choose)(EditorScript&);
  } cases[] = {
      {"the Select dialog",
       [](EditorScript& s) {
         s.Click("selobj");
         s.Row(1);
         s.Key("ENTER");
       }},
      {"the right-button menu",
       [](EditorScript& s) {
         s.Point(kFromX, kFromY);
         s.RightClick();
         s.Keys("DOWNARROW", 2);  // "Select Brush: 0", then "Select object: #1"
         s.Key("ENTER");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::string map_path = dir / "moved.mapa";
    vrltest::TestMap::Boxed(20, 30)
        .Object(vrl::SOBJ_DOOR, 8, 2)
        .Object(vrl::SOBJ_BUTTON, kFromX, kFromY)
        .WriteTo(map_path);
    EditorScript s;
    c.choose(s);
    s.Point(kToX, kToY);
    s.Key("F5");
    s.Save();
    const ProgramRun run =
        vrltest::RunTessarc(dir, home, {map_path}, s.Text(), {{"VRL_QUIT_AFTER", std::to_string(s.Tick() + 20)}});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const std::string bytes = vrltest::ReadFile(map_path);
    vrl::ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    vrl::MapData saved;
    ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kEditor, saved).Ok()) << run.out;
    ASSERT_EQ(saved.objects.size(), 2u);
    EXPECT_EQ(saved.objects[1].x, kToX) << run.out;
    EXPECT_EQ(saved.objects[1].y, kToY) << run.out;
    EXPECT_EQ(saved.objects[0].x, 8);
    EXPECT_EQ(saved.objects[0].y, 2);
  }
}

// The only object of a map chosen in the "Select" dialog by keys alone: the
// row under the list's focus is the one Enter takes, whether Home or End
// was pressed first (neither moves the focus in a list of one row) or
// nothing was. F5 then moves it to the cell under the pointer.
TEST(TessarcObjects, TheOnlyObjectChosenByKeysMovesWithF5) {
  constexpr int kToX = 11, kToY = 7;
  const std::vector<std::vector<std::string>> key_cases = {{"HOME", "ENTER"}, {"END", "ENTER"}, {"ENTER"}};
  for (const auto& keys : key_cases) {
    SCOPED_TRACE(keys.front());
    vrltest::TempDir dir;
    const std::string home = vrltest::CopyBase(dir);
    const std::string map_path = dir / "one.mapa";
    vrltest::TestMap::Boxed(20, 30).Object(vrl::SOBJ_TELEPORT, 4, 6).WriteTo(map_path);
    EditorScript s;
    s.Click("selobj");
    for (const std::string& k : keys) s.Key(k);
    s.Point(kToX, kToY);
    s.Key("F5");
    s.Save();
    const ProgramRun run =
        vrltest::RunTessarc(dir, home, {map_path}, s.Text(), {{"VRL_QUIT_AFTER", std::to_string(s.Tick() + 20)}});
    ASSERT_EQ(run.exit_code, 0) << run.out;
    const std::string bytes = vrltest::ReadFile(map_path);
    vrl::ByteReader r(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    vrl::MapData saved;
    ASSERT_TRUE(vrl::ReadMapFile(r, vrl::MapReader::kEditor, saved).Ok()) << run.out;
    ASSERT_EQ(saved.objects.size(), 1u);
    EXPECT_EQ(saved.objects[0].x, kToX) << run.out;
    EXPECT_EQ(saved.objects[0].y, kToY) << run.out;
  }
}

}  // namespace
