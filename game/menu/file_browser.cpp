/*
 * Lists folders for the two menu browsers and moves a browser from one folder to another inside
 * its roots. BrowserChangeFolder does the shared work: it normalises the wanted path, checks it
 * with InsideRoots, refills the list and then sets selection and scroll position. The map and demo
 * wrappers pass their own roots and scroll rules in BrowserRules and work on the browsers held in
 * Menu(). The start functions differ: the map one fills the list at once, the demo one only sets
 * the folder, so the list stays unfilled until a later change of folder.
 */
#include "game/menu/file_browser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "common/text_words.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_search.h"

namespace fs = std::filesystem;

namespace vrl {

namespace {

bool LessNoCase(const std::string& a, const std::string& b) {
  // Names that are equal in lower case are compared exactly, so "A.vdm" and "a.vdm" have a fixed
  // order that does not depend on the directory scan.
  const std::string la = LowerCase(a), lb = LowerCase(b);
  return la != lb ? la < lb : a < b;
}

std::string Normalised(const std::string& path) {
  // Works on the text alone. "/g/maps/a/.." becomes "/g/maps/", and the loop then drops the slash
  // so that paths can be compared as strings; a lone "/" is kept.
  std::string s = fs::path(path).lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool IsBrowserFolderEntry(const std::string& entry) { return entry == ".." || fs::path(entry).extension().empty(); }

bool IsBrowserGameFile(const std::string& entry) { return !IsBrowserFolderEntry(entry); }

bool HasExtension(const std::string& name, const std::string& ext) {
  // `ext` must be given in lower case with its dot, since only the name is lowered. A name that is
  // nothing but the extension does not count.
  return name.size() > ext.size() && LowerCase(name.substr(name.size() - ext.size())) == ext;
}

std::vector<std::string> ListBrowserFolder(const std::string& folder) {
  std::vector<std::string> dirs{".."}, files;
  std::error_code ec;
  // With the error code overloads a folder that cannot be opened skips the loop, and an error on
  // the way ends it with the entries read so far; nothing is thrown here by the iteration.
  fs::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    std::error_code type_ec;
    if (it->is_directory(type_ec)) {
      dirs.push_back(name);
    } else if (HasExtension(name, ".mapa") || HasExtension(name, ".vdm")) {
      files.push_back(name);
    }
  }
  // ".." is sorted along with the folders, so a name such as "!new" comes before it. Look it up by
  // name, not at index 0.
  std::sort(dirs.begin(), dirs.end(), LessNoCase);
  std::sort(files.begin(), files.end(), LessNoCase);
  dirs.insert(dirs.end(), files.begin(), files.end());
  return dirs;
}

bool InsideRoots(const std::string& path, const std::vector<std::string>& roots) {
  for (const auto& r : roots) {
    // An empty root would be a prefix of every absolute path, with '/' as the next character, and
    // so let everything in.
    if (r.empty()) continue;
    const std::string root = Normalised(r);
    if (path == root) return true;
    // The character after the prefix must be a slash: with the root "/g/maps", "/g/maps/a" is
    // inside but "/g/maps2" is not.
    if (path.size() > root.size() && path.compare(0, root.size(), root) == 0 && path[root.size()] == '/') return true;
  }
  return false;
}

bool BrowserChangeFolder(FileBrowser& b, const std::string& path, const BrowserRules& rules) {
  if (path.empty() || path[0] != '/') return false;
  std::string given = path;
  while (given.size() > 1 && given.back() == '/') given.pop_back();
  // Whether the move goes up has to be read from the path as given, because normalising removes
  // the "..". The name of the folder being left is taken from b.Folder before that is overwritten.
  const bool leaving = LastComponent(given) == "..";
  const std::string left = leaving ? LastComponent(Normalised(b.Folder)) : std::string();
  const std::string target = Normalised(path);
  std::error_code ec;
  // Both checks come before the first write to the browser, so a refused path leaves list,
  // selection and folder as they were.
  if (!InsideRoots(target, rules.roots) || !fs::is_directory(target, ec)) return false;
  b.List = ListBrowserFolder(target);
  // A root offers no way up: its ".." goes, wherever it sorted.
  bool at_root = false;
  for (const auto& r : rules.roots) at_root = at_root || (!r.empty() && Normalised(r) == target);
  if (at_root) b.List.erase(std::remove(b.List.begin(), b.List.end(), std::string("..")), b.List.end());
  if (rules.reset_selection) b.Sel = 0;
  if (!leaving) b.Top = 0;
  b.Folder = target;
  if (leaving) {
    const auto found = std::find(b.List.begin(), b.List.end(), left);
    if (found != b.List.end()) b.Sel = static_cast<int32_t>(found - b.List.begin());
    const int32_t count = static_cast<int32_t>(b.List.size());
    // If the folder just left is not in the list, the selection keeps its value, cut to the new
    // list; an empty list gives 0.
    b.Sel = std::clamp(b.Sel, 0, std::max(0, count - 1));
    // With the default rules, selection 12 gives top row 5 and selection 8 gives top row 0.
    b.Top = b.Sel >= rules.leave_top_from ? b.Sel - rules.leave_top_minus : 0;
  }
  return true;
}

std::vector<std::string> MapBrowserRoots() { return {Normalised(MapSearch().BaseDir + "/maps")}; }

std::vector<std::string> DemoBrowserRoots() {
  std::vector<std::string> roots{Normalised(MapSearch().BaseDir + "/demos")};
  // The order matters: DemoBrowserStart takes the last root, and OpenDemos falls back to the
  // first.
  if (!MapSearch().GameDir.empty()) roots.push_back(Normalised(MapSearch().GameDir + "/demos"));
  return roots;
}

void MapBrowserChangeFolder(const std::string& path) {
  auto& m = Menu();
  const bool leaving = LastComponent(path) == "..";
  BrowserRules rules;
  rules.roots = MapBrowserRoots();
  // -1 equals no valid selection, so the next game file selected is loaded even if its index is
  // the one loaded in the folder below.
  if (BrowserChangeFolder(m.MapBrowser, path, rules) && leaving) m.PreviewMapIndex = -1;
}

void DemoBrowserChangeFolder(const std::string& path) {
  BrowserRules rules;
  rules.roots = DemoBrowserRoots();
  rules.leave_top_from = 22;
  rules.leave_top_minus = 20;
  rules.reset_selection = false;
  BrowserChangeFolder(Menu().DemoBrowser, path, rules);
}

void MapBrowserStart() {
  Menu().MapBrowser.Folder = MapBrowserRoots()[0];
  MapBrowserChangeFolder(Menu().MapBrowser.Folder);
}

void DemoBrowserStart() {
  const auto roots = DemoBrowserRoots();
  Menu().DemoBrowser.Folder = roots.back();
}

}  // namespace vrl
