// The video and sound settings that the settings program edits and the game
// reads at start-up, as stored in the sections [video] and [sound] of
// vrlsetup.ini. Reading matches exact texts only; anything else keeps the
// dialog's default. No Qt here: the dialog and the tests share this code.
#pragma once
#include <string>

#include "common/ini_file.h"

namespace vrl {

// Sound buttons, by the value written to sound/soundtype.
enum SetupSoundType : int { kSoundNone = 0, kSoundSoftware = 1, kSoundHardware = 2 };

// The entries of the "Resolution" list, in list order.
inline constexpr int kSetupResolutionCount = 3;
inline constexpr const char* kSetupResolutionNames[kSetupResolutionCount] = {"640x480", "800x600", "1024x768"};

// The state of the dialog's controls; the initial values are the dialog's
// defaults (what an empty or missing file shows).
struct SetupSettings {
  bool fullscreen = true;
  bool stretch = false;     // "zoomed (for LCD)"
  bool bitdepth16 = false;  // the "16" button; otherwise "32"
  bool vsync = false;
  bool nogamma = false;
  int resolution = 0;  // index into kSetupResolutionNames
  int soundtype = kSoundHardware;

  bool operator==(const SetupSettings&) const = default;
};

// Reads the keys as the dialog does at start: fullscreen "0" unchecks
// Fullscreen; stretch, vsync, nogamma "1" check their boxes; bitdepth "16"
// selects 16; r_mode "2" and "3" select 800x600 and 1024x768; soundtype "2",
// "1", "0" select their button. Missing keys and any other value keep the
// defaults.
SetupSettings ReadSetupSettings(const IniFile& ini);

// The zoomed box is usable only for a windowed game.
inline bool ZoomedEnabled(bool fullscreen) { return !fullscreen; }

// Writes the seven keys into `ini`, in this order: video fullscreen, stretch,
// bitdepth, vsync, nogamma, r_mode, then sound soundtype. The zoomed state is
// written whatever the Fullscreen box says. Every other line stays as it is.
void WriteSetupSettings(IniFile& ini, const SetupSettings& s);

// Saves the settings into the file at `path`, keeping every other section
// and key of it. The file is read again at this moment, so that lines other
// programs wrote while the dialog was open are kept too. False when the file
// exists but cannot be read whole (it is then left untouched rather than
// replaced by a file holding only these two sections) or cannot be written.
// An existing file keeps its permission bits; a new one is made private.
bool SaveSetupSettings(const std::string& path, const SetupSettings& s);

// The message shown when saving fails. The path in it is fixed.
extern const char kSetupSaveFailedText[];

}  // namespace vrl
