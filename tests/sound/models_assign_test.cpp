// Choosing what a player shows: the model table entry, team skins, forced
// enemy and team models, fallbacks, and the sheets handed to the texture
// table on first use.
#include "game/world/match/match_start.h"
#include "tests/sound/model_fixture.h"

namespace vrltest {
namespace {

// Drives AssignPlayerModel over a small set of model folders and checks the entry shown, the
// console lines and the sheets requested. SetUp writes those folders, scans them and installs two
// hooks: one answers the local player's team from g_game, the other records sheet requests in the
// globals below instead of loading textures. Tests then fill a Tplayer, call the function and look
// the resulting walk texture up in the model table. The hooks are captureless and share file-level
// state, so SetUp has to reset that state before each test.
struct GameState {
  uint8_t local_team = 2;
};
GameState g_game;
std::vector<vrl::ModelSheetRequest> g_sheets;
std::vector<std::string> g_sheet_paths;
// Matched as a substring of the sheet path; while it is empty, no load fails.
std::string g_fail_sheet;  // file name whose load fails

class AssignTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    g_game = GameState{};
    g_sheets.clear();
    g_sheet_paths.clear();
    g_fail_sheet.clear();
    auto& h = vrl::SoundToFrame();
    h.LocalPlayerTeam = [] { return g_game.local_team; };
    h.LoadModelSheet = [](const vrl::ModelSheetRequest& s) {
      g_sheets.push_back(s);
      // The path is also kept as a std::string, which stays readable whatever the request's own
      // path refers to.
      g_sheet_paths.emplace_back(s.path);
      // The empty() test has to come first: find("") returns 0, not npos, so without it an empty
      // name would make each load fail.
      return g_fail_sheet.empty() || std::string(s.path).find(g_fail_sheet) == std::string::npos;
    };
    WriteStandardModels();
    // Scanned as at start-up, so the models' sounds load.
    vrl::Sound().SampleCount = vrl::kFixedSoundCount;
    // The scan loads model sounds only while the game counts as not started, so the flag is down
    // just for this call. With it up, the entries would have no sound ids for the copy test to
    // compare.
    started_ = false;
    ASSERT_TRUE(vrl::LoadModels());
    started_ = true;
    vrl::ClearConsoleHistory();
  }
  // Team play or death match.
  static void SetTeamGame(bool team) { vrl::Vars().gametype = team ? vrl::GT_TEAMPLAY : vrl::GT_DEATHMATCH; }
  // The entry a player shows, found by its walk texture slot.
  static std::string Shown(const vrl::Tplayer& p) {
    // Entries own five consecutive slots starting at SlotBase + 1, so a walk slot identifies one
    // entry. With the standard set in name order from base 81, visor+red is the eighth entry with
    // base 116, and walktex 117 leads back to it.
    const vrl::ModelState& ms = vrl::ModelTable();
    for (int i = 0; i < ms.ModelCount; ++i)
      if (ms.Models[i].SlotBase + 1 == p.walktex) return vrl::ModelEntryName(ms.Models[i]);
    return "(none)";
  }
};

