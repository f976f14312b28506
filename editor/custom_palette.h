// The custom brick palette: a BMP picture whose 32 x 16 tiles replace the
// wall codes 54..181. Loading checks the picture before anything of the
// state changes; exporting writes the picture's file whole or not at all.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace vrl::editor {

constexpr int kMaxPaletteSide = 256;
inline constexpr char kPaletteTooLarge[] = "Can't use this bitmap\nWidth (Height) must me less or equal 256";
inline constexpr char kPaletteExportFailed[] = "An error occured while exporting palette file";
inline constexpr char kPaletteHelp[] =
    "You can import you own brick pallette. \n\nBrick pallette it is a BMP file\nwhich contain bricks "
    "graphics.\nPlease check sample_brickpalette.bmp";

// Why BMP bytes cannot serve as a palette (not a BMP the loader reads, a
// depth it does not know, fewer bytes than the picture needs, wider or
// higher than 256 pixels), or empty when they can.
std::string PaletteRefusal(const std::vector<uint8_t>& bmp);

// Takes BMP bytes as the map's palette (`path` is remembered as its
// name); on refusal the message says why and the state is unchanged.
bool LoadPaletteBytes(EditorState& s, std::vector<uint8_t> bmp, const std::string& path, std::string& message);
// The same for a file on disk.
bool LoadPaletteFile(EditorState& s, const std::string& path, std::string& message);

// Writes the palette picture to `path` (whole, through a temporary file);
// false when there is none or the file cannot be written.
bool ExportPalette(const EditorState& s, const std::string& path);

}  // namespace vrl::editor
