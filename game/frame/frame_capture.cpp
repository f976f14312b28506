/*
 * Turns the last presented picture into a numbered image file. AviDemoCapture does the whole job:
 * it reads the RGB pixels from the renderer, picks a free file name, encodes with one of the two
 * encoders and writes the bytes. The frame state holds the running number and the folder already
 * swept, so both carry over from one capture to the next. Any failure after the picture is read
 * ends in the same place, which switches capturing off.
 */
#include "game/frame/frame_capture.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "common/byte_io.h"
#include "common/file_paths.h"
#include "common/stale_temporaries.h"
#include "game/frame/frame_state.h"
#include "game/world/map/map_search.h"
#include "game/world/ports/console_print.h"
#include "game/world/state/game_vars.h"

namespace vrl {

std::string CaptureNumber(uint32_t n) {
  std::string s = std::to_string(n);
  if (s.size() < 4) s.insert(0, 4 - s.size(), '0');
  return s;
}

bool EncodeBmp(const std::vector<uint8_t>& rgb, int w, int h, std::vector<uint8_t>& out) {
  if (w < 1 || h < 1 || rgb.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 3) return false;
  // BMP rows are padded to a multiple of four bytes: w = 5 gives 15 bytes of pixels, (15 + 3) & ~3
  // = 16 in the file.
  const uint32_t row = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
  const uint32_t image = row * static_cast<uint32_t>(h);
  ByteWriter bw;
  bw.U8('B');
  bw.U8('M');
  bw.U32(14 + 40 + image);
  bw.U32(0);
  bw.U32(14 + 40);
  bw.U32(40);
  bw.I32(w);
  bw.I32(h);  // positive: rows bottom-up
  bw.U16(1);
  bw.U16(24);
  bw.U32(0);
  bw.U32(image);
  bw.I32(2835);
  bw.I32(2835);
  bw.U32(0);
  bw.U32(0);
  // One buffer serves every row. The loop never writes the padding bytes at its end, so they stay
  // zero.
  std::vector<uint8_t> line(row, 0);
  for (int y = h - 1; y >= 0; --y) {
    const uint8_t* src = rgb.data() + static_cast<size_t>(y) * static_cast<size_t>(w) * 3;
    for (int x = 0; x < w; ++x) {
      // The source is RGB and BMP stores blue first, so the outer two bytes change places.
      line[static_cast<size_t>(x) * 3 + 0] = src[x * 3 + 2];
      line[static_cast<size_t>(x) * 3 + 1] = src[x * 3 + 1];
      line[static_cast<size_t>(x) * 3 + 2] = src[x * 3 + 0];
    }
    bw.Bytes(line.data(), line.size());
  }
  if (!bw.Ok()) return false;
  out = bw.Take();
  return true;
}

namespace {
// mgr must stay the first member: libjpeg hands back only a pointer to it, and JpegFail casts that
// to the whole struct to reach the jump buffer.
struct JpegError {
  jpeg_error_mgr mgr;
  jmp_buf jump;
};
// libjpeg requires that error_exit does not return, hence the jump back into EncodeJpeg.
[[noreturn]] void JpegFail(j_common_ptr cinfo) { longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
}  // namespace

bool EncodeJpeg(const std::vector<uint8_t>& rgb, int w, int h, std::vector<uint8_t>& out) {
  if (w < 1 || h < 1 || rgb.size() < static_cast<size_t>(w) * static_cast<size_t>(h) * 3) return false;
  // Static because ordinary locals changed after setjmp have indeterminate values once longjmp
  // returns there. The state is therefore shared, and two calls must not overlap.
  static jpeg_compress_struct cinfo;
  static JpegError err;
  static unsigned char* mem;
  static unsigned long mem_size;
  cinfo = jpeg_compress_struct{};
  mem = nullptr;
  mem_size = 0;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = JpegFail;
  // Set before jpeg_create_compress, since that call can already report an error. Keep objects
  // with destructors out of the code below, as longjmp would skip them.
  if (setjmp(err.jump) != 0) {
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &mem, &mem_size);
  cinfo.image_width = static_cast<JDIMENSION>(w);
  cinfo.image_height = static_cast<JDIMENSION>(h);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row =
        const_cast<JSAMPROW>(rgb.data() + static_cast<size_t>(cinfo.next_scanline) * static_cast<size_t>(w) * 3);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  // Finishing flushes the last bytes and sets mem and mem_size, so neither may be read earlier.
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  out.assign(mem, mem + mem_size);
  std::free(mem);
  return true;
}

bool IsCaptureName(std::string_view name) {
  // The first dot counts, so "0007.jpg.x" has the extension ".jpg.x" and is refused, as is
  // "007.jpg" with only three digits.
  const size_t dot = name.find('.');
  if (dot == std::string_view::npos || dot < 4) return false;
  for (char c : name.substr(0, dot))
    if (c < '0' || c > '9') return false;
  const std::string_view ext = name.substr(dot);
  return ext == ".bmp" || ext == ".jpg";
}

bool CaptureWanted(int game_frames) { return Vars().cl_avidemo != 0 && game_frames % 2 == 0; }

void AviDemoCapture() {
  auto& f = Frame();
  std::vector<uint8_t> rgb;
  int w = 0, h = 0;
  // The null back end draws no picture: there is nothing to save.
  if (!f.PowerGraph.ReadFrame(rgb, w, h)) return;
  // What captures killed part way left in the folder goes once; a
  // capture does not list the folder again for its own.
  const std::string& folder = MapSearch().BaseDir;
  if (f.AviSweptFolder != folder) {
    ClearStaleTemporariesIn(folder.empty() ? "." : folder, IsCaptureName);
    f.AviSweptFolder = folder;
  }
  // The first free number; every name tried moves the counter on.
  std::string path;
  // With the counter at 7 and 0007.jpg and 0008.jpg present, the picture becomes 0009.jpg and the
  // counter is left at 10. If no try finds a free name, path stays empty and the save counts as
  // failed.
  for (int tries = 0; tries < 1000000; ++tries) {
    const std::string name = CaptureNumber(f.AviFrameCounter) + (Vars().cl_avimode == 1 ? ".bmp" : ".jpg");
    ++f.AviFrameCounter;
    const std::string candidate = JoinPath(MapSearch().BaseDir, name);
    if (!FileExists(candidate)) {
      path = candidate;
      break;
    }
  }
  std::vector<uint8_t> data;
  const bool encoded = Vars().cl_avimode == 1 ? EncodeBmp(rgb, w, h, data) : EncodeJpeg(rgb, w, h, data);
  if (path.empty() || !encoded ||
      !WriteWholeFile(path, std::string_view(reinterpret_cast<const char*>(data.data()), data.size()), 0644,
                      StaleSweep::kLeave)) {
    ConsolePrint("cl_avidemo error: cant save image... may be out of disk space...");
    // Switched off here so that the same error is not printed again at every second frame.
    Vars().cl_avidemo = 0;
    f.AviFrameCounter = 0;
  }
}

void ToggleAviDemo(int32_t first_number) {
  auto& v = Vars().cl_avidemo;
  v = v ? 0 : 1;
  if (v) Frame().AviFrameCounter = static_cast<uint32_t>(first_number);
}

}  // namespace vrl
