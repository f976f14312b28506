#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <system_error>

#include "game/platform/picture_quads.h"

namespace vrl {

int PictureBands::DefaultThreads(unsigned cores) {
  if (cores <= 2) return 1;
  return static_cast<int>(std::min(cores - 1, 8u));
}

void PictureBands::CutEvenly(const std::vector<double>& cost, int bands, int least, std::vector<int>& ends) {
  ends.clear();
  const int lines = static_cast<int>(cost.size());
  if (lines == 0) return;
  least = std::max(least, 1);
  bands = std::clamp(bands, 1, std::max(1, lines / least));
  double total = 0;
  for (double c : cost) total += c;
  int line = 0;
  double done = 0;
  for (int b = 1; b < bands; ++b) {
    // The end of band b - 1: where the cost so far reaches b shares,
    // leaving room for the bands after it.
    const double share = total * b / bands;
    const int most = lines - (bands - b) * least;
    int end = line + least;
    for (int l = line; l < end; ++l) done += cost[static_cast<size_t>(l)];
    while (end < most && done + cost[static_cast<size_t>(end)] / 2 < share) done += cost[static_cast<size_t>(end++)];
    ends.push_back(end);
    line = end;
  }
  ends.push_back(lines);
}

PictureBands::PictureBands(int threads) {
  const int workers = std::clamp(threads, 1, 16) - 1;
  workers_.reserve(static_cast<size_t>(workers));
  // A thread the system will not start leaves its share to the others.
  for (int i = 0; i < workers; ++i) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;
    }
  }
}

PictureBands::~PictureBands() {
  Quiet();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    call_.fetch_add(1, std::memory_order_release);
  }
  call_.notify_all();
  for (std::thread& t : workers_) t.join();
}

namespace {

// What setting up a quad in a band costs, in pixels drawn.
constexpr double kQuadSetUp = 48;

}  // namespace

void PictureBands::Bin(Job& job) {
  const SoftTarget& target = job.target;
  const PictureQuad* quads = job.quads;
  const size_t count = job.count;
  const int rows = target.clip_y1 - target.clip_y0, cols = target.clip_x1 - target.clip_x0;
  // A strip far wider than high is cut into columns: rows would leave its
  // quads in many short bands each.
  job.columns = cols >= 4 * rows;
  const bool columns = job.columns;
  const int lines = columns ? cols : rows;
  const int origin = columns ? target.clip_x0 : target.clip_y0;
  // Each quad's lines, from its corners with a line to spare on either
  // side (the pixels a triangle takes are found by the centres it covers),
  // and the cost it adds to them: its width across them, and its setting
  // up to the first. A quad wholly outside the clip rectangle, or with a
  // corner that is not a number, draws nothing and goes in none.
  job.spans.resize(count);
  std::vector<double>& line_cost = job.line_cost;
  line_cost.assign(static_cast<size_t>(lines) + 1, 0.0);
  for (size_t i = 0; i < count; ++i) {
    const PictureClip& clip = quads[i].clip;
    const double top = std::max(target.clip_y0, clip.y0), bottom = std::min(target.clip_y1, clip.y1);
    const double left = std::max(target.clip_x0, clip.x0), right = std::min(target.clip_x1, clip.x1);
    const SoftCorner* c = quads[i].corner;
    const double y0 = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), y1 = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
    const double x0 = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), x1 = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
    Span& s = job.spans[i];
    s.first = 0;
    s.last = -1;
    if (!(top < bottom && left < right && y1 + 2 >= top && y0 - 2 < bottom && x1 + 2 >= left && x0 - 2 < right))
      continue;
    const double along0 = columns ? std::max(x0 - 2, left) : std::max(y0 - 2, top);
    const double along1 = columns ? std::min(x1 + 2, right - 1) : std::min(y1 + 2, bottom - 1);
    const double across = columns ? std::min(y1, bottom) - std::max(y0, top) : std::min(x1, right) - std::max(x0, left);
    s.first = static_cast<int>(along0 - origin);
    s.last = std::min(static_cast<int>(along1 - origin), lines - 1);
    const double width = std::max(across, 1.0);
    // As differences: a line's cost is the sum of the entries up to it.
    line_cost[static_cast<size_t>(s.first)] += width + kQuadSetUp;
    line_cost[static_cast<size_t>(s.first) + 1] -= kQuadSetUp;
    line_cost[static_cast<size_t>(s.last) + 1] -= width;
  }
  line_cost.pop_back();
  double sum = 0;
  for (double& c : line_cost) c = sum += c;
  if (job.fill) {
    // A filled pixel costs a small share of a drawn one.
    constexpr double kFillShare = 0.125;
    const double across = columns ? rows : cols;
    for (double& c : line_cost) c += across * kFillShare;
  }
  // Three bands a thread: enough for the threads to finish together; a
  // quad met by more bands is set up in each of them.
  CutEvenly(line_cost, std::min(3 * Threads(), kMostBands), columns ? 8 : 2, job.ends);
  const int bands = static_cast<int>(job.ends.size());
  job.bands = bands;
  job.band_of.resize(static_cast<size_t>(lines));
  job.band_cost.assign(static_cast<size_t>(bands), 0.0);
  for (int b = 0, l = 0; b < bands; ++b) {
    for (; l < job.ends[static_cast<size_t>(b)]; ++l) {
      job.band_of[static_cast<size_t>(l)] = b;
      job.band_cost[static_cast<size_t>(b)] += line_cost[static_cast<size_t>(l)];
    }
  }
  // The costliest bands first: the last ones taken are short, so the
  // threads finish together.
  job.taken.resize(static_cast<size_t>(bands));
  for (int b = 0; b < bands; ++b) job.taken[static_cast<size_t>(b)] = b;
  std::sort(job.taken.begin(), job.taken.end(), [&job](int a, int b) {
    const double ca = job.band_cost[static_cast<size_t>(a)], cb = job.band_cost[static_cast<size_t>(b)];
    return ca != cb ? ca > cb : a < b;
  });
  job.first.assign(static_cast<size_t>(bands) + 1, 0);
  for (size_t i = 0; i < count; ++i) {
    Span& s = job.spans[i];
    if (s.last < s.first) continue;
    s.first = job.band_of[static_cast<size_t>(s.first)];
    s.last = job.band_of[static_cast<size_t>(s.last)];
    for (int b = s.first; b <= s.last; ++b) ++job.first[static_cast<size_t>(b) + 1];
  }
  for (int b = 0; b < bands; ++b) job.first[static_cast<size_t>(b) + 1] += job.first[static_cast<size_t>(b)];
  job.order.resize(job.first[static_cast<size_t>(bands)]);
  // The quads of each band in drawing order.
  job.fill_at.assign(job.first.begin(), job.first.end() - 1);
  for (size_t i = 0; i < count; ++i)
    for (int b = job.spans[i].first; b <= job.spans[i].last; ++b)
      job.order[job.fill_at[static_cast<size_t>(b)]++] = static_cast<uint32_t>(i);
}

