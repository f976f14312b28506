/*
 * Runs the console words that set player names and models and that start or stop music.
 * RunSoundCommand looks a word up in kCommands and passes on two forms of the line: names are
 * taken from the raw one, which keeps their case, and models from the work copy. The name and
 * model handlers only pick a setting and a control value for SetName, SetModel or SetForcedModel.
 * These store the setting and then bring the matching player slots in line with it. A new name or
 * model for control value 0 is also passed to the demo and the network.
 */
#include "game/sound/sound_commands.h"

#include "common/text_words.h"
#include "game/sound/models.h"
#include "game/sound/music.h"
#include "game/sound/sound_host.h"
#include "game/world/players/players.h"
#include "game/world/ports/console_print.h"
#include "game/world/ports/event_out.h"
#include "game/world/ports/player_io.h"
#include "game/world/state/game_vars.h"
#include "game/world/state/match_state.h"

namespace vrl {
namespace {

// Limits both a player's name and the model text copied into his slot; the model setting is not
// cut to it.
constexpr size_t kNameLength = 30;

constexpr const char* kNotInDemo = "Not able in demo.";
constexpr const char* kDefaultModel = "dovav+default";

// Counts bytes, so colour codes such as ^7 use up part of the limit.
std::string Cut(std::string_view s, size_t n) { return std::string(s.substr(0, std::min(n, s.size()))); }

// The first occupied slot with that control value, or null.
Tplayer* FirstPlayerWithControl(uint8_t control) {
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot); p && p->control == control) return p;
  return nullptr;
}

// Tells the demo being recorded and the other side of a network game
// (acknowledged: to the server on a client, to all on a server) the first
// local player's new name (RenameMsg, RenameRecord) or model
// (ModelChangeMsg, ModelChangeRecord): his id and the text.
template <class Message, class Record>
void TellOthers(const Tplayer& p, std::string_view text) {
  Message msg;
  msg.player = p.dxid;
  msg.text.Assign(text);
  // Written before the network role is looked at, so a local game passes the change to the demo as
  // well.
  WriteDemoRecord(Record{msg});
  if (NetworkRole() == NetRole::kLocal) return;
  if (NetworkRole() == NetRole::kClient) SendToHost(msg);
  else SendToAll(msg);
}

// Word 1 in lower case, with "+default" when it has no skin part.
std::string ModelArgument(const std::string& work) {
  std::string value = LowerCase(GetNthWord(work, 1));
  // A typed "Dovav" becomes "dovav+default", while "dovav+red" stays as it is. Callers rule out an
  // empty word first, which would give a bare "+default".
  if (value.find('+') == std::string::npos) value += "+default";
  return value;
}

// The start of the player's own settings: refused during playback; named
// alone, the value is printed. True when a new value follows.
bool TakesNewValue(const std::string& work, const char* word, const std::string& shown) {
  // Tested before the argument, so during playback even a bare query gets the refusal and not the
  // value.
  if (Match().DemoPlaying) {
    ConsolePrint(kNotInDemo);
    return false;
  }
  if (!GetNthWord(work, 1).empty()) return true;
  ConsolePrint(std::string("\"") + word + "\" is \"" + shown + "\"");
  return false;
}

// name / p2name: set the text and every local player of that control value.
void SetName(const std::string& raw, const std::string& work, const char* word, ShortString<255>& setting,
             uint8_t control, bool tell_others) {
  if (!TakesNewValue(work, word, setting.Str() + "^7^n")) return;
  // The argument test ran on work, where quotes are gone, so name "" prints the current name and
  // does not clear it. The new name is every word after the first, spaces included.
  const std::string name = Cut(GetWordsFrom(raw, 1), kNameLength);
  // Must come before the assignment, as setting still holds the old name here.
  ConsolePrint(setting.Str() + "^7^n renamed to " + name);
  setting = name;
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot); p && p->control == control) p->name = name;
  if (!tell_others) return;
  // Only the first slot with remote 0 and this control value is announced; without one nothing is
  // sent.
  for (int slot = 0; slot < kMaxPlayers; ++slot) {
    Tplayer* p = Player(slot);
    if (!p || p->remote != 0 || p->control != control) continue;
    TellOthers<RenameMsg, RenameRecord>(*p, p->name.View());
    break;
  }
}

// model / p2model.
void SetModel(const std::string& work, const char* word, ShortString<255>& setting, uint8_t control, bool player1) {
  if (!TakesNewValue(work, word, setting.Str())) return;
  setting = ModelArgument(work);
  const bool started = SoundToFrame().Started();
  const bool in_menu = SoundToFrame().InMenu();
  // Only the menu of a started program checks the name here. Before start-up has finished it is
  // stored unchecked, and outside the menu AssignPlayerModel below decides.
  if (in_menu && started && !ModelExists(setting.View())) {
    ConsolePrint("invalid model+skin name.");
    setting = kDefaultModel;
  }
  if (started) {
    std::string message = std::string("\"") + word + "\" is set to " + setting.Str();
    if (player1) {
      // The other skins of the same model.
      const std::string model = ModelName(setting.View());
      const std::string skin = SkinName(setting.View());
      std::string others;
      const ModelState& ms = ModelTable();
      for (int i = 0; i < ms.ModelCount; ++i) {
        const TModelRecord& e = ms.Models[i];
        if (e.ModelDir.View() != model || e.Skin.View() == skin) continue;
        // Each skin brings its own leading space and later ones get a comma in front, so red and
        // blue give " red, blue".
        if (!others.empty()) others += ",";
        others += " " + e.Skin.Str();
      }
      if (!others.empty()) message += " (more skins: " + others + ")";
    }
    ConsolePrint(message);
  }
  // In the menu only the setting changes; no player slot is touched.
  if (in_menu) return;
  Tplayer* p = FirstPlayerWithControl(control);
  if (!p) return;
  p->model = Cut(setting.View(), kNameLength);
  // On failure the setting falls back to kDefaultModel and the return skips TellOthers, so the
  // refused name is not announced.
  if (!AssignPlayerModel(*p)) {
    setting = kDefaultModel;
    return;
  }
  if (!player1) return;
  TellOthers<ModelChangeMsg, ModelChangeRecord>(*p, p->model.View());
}

