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
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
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

// DrawPictureQuad writing only the columns cut_x0 up to cut_x1 (exclusive)
// of the target's clip rectangle: the share of one band.
void DrawPictureQuadCut(const SoftTarget& target, const PictureQuad& quad, int cut_x0, int cut_x1);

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
//
// A worker draws its band into rows of its own (a copy of the band's
// pixels) and copies them into the target when done. A worker the system
// leaves stalled in a band does not hold the frame up: once the calling
// thread has none left to take and has waited a while for the last ones,
// it takes a band still being drawn over and draws it in place itself;
// the worker, when it runs again, sees the band taken and leaves it
// unwritten. A job's quads, the textures they read and their target's
// memory may be read by such a worker until the next job is finished, or
// until Quiet returns: they must not change or go before.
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
  // The target's pixels must stay as they are until the job is finished:
  // by Finish, or by the next Start or Draw, which finish it first.
  // Without workers, or for few pixels, it draws them before it returns.
  void Start(const SoftTarget& target, const PictureQuad* quads, size_t count, double pixels);
  // The calling thread takes the started job's bands still left, then
  // waits for those being drawn, drawing itself those that keep it
  // waiting; nothing when no job is started.
  void Finish();
  // Makes the workers' own rows ready for targets of up to `pixels` (rows
  // times row length), so that the first jobs on them do not wait for the
  // memory to be found.
  void Reserve(size_t pixels);
  // Finishes the job and waits until no worker reads anything of this job
  // or any before: before a texture, layer or target any of them read is
  // changed or freed.
  void Quiet();

  // Bands for a machine of `cores` processors: one a core but one for the
  // rest of the program (the display server's copy of the picture, sound),
  // at most eight; 1 (no workers) on one or two cores.
  static int DefaultThreads(unsigned cores);

  // Cuts lines 0..cost.size() into at most `bands` runs of at least
  // `least` lines each, where the cumulative cost of the lines crosses
  // equal shares of the whole; `ends` gets each run's end (the first line
  // after it), the last being cost.size().
  static void CutEvenly(const std::vector<double>& cost, int bands, int least, std::vector<int>& ends);

  // For tests: called by a worker once it holds a band in its own rows,
  // before it draws the band's quads (a worker the system stalls there).
  void SetWorkerBandHook(std::function<void()> hook) { worker_band_hook_ = std::move(hook); }
  // Bands the calling thread took over from workers so far.
  int BandsTakenOver() const { return taken_over_; }

 private:
  struct Span {
    int first, last;  // a quad's bands, none when last < first
  };
  // Where a band stands. A worker takes an open band, copies it into its
  // own rows (or fills them), draws it there, and copies it in while it
  // holds it; the calling thread draws its own bands in place, and takes
  // over a band a worker is drawing in its own rows.
  enum BandState : uint8_t { kOpen, kCopyingIn, kInOwnRows, kCopyingOut, kInPlace, kDone };
  // Three bands a thread at most, for sixteen threads.
  static constexpr int kMostBands = 48;
  // One job's quads, bands and state. Two take turns, so that a worker
  // stalled in one job never reads the next one's tables.
  struct Job {
    SoftTarget target;
    const PictureQuad* quads = nullptr;
    size_t count = 0;
    std::optional<uint32_t> fill;  // each band fills its share with it first
    bool columns = false;          // bands of columns, else of rows
    int bands = 0;
    std::atomic<int> next_band{0};
    std::atomic<int> done{0};  // bands drawn and in the target
    std::array<std::atomic<uint8_t>, kMostBands> state{};
    std::vector<Span> spans;
    // Band b covers lines (rows or columns of the target, counted from the
    // clip's first) ends[b - 1] (0 for the first) up to ends[b]; band_of[l]
    // is the band of line l; taken[k] is the k-th band taken, the
    // costliest first.
    std::vector<int> ends, band_of, taken;
    std::vector<double> line_cost, band_cost;
    // Band b's quads are order[first[b] .. first[b + 1]).
    std::vector<size_t> first, fill_at;
    std::vector<uint32_t> order;
    // The workers' own rows: the target's shape, each band in its place.
    std::vector<uint32_t> own_rows;
  };
  void Work();
  // Whether the job is worth the workers; else it is drawn now.
  bool HandsOver(const SoftTarget& target, double pixels) const;
  // Start's work; with a `fill`, the bands fill their share first.
  void Begin(const SoftTarget& target, const PictureQuad* quads, size_t count, double pixels,
             std::optional<uint32_t> fill);
  // Opens the job to the workers and wakes `wake` of them.
  void Launch(const SoftTarget& target, const PictureQuad* quads, size_t count, std::optional<uint32_t> fill, int wake);
  // Cuts the job's target into bands and bins its quads by band.
  void Bin(Job& job);
  // Draws bands of the job until none is left to take; the calling thread
  // draws in place, a worker in its own rows. The bands it drew.
  int DrawBands(Job& job, bool worker);
  // The band's pixels within `t`: its rows (or columns) of the clip.
  static SoftTarget BandTarget(const Job& job, int band, const SoftTarget& t);
  // The band's quads drawn into `t`, after its fill; a worker stops where
  // the band is taken from it.
  static void DrawBand(const Job& job, int band, const SoftTarget& t, const std::atomic<uint8_t>* held);
  // Copies the band's pixels from one target to the other (same shape).
  static void CopyBand(const Job& job, int band, const SoftTarget& from, const SoftTarget& to);
  // Waits until no worker is inside the job last handed over (one the
  // system stalled in a band taken over from it).
  void WaitOutStalled();
  // A band counted as drawn; the last one wakes the calling thread.
  void BandDone(Job& job);
  // The calling thread draws a band it holds in place, and counts it done.
  void DrawInPlace(Job& job, int band);
  // The calling thread takes over the band a worker has drawn longest and
  // draws it in place; false where no band can be taken over.
  bool TakeOver(Job& job);
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable done_, left_;
  // The generation of the last job opened (its low bits), or of the stop:
  // the workers sleep on this word. A wake on it is one call to the
  // system, which never waits for the threads it wakes: a condition
  // variable's may, until the threads woken by its call before (which a
  // virtual machine can be slow to run) have taken their turn.
  std::atomic<uint32_t> call_{0};
  uint64_t generation_ = 0;
  bool open_ = false;  // workers may still join the current job
  bool stop_ = false;
  bool started_ = false;  // a job Start gave the workers, not yet finished
  Job jobs_[2];
  int slot_ = 0;              // the current job's
  int inside_[2] = {0, 0};    // workers inside each job
  double own_band_ms_ = 0.5;  // how long the calling thread's bands take, on average
  int taken_over_ = 0;
  std::function<void()> worker_band_hook_;
};

}  // namespace vrl
