// The two player properties pages: name, crosshair, sensitivity, rail
// colour, model, mouse look and weapon switching of each local player, with
// small previews of the crosshair, the rail colour and the model. Names and
// numbers are typed into edit fields and committed by console lines; the
// other rows write their settings directly.
#include <iterator>
#include <string>

#include "common/text_words.h"
#include "game/console/console_exec.h"
#include "game/console/console_state.h"
#include "game/frame/color_text.h"
#include "game/frame/frame_state.h"
#include "game/frame/player_markers.h"
#include "game/frame/texture_upload.h"
#include "game/menu/menu_draw.h"
#include "game/menu/menu_edit.h"
#include "game/menu/menu_frame.h"
#include "game/menu/menu_pages.h"
#include "game/sound/models.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace vrl {

namespace {

constexpr int kPlayerRowX = 50, kPlayerRowTop = 70, kPlayerRowStep = 20;
constexpr uint32_t kBoxOutline = 0xFFAAAAAAu;

int PlayerRowY(int row) { return kPlayerRowTop + kPlayerRowStep * row; }

// What a row does when activated.
enum class RowKind { kEdit, kCycle, kModel, kToggle, kControls };

struct PropertyRow {
  RowKind kind;
  uint8_t field;            // edit rows: the field number
  const char* edit_label;   // edit rows: the label while editing
  const char* edit_prefix;  // edit rows: the console line before the text
};

// The rows of both pages, top to bottom.
constexpr PropertyRow kRows1[] = {
    {RowKind::kEdit, 1, "Name =", "name "},
    {RowKind::kCycle, 0, "", ""},  // crosshair type
    {RowKind::kCycle, 0, "", ""},  // crosshair colour
    {RowKind::kEdit, 4, "Mouse sensitivity =", "sensitivity "},
    {RowKind::kCycle, 0, "", ""},  // rail colour
    {RowKind::kModel, 0, "", ""},
    {RowKind::kToggle, 0, "", ""},  // mouse look
    {RowKind::kEdit, 8, "Keylook accelerate =", "keybaccelerate "},
    {RowKind::kCycle, 0, "", ""},  // weapon switch
    {RowKind::kControls, 0, "", ""},
};
constexpr PropertyRow kRows2[] = {
    {RowKind::kEdit, 1, "Name =", "p2name "},
    {RowKind::kCycle, 0, "", ""},  // crosshair type
    {RowKind::kCycle, 0, "", ""},  // crosshair colour
    {RowKind::kEdit, 4, "Keylook speed =", "keybsensitivity "},
    {RowKind::kEdit, 5, "Keylook accelerate =", "p2keybaccelerate "},
    {RowKind::kCycle, 0, "", ""},  // rail colour
    {RowKind::kModel, 0, "", ""},
    {RowKind::kCycle, 0, "", ""},  // weapon switch
    {RowKind::kControls, 0, "", ""},
};
constexpr int kRowCount1 = static_cast<int>(std::size(kRows1));
constexpr int kRowCount2 = static_cast<int>(std::size(kRows2));

const PropertyRow& Row(bool first, int row) { return first ? kRows1[row] : kRows2[row]; }

// 1..8, then 1 again (a value out of range starts over at 1).
uint8_t NextColour(uint8_t c) { return c >= 1 && c < 8 ? static_cast<uint8_t>(c + 1) : 1; }
uint8_t NextCrosshair(uint8_t t) { return t < 9 ? static_cast<uint8_t>(t + 1) : 0; }
uint8_t NextSwitch(uint8_t s) { return s < 2 ? static_cast<uint8_t>(s + 1) : 0; }

std::string WeaponSwitchText(uint8_t mode) {
  switch (mode) {
    case 0:
      return "Auto weapon switch: no";
    case 1:
      return "Auto weapon switch: to best (no explosive)";
    default:
      return "Auto weapon switch: to best";
  }
}

// The model text after the one given: the next entry of the model table,
// the first after the last. A text that names no entry stays as it is.
template <typename Text>
void StepModel(Text& model) {
  const ModelState& ms = ModelTable();
  if (ms.ModelCount == 0) return;
  const int at = FindModel(model.View());
  if (at < 0) return;
  const int next = at + 1 < ms.ModelCount ? at + 1 : 0;
  model = ModelEntryName(ms.Models[static_cast<size_t>(next)]);
}

// The current value of an edit row as text.
std::string EditValue(bool first, int row) {
  const GameVars& v = Vars();
  if (row == 0) return first ? v.name.Str() : v.p2name.Str();
  if (first) return std::to_string(row == 3 ? v.sensitivity : v.keybaccelerate);
  return std::to_string(row == 3 ? v.keybsensitivity : v.p2keybaccelerate);
}

void ActivatePlayerRow(bool first, int row) {
  auto& m = Menu();
  GameVars& v = Vars();
  const PropertyRow& r = Row(first, row);
  m.MenuEditMaxLen = 1;
  switch (r.kind) {
    case RowKind::kControls:
      GoToMenuPage(first ? kPageControls1 : kPageControls2);
      m.MenuItem = 0;
      return;
    case RowKind::kEdit:
      BeginMenuEdit(r.field, row == 0 ? 30 : 1, EditValue(first, row));
      return;
    case RowKind::kModel:
      if (first) StepModel(v.model);
      else StepModel(v.p2model);
      break;
    case RowKind::kToggle:
      v.mouselook = v.mouselook == 1 ? 0 : 1;
      break;
    case RowKind::kCycle:
      if (row == 1) {
        auto& t = first ? v.crosstype : v.p2crosstype;
        t = NextCrosshair(t);
      } else if (row == 2) {
        auto& c = first ? v.crosscolor : v.p2crosscolor;
        c = NextColour(c);
      } else if ((first && row == 4) || (!first && row == 5)) {
        auto& c = first ? v.railcolor : v.p2railcolor;
        c = NextColour(c);
      } else {
        auto& s = first ? v.weaponswitch_on_end : v.p2weaponswitch_on_end;
        s = NextSwitch(s);
      }
      break;
  }
  m.MenuEditField = 0;
  m.MenuInputDelay = 10;
  MenuActionSound();
}

// Player 1's fields run their line without output but into the typed-line
// history; player 2's run quietly.
void CommitField(bool first, const PropertyRow& r) {
  auto& m = Menu();
  const std::string line = r.edit_prefix + m.MenuEditText;
  if (!first) {
    CommitMenuEditQuiet(line);
    return;
  }
  MenuActionSound();
  {
    QuietOutputScope quiet;
    ConsoleExecuteLine(line);
  }
  Console().NoHistory = 0;
  m.MenuEditText.clear();
  m.MenuEditField = 0;
  m.MenuInputDelay = 10;
}

void DrawPlayerRows(bool first) {
  const GameVars& v = Vars();
  const auto num = [](int n) { return std::to_string(n); };
  if (first) {
    DrawColorText("Name: " + v.name.Str(), kPlayerRowX, PlayerRowY(0), kFont4);
    MenuText("Crosshair type: " + num(v.crosstype), kPlayerRowX, PlayerRowY(1), kFont4);
    MenuText("Crosshair color: " + num(v.crosscolor), kPlayerRowX, PlayerRowY(2), kFont4);
    MenuText("Mouse sensitivity: " + num(v.sensitivity), kPlayerRowX, PlayerRowY(3), kFont4);
    MenuText("Rail color: " + num(v.railcolor), kPlayerRowX, PlayerRowY(4), kFont4);
    MenuText("Player model: " + v.model.Str(), kPlayerRowX, PlayerRowY(5), kFont4);
    MenuText(v.mouselook == 1 ? "Mouse Look: Yes" : "Mouse Look: No", kPlayerRowX, PlayerRowY(6), kFont4);
    MenuText(v.mouselook == 1 ? std::string("Keylook accelerate: not required")
                              : "Keylook accelerate: " + num(v.keybaccelerate),
             kPlayerRowX, PlayerRowY(7), kFont4);
    MenuText(WeaponSwitchText(v.weaponswitch_on_end), kPlayerRowX, PlayerRowY(8), kFont4);
    MenuText("Customize controls", kPlayerRowX, PlayerRowY(9), kFont4);
  } else {
    DrawColorText("Name: " + v.p2name.Str(), kPlayerRowX, PlayerRowY(0), kFont4);
    MenuText("Crosshair type: " + num(v.p2crosstype), kPlayerRowX, PlayerRowY(1), kFont4);
    MenuText("Crosshair color: " + num(v.p2crosscolor), kPlayerRowX, PlayerRowY(2), kFont4);
    MenuText("Keylook speed: " + num(v.keybsensitivity), kPlayerRowX, PlayerRowY(3), kFont4);
    MenuText("Keylook accelerate: " + num(v.p2keybaccelerate), kPlayerRowX, PlayerRowY(4), kFont4);
    MenuText("Rail color: " + num(v.p2railcolor), kPlayerRowX, PlayerRowY(5), kFont4);
    MenuText("Player model: " + v.p2model.Str(), kPlayerRowX, PlayerRowY(6), kFont4);
    MenuText(WeaponSwitchText(v.p2weaponswitch_on_end), kPlayerRowX, PlayerRowY(7), kFont4);
    MenuText("Customize controls", kPlayerRowX, PlayerRowY(8), kFont4);
  }
}

void DrawEditedRow(bool first) {
  const auto& m = Menu();
  const int rows = first ? kRowCount1 : kRowCount2;
  for (int row = 0; row < rows; ++row) {
    const PropertyRow& r = Row(first, row);
    if (r.kind != RowKind::kEdit || r.field != m.MenuEditField) continue;
    MenuText(std::string(r.edit_label) + m.MenuEditText + "_", kPlayerRowX, PlayerRowY(row), kFont4);
    return;
  }
}

void DrawModelPreview(const std::string& model) {
  auto& g = Frame().PowerGraph;
  ModelState& ms = ModelTable();
  g.FillFrameRect(340, 100, 60, 60, kBoxOutline, 0x77CCCCCCu, kFxText);
  const int at = FindModel(LowerCase(model));
  if (at < 0) {
    // The model box stays empty; the count still tells how many there are.
    MenuText("0 of " + std::to_string(ms.ModelCount), 410, 140, kFont4);
    return;
  }
  TModelRecord& e = ms.Models[static_cast<size_t>(at)];
  if (!e.Loaded) LoadModelTextures(e.ModelDir.View(), e.Skin.View());
  g.Draw(Img(e.WalkTex), 370 - e.modelsizex / 2, 105, 0, kFxAlpha);
  MenuText(std::to_string(at + 1) + " of " + std::to_string(ms.ModelCount), 410, 140, kFont4);
}

void DrawPreviews(bool first) {
  auto& g = Frame().PowerGraph;
  const GameVars& v = Vars();
  const int type = first ? v.crosstype : v.p2crosstype;
  uint32_t colour = 0;
  if (type != 0) {
    g.FillFrameRect(309, 99, 17, 17, kBoxOutline, 0x77000000u, kFxText);
    if (CrosshairColour(first ? v.crosscolor : v.p2crosscolor, colour))
      g.DrawColored(Img(IMG_CROSSHAIR), 315, 105, colour, type - 1, kFxAlpha);
  }
  if (CrosshairColour(first ? v.railcolor : v.p2railcolor, colour))
    g.FillFrameRect(309, 150, 17, 17, kBoxOutline, colour, kFxText);
  DrawModelPreview(first ? v.model.Str() : v.p2model.Str());
}

void LeavePlayerPage(bool first) {
  auto& m = Menu();
  if (first) {
    GoToMenuPage(m.PropsFromSetup ? kPageSetup : kPageLocalGame);
    m.MenuFocus = 1;
    m.MenuItem = 0;
  } else {
    GoToMenuPage(kPageLocalGame);
    m.MenuItem = 1;
  }
}

// The rows under the pointer follow it; a press activates the row. True
// when a row was activated.
bool PointerPlayerRows(bool first, int rows) {
  auto& m = Menu();
  const bool moved = MenuPointerMoved();
  const bool button = MenuInputDown(kKeyMouse1);
  const int bottom = PlayerRowY(rows);
  if (!(moved || button) || !PointerIn(kPlayerRowX, kPlayerRowTop, 320, bottom)) return false;
  // Bands of 20 pixels; on a shared edge the lower row wins, and the last
  // band's bottom edge still belongs to the last row.
  int row = (m.PointerY - kPlayerRowTop) / kPlayerRowStep;
  if (row >= rows) row = rows - 1;
  m.MenuItem = static_cast<uint8_t>(row);
  if (m.MenuItem != m.MenuPrevItem) MenuMoveSound();
  m.MenuPrevItem = m.MenuItem;
  m.MenuInputDelay = 1;
  // Nothing is activated while the page fades.
  if (!button || m.MenuFadeState != 0) return false;
  ActivatePlayerRow(first, row);
  return true;
}

void PropertiesPage(bool first) {
  auto& m = Menu();
  const int rows = first ? kRowCount1 : kRowCount2;
  const bool on_back = DrawBackButton();
  MenuText(first ? "PLAYER 1 PROPERTIES:" : "PLAYER 2 PROPERTIES:", 20, 20, kFont3);
  if (m.MenuFadeState == 0) MenuText("+", 30, PlayerRowY(m.MenuItem), first ? kFont1 : kFont4);
  if (m.MenuEditField != 0) DrawEditedRow(first);
  else DrawPlayerRows(first);
  DrawPreviews(first);

  if (m.MenuEditField != 0) {
    if (!MenuEditCommitDue()) return;
    for (int row = 0; row < rows; ++row) {
      const PropertyRow& r = Row(first, row);
      if (r.kind == RowKind::kEdit && r.field == m.MenuEditField) {
        CommitField(first, r);
        return;
      }
    }
    // A field number this page does not have: close it.
    CancelMenuEdit();
    return;
  }
  if (m.MenuInputDelay != 0) return;
  if (PointerPlayerRows(first, rows) || m.MenuFadeState != 0) return;
  const bool back = first ? MenuClicked() : MenuInputDown(kKeyMouse1);
  if (MenuInputDown(kKeyEsc) || (back && on_back)) {
    LeavePlayerPage(first);
    return;
  }
  if (StepMenuRow(rows)) return;
  if (MenuInputDown(kKeyEnter) && m.MenuItem < rows) ActivatePlayerRow(first, m.MenuItem);
}

}  // namespace

void Player1Page() { PropertiesPage(true); }
void Player2Page() { PropertiesPage(false); }

}  // namespace vrl
