// The texture table: every picture the game draws is addressed by its slot
// in Images. LoadGrafix fills the named slots 0..80 from the two graphics
// archives (custom pictures replace some), the map's own brick palette and
// the seven bitmap fonts. The renderer uploads what the slots hold.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/assets/agf_image.h"
#include "game/assets/power_font.h"
#include "game/assets/vtdb.h"

namespace vrl {

constexpr int kImageSlots = 5001;  // slots 0..5000
constexpr int kNamedSlotEnd = 81;  // TextureSlotCounter after the named slots
constexpr int kFontCount = 7;      // font indices of the colour-code text routines
constexpr int kPuffSlot = 81;      // rising puffs: the soft puff of "smoke32b"

// Named slots that drawing code refers to.
enum ImageSlot : int {
  IMG_BG_MENU = 0,
  IMG_MAINMENU = 1,
  IMG_COMBUST = 2,
  IMG_32X32 = 3,
  IMG_LOGO = 4,
  IMG_BUTTONS = 5,
  IMG_CONSOLE = 6,
  IMG_BG_1 = 11,
  IMG_ENV_LAVA = 19,
  IMG_BRICKS_T = 20,
  IMG_BRICKS_T2 = 21,
  IMG_ITEM = 22,
  IMG_MEDKIT = 23,
  IMG_JUMPPAD_ANIM = 24,
  IMG_GAUNTLET = 25,
  IMG_WEAPONS = 26,
  IMG_CROSSHAIR = 27,
  IMG_SMOKE = 28,
  IMG_SHAFT = 29,
  IMG_PORTAL = 30,
  IMG_PORTAL_ANIM = 31,
  IMG_FLASH = 32,
  IMG_EXPLOSION = 33,
  IMG_24X24 = 34,
  IMG_16X16 = 35,
  IMG_8X8 = 36,
  IMG_MEDKITS = 37,
  IMG_STATUSBAR = 38,
  IMG_WEAPBAR = 39,
  IMG_POWERUP = 40,
  IMG_STATS = 41,
  IMG_MAINMENU_GLOW = 42,
  IMG_SCROLLBAR = 43,
  IMG_CURSORZ = 44,
  IMG_LOADER = 45,
  IMG_BUTTONS2 = 46,
  IMG_FLAG = 47,
  IMG_PALETTE = 48,
  IMG_CONSOLE_PICTURE = 49,
  IMG_WEAPICON = 50,
  IMG_CTF_ICONS = 51,
  IMG_DOM1_3 = 52,
  IMG_DOM1_2 = 53,
  IMG_GLOW = 54,
  IMG_SMOKE32B = 55,
  IMG_LOBBY = 56,
  IMG_GUI = 57,
  IMG_ENV_WATER = 58,
  IMG_GIBS = 59,
  IMG_LABELS = 60,
  IMG_NUMBERS = 61,
  IMG_ARMORS = 62,
  IMG_ICONS2 = 63,
  IMG_SHAFT2 = 64,
  IMG_RAILTRACE1 = 65,
  IMG_MGUN_EX = 69,
  IMG_FINE_REGEN = 70,
  IMG_FINE_BATTLE = 71,
  IMG_FINE_HASTE = 72,
  IMG_FINE_QUAD = 73,
  IMG_FINE_FLY = 74,
  IMG_FINE_INVIS = 75,
  IMG_VORUD4UZOV = 76,
  IMG_FINE_MEGA = 77,
  IMG_RAILHIT = 78,
  IMG_BULLET_MRK = 79,
  IMG_BURN_MED_MRK = 80,
};

// Format classes of the slot table: O and A follow the display's bit
// depth; other values are fixed texture formats.
constexpr int32_t FMT_CLASS_OPAQUE = -1;
constexpr int32_t FMT_CLASS_ALPHA = -2;

struct NamedSlot {
  int slot;
  const char* record;
  int archive;     // 1 = graph.d, 2 = graph2.d
  int32_t format;  // FMT_CLASS_OPAQUE, FMT_CLASS_ALPHA or a texture format
};

// Every archive record of the named slots, in load order.
const std::vector<NamedSlot>& NamedSlots();

struct FontFile {
  const char* component;
  const char* file;
  int index;  // font index of the colour-code text routines
};
// The seven fonts in load order.
const std::array<FontFile, kFontCount>& FontFiles();

struct TextureTable {
  std::vector<TAGFImage> Images = std::vector<TAGFImage>(kImageSlots);
  std::array<TPowerFont, kFontCount> Fonts;  // by font index
  uint16_t TextureSlotCounter = kNamedSlotEnd;
  uint8_t ConsolePictureLoaded = 0;
  uint8_t LobbyPictureLoaded = 0;
  // Number of patterns of the gib picture (slot 59).
  int GibPatternCount() const { return Images[IMG_GIBS].PatternCount; }
  // Releases every image and font (device rebuild, shutdown).
  void FinalizeAll();
};

struct GrafixSources {
  const TVTDb* archive1 = nullptr;       // system/graph.d
  const TVTDb* archive2 = nullptr;       // system/graph2.d
  std::string base_dir;                  // BaseDir
  std::string game_dir;                  // GameDir; empty when no game directory is in use
  int32_t opaque_format = FMT_X8R8G8B8;  // 23 at low bit depth
  int32_t alpha_format = FMT_A8R8G8B8;   // 26 at low bit depth
  // The loaded map's own brick palette (a BMP), when it brought one.
  const std::vector<uint8_t>* palette = nullptr;
  bool palette_transparent = false;
  uint32_t palette_transparent_colour = 0;  // Windows colour value
  // Reports a picture file that could not be read (may be empty).
  void (*report)(const std::string& line) = nullptr;
  // The archive pictures and the fonts' glyph pictures are only described
  // (sizes and patterns from their headers); their texels stay in the files
  // until something needs them (TAGFImage::LoadPendingTexels). For a back
  // end that draws no pixels.
  bool describe_only = false;
};

// Fills the named slots and fonts. Every failure leaves its slot or font
// empty. A replacement picture that cannot be read is reported and the
// loading goes on with the next slot. The model rescan after a device
// rebuild is the caller's next step.
void LoadGrafix(TextureTable& table, const GrafixSources& src);

// Slot 48: freed, then cut from the map's own brick palette (32 x 16
// patterns, format 25, its colour key when transparent) when one is given.
void LoadMapPalette(TextureTable& table, const GrafixSources& src);

// Resolves "custom/bg_1.jpg" and the like under GameDir first, then BaseDir.
std::string FindGameFile(const GrafixSources& src, const std::string& name, bool game_dir_first = true);

}  // namespace vrl