// Each row is one full set of inputs with the entry shown, the model string left in the player,
// the return value and the console line. A false result means the name asked for was not found
// outside a team game; a missing team skin still returns true and only prints a line.
TEST_F(AssignTest, ChoiceTable) {
  struct Case {
    const char* what;
    bool team_game;
    uint8_t team, control, remote, local_team;
    const char* requested;
    uint8_t swapskins;
    const char* enemymodel;
    const char* teammodel;
    bool demo;
    const char* shown;
    const char* model_after;
    bool result;
    const char* line;  // console line expected, or ""
  };
  // In these rows team 0 wears blue, team 1 red, and team 2 is no team. Control 2 is a bot, and
  // control 255 with remote 1 a remote player. Example: a bot of team 0 asks for dovav+default
  // while the local player is on team 1; enemymodel sarge+default replaces the model, then the
  // team skin replaces "default", giving sarge+blue. The player's own model string stays as
  // requested, except when a team skin is wanted for a model that does not exist: zzz+default
  // becomes dovav+red.
  const Case cases[] = {
      {"plain", false, 2, 0, 0, 2, "dovav+red", 0, "", "", false, "dovav+red", "dovav+red", true, ""},
      {"lower-cased", false, 2, 0, 0, 2, "VISOR+Red", 0, "", "", false, "visor+red", "visor+red", true, ""},
      {"unknown name", false, 2, 0, 0, 2, "nosuch+skin", 0, "", "", false, "dovav+default", "nosuch+skin", false,
       "invalid model+skin name (nosuch+skin)"},
      {"unknown skin: the model's default", false, 2, 0, 0, 2, "visor+green", 0, "", "", false, "visor+default",
       "visor+green", false, "invalid model+skin name (visor+green)"},
      {"no plus", false, 2, 0, 0, 2, "sarge", 0, "", "", false, "dovav+default", "sarge", false,
       "invalid model+skin name (sarge)"},
      {"red team skin", true, 1, 0, 0, 1, "visor+default", 0, "", "", false, "visor+red", "visor+default", true, ""},
      {"missing blue team skin", true, 0, 0, 0, 0, "visor+default", 0, "", "", false, "dovav+blue", "visor+default",
       true, "cant find teamskin (visor+blue)"},
      {"no team in a team game", true, 2, 0, 0, 2, "sarge+red", 0, "", "", false, "sarge+default", "sarge+red", true,
       ""},
      {"swapped skins", true, 1, 0, 0, 1, "sarge+default", 1, "", "", false, "sarge+blue", "sarge+default", true, ""},
      {"team skin of an unknown model", true, 1, 0, 0, 1, "zzz+default", 0, "", "", false, "dovav+red", "dovav+red",
       true, "cant find teamskin (zzz+red)"},
      {"enemy model on a bot", false, 2, 2, 0, 2, "dovav+default", 0, "sarge+red", "", false, "sarge+red",
       "dovav+default", true, ""},
      {"enemy model on a remote player", false, 2, 255, 1, 2, "visor+red", 0, "sarge+default", "", false,
       "sarge+default", "visor+red", true, ""},
      {"enemy model not on the local player", false, 2, 0, 0, 2, "visor+red", 0, "sarge+default", "", false,
       "visor+red", "visor+red", true, ""},
      {"enemy model not during a demo", false, 2, 2, 0, 2, "visor+red", 0, "sarge+default", "", true, "visor+red",
       "visor+red", true, ""},
      {"enemy model for the other team", true, 0, 2, 0, 1, "dovav+default", 0, "sarge+default", "", false, "sarge+blue",
       "dovav+default", true, ""},
      {"team mate keeps his model", true, 1, 2, 0, 1, "visor+default", 0, "sarge+default", "", false, "visor+red",
       "visor+default", true, ""},
      {"team model for a team mate", true, 1, 255, 1, 1, "dovav+default", 0, "sarge+default", "visor+default", false,
       "visor+red", "dovav+default", true, ""},
      {"team model needs a team game", false, 1, 255, 1, 1, "dovav+default", 0, "", "visor+default", false,
       "dovav+default", "dovav+default", true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vrl::ClearConsoleHistory();
    SetTeamGame(c.team_game);
    g_game.local_team = c.local_team;
    vrl::Vars().cg_swapskins = c.swapskins;
    vrl::Vars().enemymodel = c.enemymodel;
    vrl::Vars().teammodel = c.teammodel;
    // These settings are global, so each row writes all of them, even the ones it does not use; a
    // value left from the row before would change the choice.
    vrl::Match().DemoPlaying = c.demo;
    vrl::Tplayer p;
    p.team = c.team;
    p.control = c.control;
    p.remote = c.remote;
    p.model = c.requested;
    // A nonzero start value makes the check below prove that the animation restarts, for fallbacks
    // as well as for found models.
    p.animframe = 5;
    EXPECT_EQ(vrl::AssignPlayerModel(p), c.result);
    EXPECT_EQ(Shown(p), c.shown);
    EXPECT_EQ(p.model.Str(), c.model_after);
    EXPECT_EQ(p.animframe, 0);
    if (*c.line) {
      EXPECT_TRUE(PrintedLine(c.line));
    } else {
      // Rows without an expected line demand complete silence, so an unwanted warning fails them
      // too.
      EXPECT_TRUE(Printed().empty());
    }
  }
}

TEST_F(AssignTest, EntryIsCopiedIntoThePlayer) {
  const vrl::TModelRecord& e = Entry("visor+red");
  vrl::Tplayer p;
  p.model = "visor+red";
  p.crouch = 1;
  ASSERT_TRUE(vrl::AssignPlayerModel(p));
  // The sheet order inside an entry is fixed: walk, die, crouch, walk power, crouch power. With
  // base 116 these are slots 117 to 121.
  EXPECT_EQ(p.walktex, e.SlotBase + 1);
  EXPECT_EQ(p.dietex, e.SlotBase + 2);
  EXPECT_EQ(p.crouchtex, e.SlotBase + 3);
  EXPECT_EQ(p.walkpowertex, e.SlotBase + 4);
  EXPECT_EQ(p.crouchpowertex, e.SlotBase + 5);
  EXPECT_EQ(p.deathsounds[0], e.DeathSound1);
  EXPECT_EQ(p.deathsounds[2], e.DeathSound3);
  EXPECT_EQ(p.jumpsound, e.JumpSound);
  // Pain sounds run from full health down: index 0 is the 100 sound and index 3 the 25 sound.
  EXPECT_EQ(p.painsounds[0], e.Pain100Sound);
  EXPECT_EQ(p.painsounds[3], e.Pain25Sound);
  // Ids up to 72 belong to the fixed sounds, so a larger id shows that the model's own sound was
  // loaded.
  EXPECT_GT(p.jumpsound, 72);
  EXPECT_EQ(p.walkframes, 10);
  EXPECT_EQ(p.crouchframes, 6);
  EXPECT_EQ(p.dieframes, 8);
  EXPECT_EQ(p.modelsizex, 48);
  EXPECT_EQ(p.diesizey, 52);
  EXPECT_EQ(p.crouchsizex, 48);
  EXPECT_EQ(p.crouchsizey, 32);
  EXPECT_EQ(p.walkstartframe, 1);
  EXPECT_EQ(p.crouchstartframe, 2);
  EXPECT_EQ(p.framerefreshtime, 3);
  EXPECT_EQ(p.crouchrefreshtime, 4);
  EXPECT_EQ(p.dieframerefreshtime, 6);
  EXPECT_EQ(p.crouch, 1);  // a found model keeps the crouch state
  // A fallback clears it.
  p.model = "visor+nosuch";
  EXPECT_FALSE(vrl::AssignPlayerModel(p));
  EXPECT_EQ(p.crouch, 0);
}

TEST_F(AssignTest, SheetsLoadOnceWithTheirPatternsAndTransparency) {
  vrl::Tplayer p;
  p.model = "sarge+red";
  ASSERT_TRUE(vrl::AssignPlayerModel(p));
  const vrl::TModelRecord& e = Entry("sarge+red");
  // Fatal on purpose: the loop below indexes five requests.
  ASSERT_EQ(g_sheets.size(), 5u);
  // Walk sheets use modelsizex for both sides (48x48) and the die sheet diesizey for both (52x52);
  // only crouch sheets have separate sides (48x32). TGA sheets bring their own alpha, while BMP
  // sheets need a colour key, which differs between the two crouch sheets.
  const struct {
    const char* file;
    int w, h;
    bool alpha;
    uint32_t key;
  } expect[] = {{"walk.tga", 48, 48, true, 0},
                {"die.tga", 52, 52, true, 0},
                {"crouch.bmp", 48, 32, false, 0xFFFFFF},
                {"walkp.tga", 48, 48, true, 0},
                {"crouchp.bmp", 48, 32, false, 0}};
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(g_sheets[k].slot, e.SlotBase + 1 + k);
    // The description says Crouch.BMP but the file is crouch.bmp; the request carries the name
    // found on disk.
    EXPECT_EQ(g_sheet_paths[k], dir_ / ("models/sarge/" + std::string(expect[k].file)));
    EXPECT_EQ(g_sheets[k].pattern_width, expect[k].w);
    EXPECT_EQ(g_sheets[k].pattern_height, expect[k].h);
    EXPECT_EQ(g_sheets[k].own_alpha, expect[k].alpha);
    if (!expect[k].alpha) {
      EXPECT_EQ(g_sheets[k].color_key, expect[k].key);
    }
  }
  EXPECT_EQ(e.Loaded, 1);
  // Loaded once: a second player with the same entry loads nothing.
  vrl::Tplayer q;
  q.model = "sarge+red";
  ASSERT_TRUE(vrl::AssignPlayerModel(q));
  EXPECT_EQ(g_sheets.size(), 5u);
  // The requested entry is loaded too when a team skin is shown.
  SetTeamGame(true);
  vrl::Tplayer r;
  r.team = 0;
  r.model = "visor+red";
  ASSERT_TRUE(vrl::AssignPlayerModel(r));
  EXPECT_EQ(Shown(r), "dovav+blue");
  EXPECT_EQ(Entry("dovav+blue").Loaded, 1);
  EXPECT_EQ(Entry("visor+red").Loaded, 1);
  // Five sheets each for sarge+red, the shown dovav+blue and the requested visor+red. Visor has no
  // blue skin, which is why dovav+blue is shown.
  EXPECT_EQ(g_sheets.size(), 15u);
}

