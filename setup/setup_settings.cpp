/*
 * Translates between the settings struct and the value texts of an INI file, and merges the struct
 * into the file on disk. Reading starts from the struct's defaults and changes a field only on an
 * exact match. Saving loads the current file, overwrites the seven keys and writes the result back
 * to the same path, so reader and writer must agree on each text.
 */
#include "setup/setup_settings.h"

#include <sys/stat.h>

#include <cerrno>

#include "common/file_paths.h"

namespace vrl {
namespace {

// The same cap the INI reader uses for a whole file.
constexpr size_t kMaxSettingsFileSize = 16u << 20;

std::string Key(const IniFile& ini, const char* section, const char* key) { return ini.ReadString(section, key, ""); }

const char* Flag(bool on) { return on ? "1" : "0"; }

}  // namespace

const char kSetupSaveFailedText[] = "Failed to save setting.. Can't save to: \r.\\basevrl\\vrlsetup.ini";

SetupSettings ReadSetupSettings(const IniFile& ini) {
  SetupSettings s;
  if (Key(ini, "video", "fullscreen") == "0") s.fullscreen = false;
  if (Key(ini, "video", "stretch") == "1") s.stretch = true;
  if (Key(ini, "video", "bitdepth") == "16") s.bitdepth16 = true;
  if (Key(ini, "video", "vsync") == "1") s.vsync = true;
  if (Key(ini, "video", "nogamma") == "1") s.nogamma = true;
  const std::string mode = Key(ini, "video", "r_mode");
  // The stored value is the list index plus one, so "3" gives index 2, 1024x768. "1" needs no test
  // because index 0 is already the default.
  if (mode == "2") s.resolution = 1;
  if (mode == "3") s.resolution = 2;
  const std::string sound = Key(ini, "sound", "soundtype");
  if (sound == "1") s.soundtype = kSoundSoftware;
  if (sound == "0") s.soundtype = kSoundNone;
  return s;
}

void WriteSetupSettings(IniFile& ini, const SetupSettings& s) {
  ini.WriteString("video", "fullscreen", Flag(s.fullscreen));
  ini.WriteString("video", "stretch", Flag(s.stretch));
  ini.WriteString("video", "bitdepth", s.bitdepth16 ? "16" : "32");
  ini.WriteString("video", "vsync", Flag(s.vsync));
  ini.WriteString("video", "nogamma", Flag(s.nogamma));
  // A list index outside the list is written as the first entry.
  const int index = s.resolution >= 0 && s.resolution < kSetupResolutionCount ? s.resolution : 0;
  ini.WriteString("video", "r_mode", std::to_string(index + 1));
  // An unknown value falls back to hardware, the reader's default as well: 7 is written as "2".
  const int sound = s.soundtype == kSoundNone || s.soundtype == kSoundSoftware ? s.soundtype : kSoundHardware;
  ini.WriteString("sound", "soundtype", std::to_string(sound));
}

bool SaveSetupSettings(const std::string& path, const SetupSettings& s) {
  if (path.empty()) return false;
  unsigned mode = 0600;
  IniFile ini;
  struct stat st;
  if (::stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) return false;
    std::string text;
    if (!ReadWholeFile(path, text, kMaxSettingsFileSize)) return false;
    ini.LoadFromText(text);
    // The mask drops the file type and the set-id and sticky bits, leaving only the rwx bits to
    // pass on.
    mode = st.st_mode & 0777;
  } else if (errno != ENOENT) {
    return false;  // there may be a file we cannot see: do not replace it
  }
  WriteSetupSettings(ini, s);
  return ini.SaveAs(path, mode);
}

}  // namespace vrl