// enemymodel / teammodel.
bool SetForcedModel(const std::string& work, const char* word, ShortString<30>& setting) {
  // These two words do not go through TakesNewValue, so demo playback does not block them.
  if (GetNthWord(work, 1).empty()) {
    if (setting.Empty()) ConsolePrint(std::string("\"") + word + "\" is undefined.");
    else ConsolePrint(std::string("\"") + word + "\" is \"" + setting.Str() + "\"");
    return false;
  }
  const std::string value = ModelArgument(work);
  if (!ModelExists(value)) {
    ConsolePrint(std::string("Invalid enemy model. \"") + word + "\" now undefined.");
    setting = "";
  } else {
    setting = value;
    ConsolePrint(std::string("\"") + word + "\" changed to \"" + value + "\"");
  }
  // True even after an invalid name: the setting was emptied, and the callers reassign models for
  // that too.
  return true;
}

void CmdMp3Play(const std::string&, const std::string&) { MusicPlayNext(); }
void CmdMp3Stop(const std::string&, const std::string&) { MusicStop(); }
void CmdMp3Reset(const std::string&, const std::string&) { MusicReset(); }
void CmdMidiPlay(const std::string&, const std::string&) { MidiPlayCommand(); }
void CmdMidiNext(const std::string&, const std::string&) { MidiNextCommand(); }
void CmdMidiStop(const std::string&, const std::string&) { MidiStopCommand(); }

// Words are compared exactly, so entries must be in lower case like the work copy. mp3play and
// mp3next share a handler.
constexpr TextCommand kCommands[] = {
    {"name", CmdName},
    {"p2name", CmdP2Name},
    {"model", CmdModel},
    {"p2model", CmdP2Model},
    {"enemymodel", CmdEnemyModel},
    {"teammodel", CmdTeamModel},
    {"modelslist", CmdModelsList},
    {"mp3play", CmdMp3Play},
    {"mp3next", CmdMp3Play},
    {"mp3stop", CmdMp3Stop},
    {"mp3reset", CmdMp3Reset},
    {"midiplay", CmdMidiPlay},
    {"midinext", CmdMidiNext},
    {"midistop", CmdMidiStop},
};

}  // namespace

// The span points at a constant static table, so callers may keep it.
std::span<const TextCommand> SoundCommands() { return kCommands; }

bool RunSoundCommand(std::string_view word, const std::string& raw, const std::string& work) {
  for (const TextCommand& c : kCommands) {
    if (word == c.word) {
      c.handler(raw, work);
      return true;
    }
  }
  return false;
}

bool Mp3Playing() { return Music().MusicPlaying != 0; }

void CmdName(const std::string& raw, const std::string& work) { SetName(raw, work, "name", Vars().name, 0, true); }

void CmdP2Name(const std::string& raw, const std::string& work) {
  SetName(raw, work, "p2name", Vars().p2name, 1, false);
}

void CmdModel(const std::string&, const std::string& work) { SetModel(work, "model", Vars().model, 0, true); }

void CmdP2Model(const std::string&, const std::string& work) { SetModel(work, "p2model", Vars().p2model, 1, false); }

void CmdEnemyModel(const std::string&, const std::string& work) {
  if (!SetForcedModel(work, "enemymodel", Vars().enemymodel)) return;
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot); p && (p->remote == 1 || p->control == 2)) AssignPlayerModel(*p);
}

void CmdTeamModel(const std::string&, const std::string& work) {
  if (!SetForcedModel(work, "teammodel", Vars().teammodel)) return;
  // In a local game the setting is stored and no slot is reassigned. enemymodel has no such exit,
  // since it also covers slots with control 2.
  if (NetworkRole() == NetRole::kLocal) return;
  for (int slot = 0; slot < kMaxPlayers; ++slot)
    if (Tplayer* p = Player(slot); p && p->remote == 1) AssignPlayerModel(*p);
}

void CmdModelsList(const std::string&, const std::string&) {
  const ModelState& ms = ModelTable();
  ConsolePrint("^2--- Models List (" + std::to_string(ms.ModelCount) + ") ---");
  // Until start-up has finished, only the count and the closing rule are printed.
  if (SoundToFrame().Started())
    for (int i = 0; i < ms.ModelCount; ++i) ConsolePrint(ModelEntryName(ms.Models[i]));
  ConsolePrint("^2------------------");
}

}  // namespace vrl
