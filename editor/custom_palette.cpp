/*
 * Checks BMP bytes by decoding them into a temporary picture, then keeps the undecoded file bytes
 * in the editor state. Loading from disk hands over to the byte loader, so both go through the
 * same check. Export writes the stored bytes back as they are.
 */
#include "editor/custom_palette.h"

#include <string_view>

#include "common/file_paths.h"
#include "common/read_status.h"
#include "game/assets/bitmap_ex.h"

namespace vrl::editor {

std::string PaletteRefusal(const std::vector<uint8_t>& bmp) {
  if (bmp.size() > kMaxPaletteBytes) return kPaletteTooLarge;
  TBitmapEx picture;
  try {
    picture.LoadBmp(bmp.data(), bmp.size());
  } catch (const ImageLoadError& e) {
    // The loader's own size refusal is recognised by its text, so it gets the same message as a
    // picture wider or higher than 256 pixels.
    if (std::string_view(e.what()) == kPictureTooLarge) return kPaletteTooLarge;
    return std::string("Can't use this bitmap\n") + e.what();
  }
  if (picture.Width > kMaxPaletteSide || picture.Height > kMaxPaletteSide) return kPaletteTooLarge;
  return {};
}

bool LoadPaletteBytes(EditorState& s, std::vector<uint8_t> bmp, const std::string& path, std::string& message) {
  message = PaletteRefusal(bmp);
  if (!message.empty()) return false;
  // Reached only once the check has passed, which is why a refused picture leaves the previous
  // palette in place.
  s.EdPaletteData = std::move(bmp);
  s.EdCustomPalette = 1;
  s.EdPaletteFileName = path;
  return true;
}

bool LoadPaletteFile(EditorState& s, const std::string& path, std::string& message) {
  std::string bytes;
  switch (ReadRegularFileStatus(path, bytes, kMaxPaletteBytes)) {
    case ReadStatus::kOk:
      break;
    case ReadStatus::kTooLarge:
      message = kPaletteTooLarge;
      return false;
    case ReadStatus::kMissing:
      message = path + " not found.";
      return false;
    default:
      message = path + " cannot be read";
      return false;
  }
  return LoadPaletteBytes(s, std::vector<uint8_t>(bytes.begin(), bytes.end()), path, message);
}

bool ExportPalette(const EditorState& s, const std::string& path) {
  if (s.EdCustomPalette == 0 || s.EdPaletteData.empty()) return false;
  const auto* data = reinterpret_cast<const char*>(s.EdPaletteData.data());
  return WriteWholeFile(path, std::string_view(data, s.EdPaletteData.size()));
}

}  // namespace vrl::editor
