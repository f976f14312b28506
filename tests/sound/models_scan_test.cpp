// The model scan: validation of every description with its sheets and
// sounds, the corrected values, sound ids, slot bases, the fatal cases.
#include "tests/sound/model_fixture.h"

namespace vrltest {
namespace {

// Scans as at start-up unless a test says otherwise.
class ModelScanTest : public ModelTest {
 protected:
  // Sounds load only in a scan made before the game has started, and new ids follow SampleCount.
  // Starting from the fixed count makes the first model sound id 73 in each test.
  void SetUp() override {
    ModelTest::SetUp();
    started_ = false;
    vrl::Sound().SampleCount = vrl::kFixedSoundCount;
  }
};

TEST_F(ModelScanTest, ValidModelsEnteredWithSlotsAndSounds) {
  for (const char* s : {"default", "red", "blue"}) WriteModel("Dovav", s);
  WriteModel("visor", "default");
  ASSERT_TRUE(vrl::LoadModels());
  const vrl::ModelState& ms = vrl::ModelTable();
  // Fatal on mismatch, because the loops below index four entries.
  ASSERT_EQ(ms.ModelCount, 4);
  // Folders and files in name order; the folder name is entered lower-cased.
  const char* names[] = {"dovav+blue", "dovav+default", "dovav+red", "visor+default"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(vrl::ModelEntryName(ms.Models[i]), names[i]);
    // Five slots per entry, in table order: bases 81, 86, 91 and 96.
    EXPECT_EQ(ms.Models[i].SlotBase, 81 + 5 * i);
    EXPECT_EQ(ms.Models[i].Loaded, 0);
  }
  // The window line keeps the folder's spelling on disk and uses a backslash, unlike the
  // lower-cased entry name.
  EXPECT_TRUE(WindowLine("Loading model \"Dovav\\blue.vmdl\""));
  EXPECT_TRUE(WindowLine("4 models processed."));
  // One set of eight sounds per folder, after the 72 fixed ones.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(ms.Models[i].DeathSound1, 73);
    EXPECT_EQ(ms.Models[i].Pain25Sound, 80);
  }
  // The second folder continues where the first ended: ids 81 to 88. The jump sound follows the
  // three death sounds, hence 84, and the last pain sound closes the set at 88.
  EXPECT_EQ(ms.Models[3].DeathSound1, 81);
  EXPECT_EQ(ms.Models[3].JumpSound, 84);
  EXPECT_EQ(ms.Models[3].Pain25Sound, 88);
  EXPECT_EQ(vrl::Sound().SampleCount, 88);
  ASSERT_EQ(fake_->loaded.size(), 16u);
  EXPECT_EQ(fake_->loaded[0], dir_ / "models/Dovav/death1.wav");
  EXPECT_EQ(fake_->loaded[15], dir_ / "models/visor/pain25_1.wav");
  // Samples is indexed by sound id and holds the backend's handle: id 88 was the sixteenth sound
  // loaded, so its handle is 16.
  EXPECT_EQ(vrl::Sound().Samples[88], 16);
  // Description values.
  const vrl::TModelRecord& e = ms.Models[1];
  EXPECT_EQ(e.walkframes, 10);
  EXPECT_EQ(e.crouchframes, 6);
  EXPECT_EQ(e.dieframes, 8);
  EXPECT_EQ(e.modelsizex, 48);
  EXPECT_EQ(e.crouchsizey, 32);
  EXPECT_EQ(e.walkstartframe, 1);
  EXPECT_EQ(e.crouchstartframe, 2);
  EXPECT_EQ(e.framerefreshtime, 3);
  EXPECT_EQ(e.crouchrefreshtime, 4);
  EXPECT_EQ(e.dieframerefreshtime, 6);
}

// Values that can be read but lie outside the usable range are corrected, not refused. Sizes are
// capped at 96, so 120, 255 and 97 all become 96. Frame refresh times 0 and 25 become 5, while 19
// stays. A missing or empty death refresh time takes the frame refresh time before its correction,
// which is why model b ends with 5 and 25.
TEST_F(ModelScanTest, CorrectedValues) {
  WriteModel("a", "default",
             {{"modelsizex", "120"},
              {"diesizey", "255"},
              {"crouchsizex", "97"},
              {"crouchsizey", "96"},
              {"framerefreshtime", "0"},
              {"dieframerefreshtime", ""}});
  WriteModel("b", "default", {{"framerefreshtime", "25"}, {"dieframerefreshtime", kRemoveKey}});
  WriteModel("c", "default", {{"framerefreshtime", "19"}, {"name", "  Upper Case Skin Name Longer Than Thirty  "}});
  WriteModel("d", "default", {{"framerefreshtime", "$0A"}});
  ASSERT_TRUE(vrl::LoadModels());
  const auto& m = vrl::ModelTable().Models;
  EXPECT_EQ(m[0].modelsizex, 96);
  EXPECT_EQ(m[0].diesizey, 96);
  EXPECT_EQ(m[0].crouchsizex, 96);
  EXPECT_EQ(m[0].crouchsizey, 96);
  EXPECT_EQ(m[0].framerefreshtime, 5);
  EXPECT_EQ(m[0].dieframerefreshtime, 0);  // the frame refresh time as read
  EXPECT_EQ(m[1].framerefreshtime, 5);
  EXPECT_EQ(m[1].dieframerefreshtime, 25);
  EXPECT_EQ(m[2].framerefreshtime, 19);
  // The skin comes from the name key, not from the file name: trimmed, lower-cased and cut to 30
  // characters.
  EXPECT_EQ(m[2].Skin.Str(), "upper case skin name longer th");
  // A leading $ marks a hexadecimal number, so $0A reads as 10.
  EXPECT_EQ(m[3].framerefreshtime, 10);
}

// A description saved with a UTF-8 byte-order mark before its [main]
// header is read as without one.
TEST_F(ModelScanTest, AByteOrderMarkBeforeTheSectionIsSkipped) {
  // Writes the sheets and sounds too; only the description is replaced below.
  WriteModel("marked", "default");
  const std::string plain = Description("default", {});
  // The leading comment line is cut off so that the mark touches [main]. In front of the comment
  // it would not disturb the header, and the test would prove nothing.
  WriteFile("models/marked/default.vmdl", "\xEF\xBB\xBF" + plain.substr(plain.find("[main]")));
  ASSERT_TRUE(vrl::LoadModels());
  ASSERT_EQ(vrl::ModelTable().ModelCount, 1);
  EXPECT_EQ(vrl::ModelEntryName(vrl::ModelTable().Models[0]), "marked+default");
  EXPECT_EQ(vrl::ModelTable().Models[0].walkframes, 10);
  EXPECT_FALSE(WindowLine("model \"marked\\default.vmdl\" is invalid. ignored."));
}

// Each row spoils one model, "bad", next to a valid "dovav", and compares the complete console
// output. Checks do not stop at the first fault: two missing files give two lines.
TEST_F(ModelScanTest, InvalidDescriptionsReportedAndSkipped) {
  struct Case {
    const char* what;
    Keys changes;
    std::vector<std::string> skip;
    std::vector<std::string> printed;  // console lines
    const char* window;                // the console window's verdict
  };
  // The rows keep pointers into these two strings, so both must outlive the table.
  const std::string invalid = "model \"bad\\default.vmdl\" is invalid. ignored.";
  const std::string old = "model \"bad\\default.vmdl\" have old version. ignored.";
  // An unreadable number is refused, unlike the readable but too large sizes that are capped:
  // modelsizex 300 does not fit the 0 to 255 range and is an error, while 120 is corrected. An old
  // version gives only the window verdict and no console line. In the last row both the version
  // and walkframes are missing, and the verdict is "invalid", so the bad value takes precedence
  // over the version.
  const Case cases[] = {
      {"missing sheet", {}, {"die.tga"}, {"notfound model.diebmp"}, invalid.c_str()},
      {"two missing sheets",
       {},
       {"walk.tga", "crouchp.bmp"},
       {"notfound model.walkbmp", "notfound model.crouchpowerupbmp"},
       invalid.c_str()},
      {"missing sound", {}, {"pain50_1.wav"}, {"notfound pain50_1.wav"}, invalid.c_str()},
      {"sheet and sound missing",
       {},
       {"walkp.tga", "jump1.wav"},
       {"notfound model.walkpowerbmp", "notfound jump1.wav"},
       invalid.c_str()},
      {"sheet key missing", {{"diebmp", kRemoveKey}}, {}, {"notfound model.diebmp"}, invalid.c_str()},
      {"sheet outside the folder", {{"walkbmp", "../stolen.tga"}}, {}, {"notfound model.walkbmp"}, invalid.c_str()},
      {"absolute sheet", {{"crouchbmp", "/etc/passwd"}}, {}, {"notfound model.crouchbmp"}, invalid.c_str()},
      {"old version", {{"version", "1"}}, {}, {}, old.c_str()},
      {"version missing", {{"version", kRemoveKey}}, {}, {}, old.c_str()},
      {"not a number", {{"walkframes", "ten"}}, {}, {"bad value model.walkframes"}, invalid.c_str()},
      {"above 255", {{"modelsizex", "300"}}, {}, {"bad value model.modelsizex"}, invalid.c_str()},
      {"negative", {{"crouchframes", "-1"}}, {}, {"bad value model.crouchframes"}, invalid.c_str()},
      {"count missing", {{"dieframes", kRemoveKey}}, {}, {"bad value model.dieframes"}, invalid.c_str()},
      {"fraction", {{"diesizey", "1.5"}}, {}, {"bad value model.diesizey"}, invalid.c_str()},
      {"refresh time too big",
       {{"framerefreshtime", "256"}},
       {},
       {"bad value model.framerefreshtime"},
       invalid.c_str()},
      {"start frame missing",
       {{"walkstartframe", kRemoveKey}},
       {},
       {"bad value model.walkstartframe"},
       invalid.c_str()},
      {"death refresh not a number",
       {{"dieframerefreshtime", "x"}},
       {},
       {"bad value model.dieframerefreshtime"},
       invalid.c_str()},
      {"empty description",
       {{"name", kRemoveKey}, {"version", kRemoveKey}, {"walkframes", kRemoveKey}},
       {},
       {"bad value model.walkframes"},
       invalid.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Files left from the row before would supply the very sheet or sound this row leaves out.
    std::filesystem::remove_all(dir_ / "models");
    vrl::ClearConsoleHistory();
    WindowLines().clear();
    // Each row loads dovav's sounds again; without this reset its first id would grow by eight per
    // row and the check for 73 would fail.
    vrl::Sound().SampleCount = vrl::kFixedSoundCount;
    // "../stolen.tga" from models/bad leads to this file. Since it exists, the refusal is due to
    // its place and not to a missing file.
    WriteFile("models/stolen.tga");
    // "bad" sorts before "dovav", so the refused model is met first and would shift the slot base
    // and sound ids if it used any up.
    WriteModel("bad", "default", c.changes, c.skip);
    WriteModel("dovav", "default");
    ASSERT_TRUE(vrl::LoadModels());
    EXPECT_EQ(vrl::ModelTable().ModelCount, 1);
    EXPECT_TRUE(vrl::ModelExists("dovav+default"));
    EXPECT_TRUE(WindowLine("Loading model \"bad\\default.vmdl\""));
    EXPECT_TRUE(WindowLine(c.window));
    EXPECT_TRUE(WindowLine("1 models processed."));
    EXPECT_EQ(Printed(), c.printed);
    // The valid model keeps the first slot base and the first sound ids.
    EXPECT_EQ(Entry("dovav+default").SlotBase, 81);
    EXPECT_EQ(Entry("dovav+default").DeathSound1, 73);
  }
}

TEST_F(ModelScanTest, NoModelFolderIsFatalInvalidOnesLeaveAnEmptyTable) {
  // No models folder and a models folder without a model folder are fatal;
  // model folders with only invalid descriptions leave an empty table, and
  // the start-up goes on with its fallback model.
  EXPECT_FALSE(vrl::LoadModels());
  EXPECT_TRUE(WindowLine("FATAL ERROR: no models found."));
  std::filesystem::create_directories(dir_ / "models");
  // A plain file in models does not count as a model folder.
  WriteFile("models/readme.txt");
  WindowLines().clear();
  EXPECT_FALSE(vrl::LoadModels());
  EXPECT_TRUE(WindowLine("FATAL ERROR: no models found."));
  EXPECT_FALSE(WindowLine("0 models processed."));
  std::filesystem::create_directories(dir_ / "models/empty");
  WriteModel("old", "default", {{"version", "1"}});
  WriteModel("broken", "default", {}, {"walk.tga"});
  // Window lines accumulate, so the FATAL line of the scan before would break the check that none
  // is printed now.
  WindowLines().clear();
  EXPECT_TRUE(vrl::LoadModels());
  EXPECT_TRUE(WindowLine("0 models processed."));
  EXPECT_FALSE(WindowLine("FATAL ERROR: no models found."));
  EXPECT_EQ(vrl::ModelTable().ModelCount, 0);
  // Assigning from the empty table is refused without touching the player.
  vrl::Tplayer p;
  p.model = "dovav+default";
  // An arbitrary marker: any write to the player's textures would replace it.
  p.walktex = 1234;
  EXPECT_FALSE(vrl::AssignPlayerModel(p));
  EXPECT_EQ(p.walktex, 1234);
  EXPECT_TRUE(PrintedLine("invalid model+skin name (dovav+default)"));
}

TEST_F(ModelScanTest, TableHoldsAtMost255) {
  for (int i = 0; i < 256; ++i) {
    char skin[16];
    // Three digits make name order equal number order, so s255 comes last and is the one that
    // finds the table full.
    std::snprintf(skin, sizeof skin, "s%03d", i);
    WriteFile(std::string("models/many/") + skin + ".vmdl", Description(skin, {}));
  }
  // The descriptions all name the same sheets, so one full model supplies the sheets and sounds
  // for the whole folder.
  WriteModel("many", "s000");
  ASSERT_TRUE(vrl::LoadModels());
  const vrl::ModelState& ms = vrl::ModelTable();
  EXPECT_EQ(ms.ModelCount, 255);
  EXPECT_TRUE(vrl::ModelExists("many+s254"));
  EXPECT_FALSE(vrl::ModelExists("many+s255"));
  EXPECT_TRUE(WindowLine("model \"many\\s255.vmdl\" ignored: the model table is full."));
  EXPECT_EQ(ms.Models[254].SlotBase, 81 + 5 * 254);
  // One folder: one set of sounds for all.
  EXPECT_EQ(vrl::Sound().SampleCount, 80);
  EXPECT_EQ(ms.Models[254].DeathSound1, 73);
}

TEST_F(ModelScanTest, ManyFoldersGetDistinctSoundIdsBeyond255) {
  // 30 folders: model sound ids pass 255 and never reach the fixed ones.
  for (int i = 0; i < 30; ++i) WriteModel("m" + std::to_string(100 + i), "default");
  ASSERT_TRUE(vrl::LoadModels());
  const vrl::ModelState& ms = vrl::ModelTable();
  ASSERT_EQ(ms.ModelCount, 30);
  // Eight ids per folder: folder 22 gets 249 to 256 and so crosses 255, and folder 29 gets 305 to
  // 312.
  for (int i = 0; i < 30; ++i) EXPECT_EQ(ms.Models[i].DeathSound1, 73 + 8 * i);
  EXPECT_EQ(ms.Models[29].Pain25Sound, 72 + 8 * 30);
  EXPECT_EQ(vrl::Sound().SampleCount, 312);
  for (int id = 73; id <= 312; ++id) EXPECT_GT(vrl::Sound().Samples[id], 0) << id;
  // An id cut to eight bits would turn 257 into 1 and overwrite a fixed sound.
  EXPECT_EQ(vrl::Sound().Samples[1], 0);  // fixed ids untouched
}

TEST_F(ModelScanTest, RescanKeepsSlotsAndSounds) {
  WriteModel("dovav", "default");
  WriteModel("visor", "default");
  ASSERT_TRUE(vrl::LoadModels());
  // Set by hand, since no sheet was loaded here; the rescan has to clear it.
  vrl::ModelTable().Models[0].Loaded = 1;
  started_ = true;
  // "zulu" sorts last, so the two older entries keep their places and with them their slot bases.
  WriteModel("zulu", "default");  // a folder added during the run
  ASSERT_TRUE(vrl::LoadModels());
  const vrl::ModelState& ms = vrl::ModelTable();
  ASSERT_EQ(ms.ModelCount, 3);
  EXPECT_EQ(ms.Models[0].SlotBase, 81);
  EXPECT_EQ(ms.Models[1].SlotBase, 86);
  EXPECT_EQ(ms.Models[0].Loaded, 0);  // sheets must be loaded again
  EXPECT_EQ(ms.Models[0].DeathSound1, 73);
  EXPECT_EQ(ms.Models[1].DeathSound1, 81);
  EXPECT_EQ(ms.Models[2].DeathSound1, 0);  // sounds load only at start-up
  EXPECT_EQ(vrl::Sound().SampleCount, 88);
  // Still the sixteen loads of the first scan: known folders get their old ids back without
  // loading again.
  EXPECT_EQ(fake_->loaded.size(), 16u);
}

// Only the first plus separates, so a skin may contain more of them. Without a plus both parts are
// empty, and the whole text is not taken as a model name. An empty model part does not empty the
// skin: "+x" still gives "x".
TEST(ModelNames, SplitAtFirstPlus) {
  EXPECT_EQ(vrl::ModelName("dovav+red"), "dovav");
  EXPECT_EQ(vrl::SkinName("dovav+red"), "red");
  EXPECT_EQ(vrl::ModelName("a+b+c"), "a");
  EXPECT_EQ(vrl::SkinName("a+b+c"), "b+c");
  EXPECT_EQ(vrl::ModelName("dovav"), "");
  EXPECT_EQ(vrl::SkinName("dovav"), "");
  EXPECT_EQ(vrl::ModelName("+x"), "");
  EXPECT_EQ(vrl::SkinName("+x"), "x");
}

}  // namespace
}  // namespace vrltest
