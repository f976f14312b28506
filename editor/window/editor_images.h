// The window's image list: pictures read from the editor's archive
// (system/tessarc.d in the base directory), each cut into equal patterns,
// and the custom palette's tiles made from the map's BMP.
#pragma once
#include <QImage>
#include <QPainter>
#include <map>
#include <string>
#include <vector>

namespace vrl::editor {

struct PatternImage {
  QImage texture;
  int pattern_width = 0, pattern_height = 0;
  int columns = 0, count = 0;
  bool Empty() const { return count == 0; }
  // Draws pattern n with its top-left at (x, y); nothing for a pattern the
  // picture does not have.
  void Draw(QPainter& p, int n, int x, int y) const;
};

class EditorImages {
 public:
  // Reads every picture of the archive; false (with `error` set) when the
  // archive or one of its pictures cannot be read. Pictures read before a
  // failure stay.
  bool Load(const std::string& archive_path, std::string& error);
  // The picture of that name; an empty one when it was not loaded.
  const PatternImage& Get(const std::string& name) const;

  // The custom palette's tiles (32 x 16) from BMP bytes, `transcolor`
  // (0x00BBGGRR) see-through when `transparent`; empty bytes clear it.
  // False when the bytes are no picture (the palette is then cleared).
  bool SetPalette(const std::vector<uint8_t>& bmp, bool transparent, int32_t transcolor);
  const PatternImage& Palette() const { return palette_; }

 private:
  std::map<std::string, PatternImage> images_;
  PatternImage palette_;
};

// The base directory: VRL_HOME when set, else basevrl beside the program.
std::string EditorBaseDir(const std::string& program_dir);

}  // namespace vrl::editor
