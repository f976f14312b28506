// Writes basevrl/: archives, fonts, sounds, models, maps and text files.
// Files whose bytes are already there are left alone, so a build that
// changes nothing touches nothing.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/file_paths.h"
#include "game/assets/vtdb.h"
#include "game/console/console_exec.h"
#include "tools/mkbase/mkbase.h"
#include "tools/mkbase/sheet.h"

namespace mkbase {

namespace {

bool Put(const std::string& dir, const std::string& rel, const std::vector<uint8_t>& data) {
  const std::string path = dir + "/" + rel;
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::string old;
  if (vrl::ReadWholeFile(path, old) && old.size() == data.size() &&
      std::equal(old.begin(), old.end(), reinterpret_cast<const char*>(data.data())))
    return true;
  if (!vrl::WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))) {
    std::fprintf(stderr, "mkbase: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

bool PutText(const std::string& dir, const std::string& rel, const std::string& text) {
  return Put(dir, rel, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file the player edits (settings, map rotation, play list): written only
// when nothing of that name is there, so a rebuild keeps the player's
// choices. A link counts as there, even when it points nowhere.
bool PutPlayerFile(const std::string& dir, const std::string& rel, const std::string& text) {
  struct stat st;
  if (::lstat((dir + "/" + rel).c_str(), &st) == 0) return true;
  return PutText(dir, rel, text);
}

std::vector<uint8_t> Archive(const RecordList& list) {
  vrl::VtdbWriter w(vrl::kVtdbSignature);
  for (const auto& [name, data] : list.records)
    if (w.AddRecord(name, data, vrl::kCodingBzip2) != 0)
      std::fprintf(stderr, "mkbase: record %s refused\n", name.c_str());
  return w.Build();
}

}  // namespace

bool WriteBase(const std::string& dir) {
  bool ok = true;
  {
    RecordList g1, g2;
    BuildGraph1(g1);
    BuildGraph2(g2);
    ok &= Put(dir, "system/graph.d", Archive(g1));
    ok &= Put(dir, "system/graph2.d", Archive(g2));
  }
  {
    RecordList editor;
    BuildEditorImages(editor);
    ok &= Put(dir, "system/tessarc.d", Archive(editor));
  }
  for (const FontSpec& f : FontSpecs()) ok &= Put(dir, std::string("system/") + f.file, BuildFont(f));
  // The console's own table of commands and variables, so the list
  // never drifts from what the console knows.
  ok &= PutText(dir, "system/contab.dat", vrl::BuildCommandList());
  ok &= PutText(dir, "help/vrl_help.htm", BuildGameHelp());
  ok &= Put(dir, "help/sample_brickpalette.bmp", BuildSamplePalette());
  for (const NamedFile& f : BuildSounds()) ok &= Put(dir, "sound/" + f.name, f.data);
  for (const NamedFile& f : BuildModels()) ok &= Put(dir, "models/" + f.name, f.data);
  std::string maplist;
  for (const NamedFile& f : BuildMaps()) {
    ok &= Put(dir, "maps/" + f.name, f.data);
    // A server refuses a trick arena map and would end its game on
    // reaching it, so the rotation leaves those maps out.
    if (f.name.rfind("trix", 0) == 0) continue;
    maplist += f.name.substr(0, f.name.rfind('.')) + "\r\n";
  }
  if (!maplist.empty()) ok &= PutPlayerFile(dir, "maplist.txt", maplist);
  // The play list names its tracks relative to the base directory.
  std::string mp3list;
  for (const NamedFile& f : BuildMp3Tracks()) {
    ok &= Put(dir, "music/" + f.name, f.data);
    mp3list += "music/" + f.name + "\r\n";
  }
  ok &= PutPlayerFile(dir, "music/mp3list.dat", mp3list);
  ok &= Put(dir, "music/vorlane.mid", BuildMidi());
  ok &= PutPlayerFile(dir, "vrlsetup.ini",
                      "[video]\r\nfullscreen=0\r\nr_mode=1\r\nnogamma=0\r\n\r\n[sound]\r\nsoundtype=1\r\n");
  std::error_code ec;
  std::filesystem::create_directories(dir + "/demos", ec);
  std::filesystem::create_directories(dir + "/custom", ec);
  return ok;
}

}  // namespace mkbase