TEST_F(AssignTest, SheetFailureIsReportedAndTheRestLoads) {
  // This matches crouch.bmp but not crouchp.bmp, so exactly one of the five loads fails.
  g_fail_sheet = "crouch.bmp";
  vrl::Tplayer p;
  p.model = "dovav+default";
  ASSERT_TRUE(vrl::AssignPlayerModel(p));
  EXPECT_EQ(g_sheets.size(), 5u);
  EXPECT_EQ(Printed(), std::vector<std::string>{"^1Error loading crouch bitmap for dovav+default"});
  // The player still gets the slot of the failed sheet; the failure is only reported.
  EXPECT_EQ(p.crouchtex, Entry("dovav+default").SlotBase + 3);
}

TEST_F(AssignTest, FallbackWithoutDovavPicksAnEarlyEntry) {
  std::filesystem::remove_all(dir_ / "models");
  WriteModel("aaa", "red");
  WriteModel("bbb", "red");
  WriteModel("ccc", "red");
  ASSERT_TRUE(vrl::LoadModels());
  // Either of the first two entries is a valid pick, so one call could miss a wrong choice; the
  // loop repeats it.
  for (int i = 0; i < 20; ++i) {
    vrl::Tplayer p;
    p.model = "zzz+red";
    EXPECT_FALSE(vrl::AssignPlayerModel(p));
    const std::string shown = Shown(p);
    EXPECT_TRUE(shown == "aaa+red" || shown == "bbb+red") << shown;  // never the last entry
  }
  // With one entry only, that entry.
  std::filesystem::remove_all(dir_ / "models");
  // Leaving out the last entry would leave nothing to pick from here, so a single entry has to be
  // allowed.
  WriteModel("solo", "red");
  ASSERT_TRUE(vrl::LoadModels());
  vrl::Tplayer p;
  p.model = "zzz+red";
  EXPECT_FALSE(vrl::AssignPlayerModel(p));
  EXPECT_EQ(Shown(p), "solo+red");
}

TEST_F(AssignTest, ReloadAndRestoreWalkTheSlots) {
  vrl::Tplayer a;
  a.model = "visor+red";
  a.savedmodel = "sarge+blue";
  vrl::Tplayer b;
  b.model = "dovav+red";
  // This name is not in the table, so the restore must leave b's current model alone, while a's
  // valid saved model replaces its current one.
  b.savedmodel = "nosuch+skin";
  ASSERT_EQ(vrl::RegisterPlayer(a), 0);
  ASSERT_EQ(vrl::RegisterPlayer(b), 1);
  // Neither player has been assigned a model yet, so the textures seen next can only come from
  // this walk over the player slots.
  vrl::ReloadPlayerModels();
  EXPECT_EQ(Shown(*vrl::Player(0)), "visor+red");
  EXPECT_EQ(Shown(*vrl::Player(1)), "dovav+red");
  vrl::RestoreAndReloadModels();
  EXPECT_EQ(vrl::Player(0)->model.Str(), "sarge+blue");
  EXPECT_EQ(Shown(*vrl::Player(0)), "sarge+blue");
  EXPECT_EQ(vrl::Player(1)->model.Str(), "dovav+red");
}

}  // namespace
}  // namespace vrltest
