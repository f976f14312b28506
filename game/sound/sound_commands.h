// The console commands of this folder: the player name and model settings
// (name, p2name, model, p2model, enemymodel, teammodel, modelslist) and
// the music commands (mp3play, mp3next, mp3stop,
// mp3reset, midiplay, midinext, midistop). The console sits above this
// folder: it registers every entry of SoundCommands() in its handler table,
// handing each the raw line (case and quotes kept) and its working copy
// (double quotes removed, lower case).
#pragma once
#include <span>
#include <string>
#include <string_view>

namespace vrl {

using TextCommandHandler = void (*)(const std::string& raw, const std::string& work);

struct TextCommand {
  const char* word;
  TextCommandHandler handler;
};

std::span<const TextCommand> SoundCommands();

// Runs the command of that word (false when it is none of ours), so one
// handler can serve every word:
//   for (const TextCommand& c : SoundCommands())
//     RegisterConsoleCommand(c.word, [](const ConsoleLine& l) { RunSoundCommand(l.word0, l.raw, l.work); });
bool RunSoundCommand(std::string_view word, const std::string& raw, const std::string& work);

// Whether MP3 music (a play list track or a demo's audio comment) plays.
bool Mp3Playing();

// The handlers, for the tests and the console.
void CmdName(const std::string& raw, const std::string& work);
void CmdP2Name(const std::string& raw, const std::string& work);
void CmdModel(const std::string& raw, const std::string& work);
void CmdP2Model(const std::string& raw, const std::string& work);
void CmdEnemyModel(const std::string& raw, const std::string& work);
void CmdTeamModel(const std::string& raw, const std::string& work);
void CmdModelsList(const std::string& raw, const std::string& work);

}  // namespace vrl
