/*
 * Finds, checks, opens and binds the plug-in library, then introduces host and plug-in to each
 * other. LoadBotDll makes a single attempt, and a failure at any step goes through NotLoaded,
 * which reports it and sets BotsEnabled to 0. Once the handle is stored, the plug-in receives the
 * optional routines, the required ones and then the model list. Any of those calls may release the
 * library, so BotDllLoaded() is asked again along the way.
 */
#include "game/botapi/bot_loader.h"

#include <dlfcn.h>

#include <cstring>

#include "common/file_paths.h"
#include "common/library_check.h"
#include "common/library_open.h"
#include "common/text_words.h"
#include "game/botapi/bot_bindings.h"
#include "game/botapi/bot_host.h"
#include "game/botapi/bot_text.h"
#include "game/console/console_paths.h"
#include "game/platform/stop_signal.h"
#include "game/sound/models.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/match_state.h"

namespace vrl {

namespace {

// An empty reason leaves out the second line, as when no file was found.
void NotLoaded(const std::string& file, const std::string& why) {
  ConsolePrint(file + " not loaded.");
  if (!why.empty()) ConsolePrint("^1" + why);
  BotHost().BotsEnabled = 0;
}

// Where the library is, as an absolute path, with the name the line shows;
// empty when neither the game directory nor the program's holds it.
struct Found {
  std::string path;
  std::string shown;
};
Found FindLibrary(const std::string& file, const std::string& program_dir) {
  const auto& dirs = Paths();
  if (!dirs.GameDir.empty() && FileExists(JoinPath(dirs.GameDir, file)))
    return {JoinPath(dirs.GameDir, file), dirs.GameDirName + "/" + file};
  // The shown name is filled even when the path is empty, so the caller can still print what it
  // looked for.
  return {FileExists(JoinPath(program_dir, file)) ? JoinPath(program_dir, file) : std::string(), file};
}

// Every export looked up; the name of the first required one missing, or
// empty.
std::string LookUpExports(void* handle) {
  auto& cells = BotDll().BotDllExports;
  std::string missing;
  // The loop goes on past a missing export, so cells are filled on failure too and the caller has
  // to clear them. Indices 0 to 24 are required; later ones may stay null.
  for (int i = 0; i < kBotExportCount; ++i) {
    cells[i] = ::dlsym(handle, BotExportName(i));
    if (cells[i] == nullptr && i < kRequiredBotExports && missing.empty()) missing = BotExportName(i);
  }
  return missing;
}

// The model's name, "+" while the text stays within 31 characters, and
// the skin while the whole stays within 61.
std::string ModelText(const TModelRecord& m) {
  std::string text = m.ModelDir.Str();
  // A name of 30 characters becomes 31 with the "+", which leaves room for a skin of 30. A longer
  // skin is left out whole, not cut.
  if (text.size() + 1 <= 31) text += "+";
  if (text.size() + m.Skin.Size() <= 61) text += m.Skin.Str();
  return text;
}

void TellVersionAndModels() {
  // Zeroed so that a plug-in which writes nothing yields length 0 and an empty line.
  uint8_t version[kShortStringBuffer] = {};
  CallBotDll<void (*)(uint8_t*)>(kQueryVersion, static_cast<uint8_t*>(version));
  ConsolePrint(std::string(reinterpret_cast<const char*>(version + 1), version[0]));
  const auto& table = ModelTable();
  for (int i = 0; i < table.ModelCount && BotDllLoaded(); ++i) {
    uint8_t text[kShortStringBuffer];
    WriteShortString(text, ModelText(table.Models[static_cast<size_t>(i)]));
    CallBotDll<void (*)(const uint8_t*)>(kAddModel, static_cast<const uint8_t*>(text));
  }
}

}  // namespace

// An empty result means refused: a name with either kind of slash, such as "mods/bot.dll", never
// reaches the search.
std::string BotLibraryFileName(const std::string& name) {
  if (!IsSafeRelativeName(name) || name.find('/') != std::string::npos || name.find('\\') != std::string::npos)
    return {};
  return SharedObjectFileName(name);
}

void LoadBotDll(const std::string& name, const std::string& program_dir) {
  auto& state = BotDll();
  if (state.BotDllLoadTried) return;
  // Set before any check, so a failed attempt counts as well.
  state.BotDllLoadTried = 1;
  state.BotDllName = name;
  const std::string file = BotLibraryFileName(name);
  if (file.empty()) {
    ConsolePrint("bot dll: " + name);
    NotLoaded(name, "a plug-in is loaded only by a plain file name from the game or program directory");
    return;
  }
  const Found found = FindLibrary(file, program_dir);
  ConsolePrint("bot dll: " + found.shown);
  if (found.path.empty()) {
    NotLoaded(file, "");
    return;
  }
  // Mapped only once its headers fit the file and this build.
  if (const std::string why = LibraryRefusal(found.path); !why.empty()) {
    NotLoaded(file, file + " refused: " + why);
    return;
  }
  std::string error;
  void* handle = OpenLibraryWatched(found.path, found.shown, &error);
  if (handle == nullptr) {
    NotLoaded(file, !error.empty() ? error : "the library could not be loaded");
    return;
  }
  const std::string missing = LookUpExports(handle);
  if (!missing.empty()) {
    // These pointers lead into the library and must not outlive it. The handle is not stored yet,
    // so ReleaseBotDll would do nothing here.
    for (void*& cell : state.BotDllExports) cell = nullptr;
    CloseLibraryWatched(handle, found.shown);
    NotLoaded(file, file + " lacks the export " + missing + ": refused");
    return;
  }
  // BotCall refuses every call while this is null, so it has to be stored before the first
  // registration.
  BotHost().BotDllHandle = handle;
  state.BotDllShown = found.shown;
  SetPluginName(found.shown);
  ForgetBotFaults();
  for (int i = kRequiredBotExports; i < kBotExportCount && BotDllLoaded(); ++i)
    if (state.BotDllExports[i] != nullptr) HandOverOptional(i);
  if (BotDllLoaded()) HandOverRequired();
  if (BotDllLoaded()) TellVersionAndModels();
}

// BotDllLoadTried stays set, so LoadBotDll does nothing afterwards until ResetBotDllState.
void UnloadBotDll() { ReleaseBotDll(); }

}  // namespace vrl
