// The two file browsers of the menus (maps and demos): the listing of one
// folder (sub-folders first, then the game files, each group sorted) and
// the change of folder. A browser keeps the absolute path of the folder it
// shows and never leaves its root folders: a root's listing has no ".."
// (removed by name), and a path outside the roots is refused. The process's
// current directory is never changed.
#pragma once
#include <string>
#include <vector>

#include "game/menu/menu_state.h"

namespace vrl {

// The entry kinds: ".." and names without an extension are folders; a name
// with an extension is a game file.
bool IsBrowserFolderEntry(const std::string& entry);
bool IsBrowserGameFile(const std::string& entry);
// Whether a file name ends in the extension, compared without regard to
// case (".vdm", ".mapa").
bool HasExtension(const std::string& name, const std::string& ext);

// The entries of a folder: "..", then its sub-folders, sorted without
// regard to case, then its ".mapa" and ".vdm" files, sorted the same way.
// Other files never appear. An unreadable folder gives only "..".
std::vector<std::string> ListBrowserFolder(const std::string& folder);

// Whether `path` (absolute, normalised) is one of the roots or lies below
// one of them.
bool InsideRoots(const std::string& path, const std::vector<std::string>& roots);

// Enters a folder in a browser: `path` is absolute and may end in "..".
// A path that is not an existing folder inside the roots changes nothing
// and gives false. Otherwise the browser lists it (without ".." at a root)
// and shows it; after "..", the folder just left is selected.
// `keep_selection` leaves the selection to the caller (the demo browser).
// `leave_top` is the first visible row after "..": the selection minus
// this when the selection reaches `leave_top_from`.
struct BrowserRules {
  std::vector<std::string> roots;
  int leave_top_from = 9;
  int leave_top_minus = 7;
  bool reset_selection = true;
};
bool BrowserChangeFolder(FileBrowser& browser, const std::string& path, const BrowserRules& rules);

// The roots of the two browsers: BaseDir/maps; BaseDir/demos and, with a
// game directory, GameDir/demos.
std::vector<std::string> MapBrowserRoots();
std::vector<std::string> DemoBrowserRoots();

void MapBrowserChangeFolder(const std::string& path);
void DemoBrowserChangeFolder(const std::string& path);
// The start-up's first listing of the map browser (BaseDir/maps).
void MapBrowserStart();
// The demo browser's folder at start-up: the game directory's demos folder
// when a game directory is in use, else BaseDir/demos.
void DemoBrowserStart();

}  // namespace vrl