SoftTarget PictureBands::BandTarget(const Job& job, int band, const SoftTarget& t) {
  SoftTarget share = t;
  const int origin = job.columns ? t.clip_x0 : t.clip_y0;
  const int from = origin + (band == 0 ? 0 : job.ends[static_cast<size_t>(band) - 1]);
  const int to = origin + job.ends[static_cast<size_t>(band)];
  if (job.columns) {
    share.clip_x0 = from;
    share.clip_x1 = to;
  } else {
    share.clip_y0 = from;
    share.clip_y1 = to;
  }
  return share;
}

void PictureBands::DrawBand(const Job& job, int band, const SoftTarget& t, const std::atomic<uint8_t>* held) {
  const SoftTarget share = BandTarget(job, band, t);
  // A band of columns draws each quad with the whole clip's rows and its
  // columns cut: each span starts where the whole picture's would.
  SoftTarget drawn = t;
  int cut_x0 = t.clip_x0, cut_x1 = t.clip_x1;
  if (job.columns) {
    cut_x0 = share.clip_x0;
    cut_x1 = share.clip_x1;
  } else {
    drawn = share;
  }
  if (job.fill) FillClip(share, *job.fill);
  // A band's quads lie scattered over the frame's: each is asked for a
  // few quads ahead of its drawing, where its set-up would wait for it.
  constexpr size_t kAhead = 4;
  const size_t begin = job.first[static_cast<size_t>(band)], end = job.first[static_cast<size_t>(band) + 1];
  for (size_t q = begin; q < end; ++q) {
    // A worker stops as soon as the band is taken from it.
    if (held != nullptr && held->load(std::memory_order_relaxed) != kInOwnRows) return;
    if (q + kAhead < end) {
      const char* next = reinterpret_cast<const char*>(&job.quads[job.order[q + kAhead]]);
      for (size_t line = 0; line < sizeof(PictureQuad); line += 64) __builtin_prefetch(next + line);
    }
    DrawPictureQuadCut(drawn, job.quads[job.order[q]], cut_x0, cut_x1);
  }
}

void PictureBands::CopyBand(const Job& job, int band, const SoftTarget& from, const SoftTarget& to) {
  const SoftTarget share = BandTarget(job, band, from);
  const int x0 = std::max(share.clip_x0, 0), x1 = std::min(share.clip_x1, share.width);
  const int y0 = std::max(share.clip_y0, 0), y1 = std::min(share.clip_y1, share.height);
  if (x1 <= x0) return;
  for (int y = y0; y < y1; ++y) {
    const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(y) * from.pitch + x0;
    std::copy_n(from.pixels + at, x1 - x0, to.pixels + at);
  }
}

