// Textured quads drawn into a window's picture in memory the way the
// accelerated renderer's OpenGL path draws them, for a window without a
// GPU: corners at sub-pixel positions (1/256 of a pixel), pixels whose
// centre the triangle covers, texture coordinates interpolated at the
// pixel's centre, nearest or bilinear sampling (texel centres, the texture
// clamped at its edges), the colour modulated and blended with each
// product rounded to the nearest level. The blends are the renderer's
// classes: opaque, additive (colour added as it is), alpha blend,
// alpha-additive and multiply.
//
// A pixel's colour depends only on the quads drawn over it and their
// order, never on which rows or columns a call covers, so a frame cut into
// bands drawn on several threads (PictureBands) is the same picture, byte
// for byte, as the frame drawn whole on one.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "game/platform/soft_quads.h"

namespace vrl {

// The blend classes of the renderer's effect words, and Layer: the texture
// is a premultiplied layer laid over the picture by LayPremultiplied, its
// top-left texel on the pixel at corner 0 (whole pixels), the other
// corners around its rectangle.
enum class PictureBlend : uint8_t { Opaque = 0, AddColour = 1, Alpha = 2, AlphaAdd = 3, Multiply = 4, Layer = 5 };

// Pixels a quad is kept within besides the target's clip rectangle (x0, y0
// inclusive; x1, y1 exclusive): by default the whole plane.
struct PictureClip {
  int x0 = -(1 << 30), y0 = -(1 << 30), x1 = 1 << 30, y1 = 1 << 30;
};

// One quad (corners 0-1-2-3, drawn as the triangles 0-1-2 and 0-2-3) and
// what it is drawn with. The texels stay valid while the quad is drawn.
struct PictureQuad {
  SoftTexture texture;
  PictureBlend blend = PictureBlend::Alpha;
  bool linear = false;  // bilinear sampling, else nearest
  SoftCorner corner[4];
  PictureClip clip;
};

// A Layer quad that lays the premultiplied pixels over the picture with
// their top-left at (x, y), within `clip`.
PictureQuad LayerQuad(const SoftTexture& layer, int x, int y, const PictureClip& clip);

// The instruction sets the pixel work runs on, all drawing the same bytes:
// plain C++ (the reference, and what other processors run), SSE2 (every
// x86-64 processor) and AVX2 (where the processor has it, found at run
// time).
enum class PictureKernels : uint8_t { Plain = 0, Sse2 = 1, Avx2 = 2 };

// Whether this build on this processor can run the set.
bool PictureKernelsAvailable(PictureKernels kernels);
// The set quads are drawn with: the widest available unless chosen.
PictureKernels PictureKernelsInUse();
// Draws the quads of later calls with `kernels` (tests compare the sets);
// false, with nothing changed, where the set is not available.
bool UsePictureKernels(PictureKernels kernels);

// Draws the quad into the target's clip rectangle within its own. Quads
// with a corner that is not finite or lies more than a million pixels out,
// a texture coordinate outside 0..1 or an empty texture draw nothing.
void DrawPictureQuad(const SoftTarget& target, const PictureQuad& quad);

// Fills the target's clip rectangle with the pixel.
void FillClip(const SoftTarget& target, uint32_t pixel);

// Lays n pixels of a premultiplied layer over n pixels of a picture
// (every channel, alpha too: the layer's own plus the picture's weighed by
// what the layer leaves, rounded to the nearest level, at most 255);
// pixels of the layer that are all zero leave the picture as it is.
void LayPremultiplied(uint32_t* to, const uint32_t* from, int n);

// Worker threads that draw a run of quads in bands, many more bands than
// threads: horizontal bands of rows, or of columns where the target is
// far wider than high (a strip of a decal layer). The bands are cut where
// the quads' pixels (and a share for each quad's setting up) come to
// about equal parts, so busy rows get short bands and bare rows long
// ones, and are taken costliest first: the calling thread and the workers
// each take the next band left until none is, so every thread keeps at
// work to the end. Each quad is put once in the bands it meets, and a band
// draws those alone, in order. Threads are started once, by the
// constructor, and stopped by the destructor; a call allocates nothing
// once its stores have grown to the frame's quads.
class PictureBands {
 public:
  // `threads` threads at most, the calling one included (1: everything
  // on the calling thread).
  explicit PictureBands(int threads);
  ~PictureBands();
  PictureBands(const PictureBands&) = delete;
  PictureBands& operator=(const PictureBands&) = delete;