void PictureBands::BandDone(Job& job) {
  if (job.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.bands) {
    std::lock_guard<std::mutex> lock(mutex_);
    done_.notify_all();
  }
}

void PictureBands::DrawInPlace(Job& job, int band) {
  DrawBand(job, band, job.target, nullptr);
  job.state[static_cast<size_t>(band)].store(kDone, std::memory_order_release);
  BandDone(job);
}

int PictureBands::DrawBands(Job& job, bool worker) {
  SoftTarget own = job.target;
  own.pixels = job.own_rows.data();
  int drawn = 0;
  for (;;) {
    const int k = job.next_band.fetch_add(1, std::memory_order_relaxed);
    if (k >= job.bands) return drawn;
    const int band = job.taken[static_cast<size_t>(k)];
    std::atomic<uint8_t>& state = job.state[static_cast<size_t>(band)];
    uint8_t open = kOpen;
    if (!state.compare_exchange_strong(open, worker ? kCopyingIn : kInPlace, std::memory_order_acq_rel)) continue;
    ++drawn;
    if (!worker) {
      DrawInPlace(job, band);
      continue;
    }
    // The band is copied into the worker's own rows (or filled there),
    // drawn there, and copied into the target only if it is still the
    // worker's: the target is never written by a worker that lost it.
    if (!job.fill) CopyBand(job, band, job.target, own);
    state.store(kInOwnRows, std::memory_order_release);
    if (worker_band_hook_) worker_band_hook_();
    DrawBand(job, band, own, &state);
    uint8_t held = kInOwnRows;
    if (!state.compare_exchange_strong(held, kCopyingOut, std::memory_order_acq_rel)) continue;
    CopyBand(job, band, own, job.target);
    state.store(kDone, std::memory_order_release);
    BandDone(job);
  }
}

bool PictureBands::TakeOver(Job& job) {
  // The band taken longest ago is the one most overdue.
  for (int k = 0; k < job.bands; ++k) {
    const int band = job.taken[static_cast<size_t>(k)];
    std::atomic<uint8_t>& state = job.state[static_cast<size_t>(band)];
    // A band a worker took but has not begun (or has in its own rows
    // alone) has nothing of it in the target: it is drawn anew, in place.
    uint8_t open = kOpen, held = kInOwnRows;
    if (!state.compare_exchange_strong(open, kInPlace, std::memory_order_acq_rel) &&
        !state.compare_exchange_strong(held, kInPlace, std::memory_order_acq_rel))
      continue;
    DrawInPlace(job, band);
    ++taken_over_;
    return true;
  }
  return false;
}

void PictureBands::Work() {
  uint64_t seen = 0;
  for (;;) {
    int slot;
    for (uint32_t c = call_.load(std::memory_order_acquire); c == static_cast<uint32_t>(seen);
         c = call_.load(std::memory_order_acquire))
      call_.wait(c, std::memory_order_acquire);
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (stop_) return;
      if (generation_ == seen) continue;
      seen = generation_;
      // A worker that wakes after the calling thread closed the job has
      // nothing left to do.
      if (!open_) continue;
      slot = slot_;
      ++inside_[slot];
    }
    DrawBands(jobs_[slot], true);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (--inside_[slot] == 0) left_.notify_all();
    }
  }
}

bool PictureBands::HandsOver(const SoftTarget& target, double pixels) const {
  constexpr double kWorthHandingOver = 4096;
  return !workers_.empty() && pixels >= kWorthHandingOver && target.clip_y1 > target.clip_y0 &&
         target.clip_x1 > target.clip_x0;
}

void PictureBands::Launch(const SoftTarget& target, const PictureQuad* quads, size_t count,
                          std::optional<uint32_t> fill, int wake) {
  const int slot = 1 - slot_;
  Job& job = jobs_[slot];
  {
    // The job before last shared these tables; its workers left it when
    // the last job finished.
    std::unique_lock<std::mutex> lock(mutex_);
    left_.wait(lock, [&] { return inside_[slot] == 0; });
  }
  job.target = target;
  job.quads = quads;
  job.count = count;
  job.fill = fill;
  Bin(job);
  const size_t own = static_cast<size_t>(target.clip_y1) * static_cast<size_t>(target.pitch);
  if (job.own_rows.size() < own) job.own_rows.resize(own);
  for (int b = 0; b < job.bands; ++b) job.state[static_cast<size_t>(b)].store(kOpen, std::memory_order_relaxed);
  job.next_band.store(0, std::memory_order_relaxed);
  job.done.store(0, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    slot_ = slot;
    open_ = true;
    ++generation_;
    call_.store(static_cast<uint32_t>(generation_), std::memory_order_release);
  }
  // Each wake costs the calling thread a call to the system: a small job
  // wakes a few workers, and the others sleep on.
  if (wake >= static_cast<int>(workers_.size())) {
    call_.notify_all();
  } else {
    for (int i = 0; i < wake; ++i) call_.notify_one();
  }
}

namespace {

// A pause in a loop that watches memory another thread writes.
inline void Relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

}  // namespace

void PictureBands::Finish() {
  if (!started_) return;
  started_ = false;
  Job& job = jobs_[slot_];
  using Clock = std::chrono::steady_clock;
  const Clock::time_point began = Clock::now();
  // How long the calling thread's bands take, for how long a worker's may:
  // an average over the jobs that a band the system stalled here moves
  // only a little.
  const int own = DrawBands(job, false);
  if (own > 0) {
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - began).count() / own;
    own_band_ms_ = std::clamp(0.8 * own_band_ms_ + 0.2 * std::min(ms, 2 * own_band_ms_), 0.05, 5.0);
  }
  const auto patience = std::chrono::duration<double, std::milli>(std::max(1.0, 3 * own_band_ms_));
  const auto all_done = [&] { return job.done.load(std::memory_order_acquire) >= job.bands; };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = false;
  }
  // The last bands are done within the patience as a rule: this thread
  // watches for them instead of sleeping, as a virtual machine can be slow
  // to run a thread woken from sleep, and now and then gives its processor
  // to a thread waiting for one (a worker it waits for, on a busy
  // machine). Past the patience it sleeps between the bands it takes over.
  const Clock::time_point deadline = std::chrono::time_point_cast<Clock::duration>(Clock::now() + patience);
  for (unsigned turn = 1; !all_done() && Clock::now() < deadline; ++turn) {
    if (turn % 64 == 0) std::this_thread::yield();
    else Relax();
  }
  std::unique_lock<std::mutex> lock(mutex_);
  while (!all_done()) {
    // A worker keeps a band far longer than the calling thread took for
    // its own: the system has stalled it. The band is drawn here.
    lock.unlock();
    TakeOver(job);
    lock.lock();
    if (done_.wait_for(lock, patience, all_done)) break;
  }
  // Workers still inside the job before (stalled ones whose bands were
  // taken over) have left by now: its quads are no longer read.
  left_.wait(lock, [&] { return inside_[1 - slot_] == 0; });
}

void PictureBands::WaitOutStalled() {
  std::unique_lock<std::mutex> lock(mutex_);
  left_.wait(lock, [&] { return inside_[slot_] == 0; });
}

void PictureBands::Quiet() {
  Finish();
  std::unique_lock<std::mutex> lock(mutex_);
  left_.wait(lock, [&] { return inside_[0] == 0 && inside_[1] == 0; });
}

void PictureBands::Reserve(size_t pixels) {
  Quiet();
  for (Job& job : jobs_)
    if (job.own_rows.size() < pixels) job.own_rows.resize(pixels);
}

void PictureBands::Begin(const SoftTarget& target, const PictureQuad* quads, size_t count, double pixels,
                         std::optional<uint32_t> fill) {
  Finish();
  // A fill of the whole clip rectangle is worth handing over by itself.
  const double area = fill ? static_cast<double>(std::max(target.clip_x1 - target.clip_x0, 0)) *
                                 static_cast<double>(std::max(target.clip_y1 - target.clip_y0, 0))
                           : 0;
  if (count == 0 && !fill) return WaitOutStalled();
  if (!HandsOver(target, pixels + area)) {
    if (fill) FillClip(target, *fill);
    for (size_t i = 0; i < count; ++i) DrawPictureQuad(target, quads[i]);
    // Drawn here, this job is finished: the last one handed over may no
    // longer be read either.
    return WaitOutStalled();
  }
  // A worker for every so many pixels; a frame's picture wakes them all.
  constexpr double kPixelsAWorker = 65536;
  Launch(target, quads, count, fill, static_cast<int>(std::min((pixels + area) / kPixelsAWorker + 1, 64.0)));
  started_ = true;
}

void PictureBands::Start(const SoftTarget& target, const PictureQuad* quads, size_t count, double pixels) {
  Begin(target, quads, count, pixels, std::nullopt);
}

void PictureBands::Draw(const SoftTarget& target, const PictureQuad* quads, size_t count, double pixels,
                        std::optional<uint32_t> fill) {
  Begin(target, quads, count, pixels, fill);
  Finish();
}

}  // namespace vrl