  int Threads() const { return static_cast<int>(workers_.size()) + 1; }

  // Draws quads[0..count) in order into the target, within its clip
  // rectangle; `pixels` (the area the quads cover, roughly) below a few
  // thousand keeps the work on the calling thread, where handing it over
  // would cost more than it saves.
  // With a `fill`, the target's clip rectangle is filled with it first:
  // each band fills its own share before it draws its quads.
  void Draw(const SoftTarget& target, const PictureQuad* quads, size_t count, double pixels,
            std::optional<uint32_t> fill = std::nullopt);

  // Starts drawing the quads as Draw does, on the workers alone, and
  // returns at once: the calling thread goes on with other work meanwhile.
  // The quads and the target's pixels must stay as they are until the job
  // is finished: by Finish, or by the next Start or Draw, which finish it
  // first. Without workers, or for few pixels, it draws them before it
  // returns.
  void Start(const SoftTarget& target, const PictureQuad* quads, size_t count, double pixels);
  // The calling thread takes the started job's bands still left, then
  // waits for those being drawn; nothing when no job is started.
  void Finish();

  // Bands for a machine of `cores` processors: one a core but one for the
  // rest of the program (the display server's copy of the picture, sound),
  // at most eight; 1 (no workers) on one or two cores.
  static int DefaultThreads(unsigned cores);

  // Cuts lines 0..cost.size() into at most `bands` runs of at least
  // `least` lines each, where the cumulative cost of the lines crosses
  // equal shares of the whole; `ends` gets each run's end (the first line
  // after it), the last being cost.size().
  static void CutEvenly(const std::vector<double>& cost, int bands, int least, std::vector<int>& ends);

 private:
  struct Span {
    int first, last;  // a quad's bands, none when last < first
  };
  void Work();
  // Whether the job is worth the workers; else it is drawn now.
  bool HandsOver(const SoftTarget& target, double pixels) const;
  // Start's work; with a `fill`, the bands fill their share first.
  void Begin(const SoftTarget& target, const PictureQuad* quads, size_t count, double pixels,
             std::optional<uint32_t> fill);
  // Opens the job to the workers and wakes `wake` of them.
  void Launch(const SoftTarget& target, const PictureQuad* quads, size_t count, int wake);
  // Cuts the current job's target into bands and bins its quads by band.
  void Bin();
  // Draws bands of the current job until none is left.
  void DrawBands();
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable start_, done_;
  uint64_t generation_ = 0;
  bool open_ = false;  // workers may still join the current job
  int active_ = 0;     // workers drawing bands of it
  bool stop_ = false;
  bool started_ = false;  // a job Start gave the workers, not yet finished
  // The job of the current call.
  SoftTarget target_;
  const PictureQuad* quads_ = nullptr;
  size_t count_ = 0;
  std::optional<uint32_t> fill_pixel_;  // each band fills its share with it first
  bool columns_ = false;                // bands of columns, else of rows
  int bands_ = 0;
  std::atomic<int> next_band_{0};
  std::vector<Span> spans_;
  // Band b covers lines (rows or columns of the target, counted from the
  // clip's first) ends_[b - 1] (0 for the first) up to ends_[b];
  // band_of_[l] is the band of line l; taken_[k] is the k-th band taken,
  // the costliest first.
  std::vector<int> ends_, band_of_, taken_;
  std::vector<double> line_cost_, band_cost_;
  // Band b's quads are order_[first_[b] .. first_[b + 1]).
  std::vector<size_t> first_, fill_;
  std::vector<uint32_t> order_;
};

}  // namespace vrl
