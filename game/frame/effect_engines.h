// The two sprite effect engines and their helpers.
//
// TPartEngine keeps the timed sprites that are pure decoration (rising
// puffs, smoke, plasma rings, bullet and burn marks, rail marks): it moves,
// turns, grows and fades them by the millisecond clock and draws them in two
// layers, below (0) and above (1) the players. TElementEngine keeps the
// short blood drips that flying blood particles leave and lets them run down
// bricks until they fade. Neither sends or records anything: every machine
// makes its own effects from the events it sees.
//
// Both keep their records in stores sized once when the engine is made, so
// nothing is allocated per effect. The drip pool holds the rules' 1500
// elements; further drips are not added. The sprites have no limit in
// play; see kMarkCap and kMovingSpriteCap for the two ceilings kept.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include "game/assets/texture_table.h"

namespace vrl {

struct PowerImage;
class TPowerGraph;

// Behaviour bits of a sprite.
enum : uint16_t {
  kSpriteFade = 0x01,
  kSpriteMove = 0x02,
  kSpriteGrow = 0x08,
  kSpriteBrightFade = 0x10,
  kSpriteSpin = 0x20,
  kSpriteSpinBack = 0x40,
};

struct TPartSprite {
  int image = 0;         // texture slot
  uint8_t layer = 0;     // 0 below the players, 1 above
  uint8_t done = 0;      // 0 running (a finished sprite leaves the engine with its record)
  uint8_t angle = 0;     // byte angle (256 a turn)
  uint8_t spin = 0;      // milliseconds per angle step of the spin flags
  uint32_t colour = 0;   // $AABBGGRR tint
  float scale = 256;     // 1/256 of the pattern
  float x = 0, y = 0;    // world position of the centre
  float vx = 0, vy = 0;  // pixels per game frame (kSpriteMove)
  uint32_t effect = 0;
  uint16_t radius = 0;  // margin of the on-screen test
  uint8_t pattern = 0;
  uint32_t start = 0;  // FrameTime at the start
  uint32_t ends = 0;   // FrameTime at the end; the lifetime while asleep
  uint16_t flags = 0;
  uint8_t alpha = 0;   // base opacity
  float growth = 0;    // added to scale per game frame (kSpriteGrow)
  uint32_t delay = 0;  // FrameTime at which a sleeping sprite wakes; 0 awake
};

// The sprite stores are sized once, for ceilings no match comes near.
//
// Wall, bullet and burn marks (the steady sprites of layer 0) each stay
// their whole life: a busy match of eight players leaves some tens of
// thousands of them alive at the longest r_markstime (45 s), and none may
// vanish before its time. kMarkCap is the ceiling of a store that is
// reserved whole but costs memory only for the marks it has held (the
// system gives a page of it the first time a record there is written): a
// mark's record, ring positions and small records take 130 to 180 bytes,
// so 20,000 marks hold under 4 MB, and the ceiling, about 65 MB, is there
// only against a peer that floods the program with shots. Reaching it
// (more than 11,000 marks a second for 45 s), the oldest mark makes room.
//
// Everything else (smoke, puffs, plasma rings, moving sprites) lives at
// most a few hundred milliseconds, so the count alive follows the rate
// they are made at; kMovingSpriteCap of them is far beyond a busy match
// (some 5,000) and keeps a flood of smoke from taking the marks' memory.
// When it is reached, the oldest of them makes room.
constexpr int kPartSpriteCap = 1 << 19;  // a power of 2: the queue of free records wraps by a mask
static_assert((kPartSpriteCap & (kPartSpriteCap - 1)) == 0);
constexpr int kMovingSpriteCap = 1 << 14;
constexpr int kMarkCap = kPartSpriteCap - kMovingSpriteCap;

class TPartEngine {
 public:
  // Never inline: the spawners that reach the engine through PartEngine()
  // carry none of the making of it.
  __attribute__((noinline)) TPartEngine();

  void Clear();
  // Sprites in the list, sleeping ones included.
  int Count() const { return live_; }
  void Update();
  void Draw(int layer);

  // The general spawner. angle, scale, radius, life (ms) and growth are
  // reals; delay 0 starts the sprite now, a positive delay is the FrameTime
  // at which it wakes.
  void Add(int image, uint16_t flags, double x, double y, double vx, double vy, double angle, double scale,
           double radius, double life, double growth, uint8_t alpha, uint8_t pattern, uint32_t colour, uint8_t layer,
           uint32_t effect, uint32_t delay);

  void AddPuffs(double x, double y);
  void AddSmokePuff(double x, double y);
  void AddRisingSmoke(double x, double y);
  void AddSprite(int image, uint32_t life, double x, double y, uint8_t alpha, uint8_t layer, uint32_t colour);
  void AddRings(double x, double y);
  // colour: a 24-bit colour, red in the low byte (an alpha byte is ignored).
  void AddWallMark(uint32_t colour, double x, double y);

  // The i-th running sprite (0 the oldest); tests and the benchmark.
  TPartSprite At(int i) const;
  // The full records' storage, fixed for the engine's life.
  int Capacity() const { return kPartSpriteCap; }
  const TPartSprite* Storage() const { return Pool(); }
  // The alpha a sprite is drawn at now (0: not drawn), by its fade flags.
  static int DrawnAlpha(const TPartSprite& s, uint32_t now);
  // The colour word a sprite is drawn with at alpha e: the tint plus e in
  // the alpha byte, modulo 2^32 (a tint with alpha byte 255 comes out at
  // e - 1).
  static uint32_t TintWord(uint32_t colour, int e) { return colour + (static_cast<uint32_t>(e) << 24); }

 private:
  // The sprites live in four rings, two per draw pass: layer 0 (wall and
  // burn marks, below the players) and layer 1 (smoke, puffs and rings,
  // above them), and in each the steady sprites apart from the busy ones
  // that move, spin or sleep first. A sprite of layer n goes to rings
  // 2 * (n & 1) and 2 * (n & 1) + 1. Each ring keeps its sprites oldest
  // first; a pass walks its two rings from their backs, newest first by
  // the order the sprites came in. In a busy match nearly every sprite is
  // steady: the marks never change and the smoke only grows, and each
  // kind, living one lifetime, ends in the order it came. A steady
  // sprite's growth is added when its scale is needed (CatchUp), so an
  // update looks only at the front of a steady ring for sprites that ended.
  //
  // A ring has room for a quarter more positions than the ceiling of its
  // sprites: a sprite that finishes amid the ring leaves a gap, and closing
  // the gaps is worth its cost only when they are many. The update keeps
  // the gaps below an eighth of a ring's positions, so a ring never fills
  // up while sprites are dropped for room.
  //
  // Ring 0 holds the marks, the other rings what moves, each with room
  // reserved for its ceiling. A ring's positions are taken in turn round
  // it, so ring 0 starts small and grows within its room (by doubling,
  // moving the positions before the wrap once) when it fills up with few
  // gaps to close: the positions it goes round stay within about twice
  // the most marks that ran at once, and so does the memory they take.
  static constexpr int kMarkRing = kMarkCap + kMarkCap / 4;
  static constexpr int kMovingRing = kMovingSpriteCap + kMovingSpriteCap / 4;
  static constexpr int kRings = 4;
  // What the passes over every sprite read, kept beside the full records
  // in small records of their own, one for the draw passes and one for the
  // update: most sprites are wall marks, tested for the screen without
  // touching the rest of their record, and the smoke grows every frame. A
  // sprite's scale lives in Hot only (At fills it in); the other fields are
  // written to every record that has them together, so they always agree.
  enum : uint8_t {
    kHotDone = 0x01,
    kHotBusy = 0x02,    // moves, spins or was added asleep: updated every frame
    kHotGrows = 0x04,   // kSpriteGrow
    kHotTurns = 0x08,   // kSpriteMove, kSpriteSpin or kSpriteSpinBack: the full record changes
    kHotAsleep = 0x10,  // delay not yet over (Views only)
  };
  // The on-screen test of a sprite (its centre plus the view offset within
  // the surface widened by its radius) holds for a range of whole view
  // offsets on each axis, worked out once for its place and the surface
  // size: a pass compares the view offsets with the ranges. The ranges are
  // held within kViewLimit; a view offset beyond it (never met on a map)
  // is tested on the full record instead.
  static constexpr int32_t kViewLimit = 32767;
  // What the draw passes read of every sprite, one array per field so the
  // count of the sprites drawn tests many at once: the view offsets that
  // show it, the tick its faded alpha reaches 0 (ShownUntil), and its key:
  // its layer while it runs, kGone once it finished.
  static constexpr uint16_t kGone = 0x100;
  static constexpr size_t kPositions = size_t{kMarkRing} + size_t{kRings - 1} * kMovingRing;
  // No store below is filled in when the engine is made (their memory is
  // then only taken as sprites reach it): a position is written when a
  // sprite takes it, and nothing reads a position outside a ring.
  struct Views {
    std::array<int16_t, kPositions> left, right, top, bottom;
    std::array<uint32_t, kPositions> shown;
    std::array<uint16_t, kPositions> key;
    std::array<uint8_t, kPositions> bits;  // kHotAsleep
    void Move(size_t to, size_t from) {
      left[to] = left[from];
      right[to] = right[from];
      top[to] = top[from];
      bottom[to] = bottom[from];
      shown[to] = shown[from];
      key[to] = key[from];
      bits[to] = bits[from];
    }
  };
  struct Hot {
    float scale, growth;
    uint32_t grown;  // the update count the scale is current for (steady sprites)
    uint32_t ends, delay;
    uint8_t bits;  // every flag but kHotAsleep
    bool Done() const { return (bits & kHotDone) != 0; }
  };
  struct Ring {
    int base = 0;  // first position of the ring in the engine's storage
    int size = 0;  // its positions
    bool busy = false;
    int head = 0, count = 0, live = 0;
    // Whether every running sprite of a steady ring ends no earlier than
    // the one before it: then an update only has to look at the front.
    bool ends_in_order = true;
    uint32_t last_ends = 0;  // of the newest sprite
    // Likewise for the ticks from which the running sprites of a steady
    // ring are no longer shown (ShownUntil), which also lie less than
    // kShownSpan after the first one's: then those still shown at a tick
    // are a tail of the ring, and the count of a pass reads no ticks.
    bool shown_in_order = true;
    uint32_t first_shown = 0, last_shown = 0;
  };
  static constexpr uint32_t kShownSpan = 1u << 30;
  size_t Index(const Ring& r, int i) const {
    const int p = r.head + i;
    return static_cast<size_t>(r.base + (p < r.size ? p : p - r.size));
  }
  // Add's body, kept inline where it is used: the spawners' constants then
  // fold into it (a busy match adds smoke by the hundred per frame).
  template <typename Angle>
  inline void Put(int image, uint16_t flags, double x, double y, double vx, double vy, Angle angle, double scale,
                  double radius, double life, double growth, uint8_t alpha, uint8_t pattern, uint32_t colour,
                  uint8_t layer, uint32_t effect, uint32_t delay);
  // Both small records of a sprite from its full one, just made (so
  // running).
  void SetHot(size_t k, const TPartSprite& s);
  // A steady sprite's scale with the growth of every update since it was
  // last brought up to date.
  float GrownScale(const Hot& h) const;
  void CatchUp(Hot& h);
  // Of the rings of what moves (all but ring 0), the one whose front
  // sprite came first; -1 when none runs.
  int OldestMovingFront() const;
  // The front sprite of a ring makes room for a new one: it leaves, and
  // the gaps it uncovers with it.
  void DropFront(Ring& r);
  // A full ring without gaps to close takes more of its room, when it has
  // more.
  void Grow(Ring& r, int room);
  // The ranges of view offsets that show the sprite on the surface size the
  // ranges are kept for.
  void SetViewRanges(size_t k, const TPartSprite& s);
  // Of the n positions from `from` in storage, those of layer `key` that
  // are running, not faded out and shown at view offsets (ox, oy) within
  // kViewLimit, asleep or not; not faded out is taken as known unless
  // timed.
  uint64_t CountShown(size_t from, size_t n, uint16_t key, int32_t ox, int32_t oy, uint32_t now, bool timed) const;
  // The positions of a ring's sprites of layer `key` not yet faded out
  // whose view ranges meet the view offsets (left <= x_in, x_out <= right,
  // top <= y_in, y_out <= bottom), newest first, written to out (room for
  // the ring's count); returns their count. Sleeping sprites are among them.
  int ShownNewestFirst(const Ring& r, uint16_t key, int16_t x_in, int16_t x_out, int16_t y_in, int16_t y_out,
                       uint32_t now, uint32_t* out) const;
  // The ring position from which every running sprite is still shown at
  // now (the ring's count when none is), found by looking at the front;
  // -1 when it is not known so.
  int StillShownFrom(const Ring& r, uint32_t now) const;
  // The tick from which a running sprite's faded alpha is 0, so it is no
  // longer drawn (its start, when it never is): the draw pass skips it
  // without working out the fade.
  static uint32_t ShownUntil(const TPartSprite& s);
  // A running sprite finishes: it stays as a gap until it leaves the ring.
  void Finish(Ring& r, size_t k);
  // Its record goes back to the free queue and it no longer counts as
  // running; Finish, without the marks of a gap, for a sprite that leaves
  // the ring at once (nothing reads a position outside a ring).
  void Release(Ring& r, size_t k);
  // A sprite's small records and record move to another position.
  void MovePosition(size_t to, size_t from);
  // Closes the gaps that finished sprites left, keeping the order.
  void Compact(Ring& r);
  // The front position leaves the ring, and the gaps behind it.
  void PopFront(Ring& r);
  // Finished sprites at either end leave; the gaps further in are closed
  // once they are many.
  void Tidy(Ring& r);
  void UpdateRing(Ring& r, uint32_t now);
  // The full records sit in a pool of their own, one per running sprite,
  // taken from a queue of free ones: a ring position names its record, so
  // the rings are made of the small records only, and closing a gap moves
  // no full record. Sprites mostly end in the order they came, so the
  // queue hands the records out nearly in storage order.
  //
  // Every store is part of the engine itself, sized once: the one engine
  // of the program then finds each of them at a fixed place, with no base
  // address to load first.
  //
  // The records are taken from the free queue, or while it is empty from
  // those never used yet (fresh_ on): a busy match then keeps reusing the
  // memory of a few thousand records. The pool holds raw bytes, which the
  // records are written into field by field as they are taken (a record
  // of the type is made implicitly), so making the engine writes none of
  // it.
  TPartSprite* Pool() { return std::launder(reinterpret_cast<TPartSprite*>(pool_bytes_.data())); }
  const TPartSprite* Pool() const { return std::launder(reinterpret_cast<const TPartSprite*>(pool_bytes_.data())); }
  TPartSprite& Rec(size_t k) { return Pool()[slot_[k]]; }
  const TPartSprite& Rec(size_t k) const { return Pool()[slot_[k]]; }
  // A pass that reads the records of a ring's sprites in turn asks for the
  // record kAhead places on while it works on one: the ring names them in
  // no order the processor foresees, and a record is about a cache line
  // (it may straddle two), so both ends of it are asked for.
  static constexpr int kAhead = 8;
  void FetchRecord(size_t k) const {
    const auto* r = reinterpret_cast<const char*>(&Rec(k));
    __builtin_prefetch(r);
    __builtin_prefetch(r + sizeof(TPartSprite) - 1);
  }
  // The same for a sprite about to be stamped, with its Hot record (whose
  // scale the stamp brings up to date): a list of the marks a band shows
  // names positions far apart.
  void FetchStamped(size_t k) const {
    FetchRecord(k);
    __builtin_prefetch(&hot_[k], 1);
  }
  static_assert(std::is_trivially_copyable_v<TPartSprite> && std::is_trivially_destructible_v<TPartSprite>);
  alignas(TPartSprite) std::array<std::byte, sizeof(TPartSprite) * size_t{kPartSpriteCap}> pool_bytes_;
  std::array<uint32_t, kPartSpriteCap> free_;
  int free_head_ = 0, free_count_ = 0;
  int fresh_ = 0;                            // records from here on were never taken since the last Clear
  std::array<uint32_t, kPositions> slot_;    // ring positions, ring 0 first, then rings 1 to 3
  std::array<Hot, kPositions> hot_;          // the same positions
  Views views_;                              // the same positions
  std::array<uint32_t, kPositions> number_;  // the same positions: the count of sprites added before each
  Ring rings_[kRings];
  uint32_t next_number_ = 0;
  uint32_t updates_ = 0;                      // updates since the engine was made
  int range_width_ = -1, range_height_ = -1;  // the surface size of the view ranges
  // Both sizes below kSmall: with places and radii below it too, every sum
  // of SetViewRanges lies within 16 bits.
  static constexpr int32_t kSmall = 1 << 13;
  bool small_surface_ = false;
  int live_ = 0;  // running sprites of every ring

  // Where the game's own rasteriser draws a window (LayersDecals), the
  // steady sprites of the lower pass (wall, bullet and burn marks: decals
  // that never move) are not drawn one by one every frame but kept stamped
  // in a layer anchored to the world, which each frame lays over the
  // picture: a busy match leaves thousands of them on screen, and their
  // cost then no longer grows with their number.
  //
  // The layer is cut into bands of kBandRows world rows, held in a ring of
  // slots by their row (so a vertical move only brings new bands), each as
  // wide as the view plus kMarginX on either side. A band is stamped with
  // every mark that shows in it at its alpha of that frame; one band a
  // frame is stamped anew, the one stamped longest ago, so the fade is
  // never more than a band count of frames behind (a fraction of one of
  // its steps). Marks added since a band was stamped lie under those in it
  // (the oldest lies on top) and are drawn before it, one by one; a band
  // that does not cover the view (it was never stamped, it holds other
  // rows or the view left its margin) is drawn one by one in full while it
  // waits for its turn, which comes first. The bands are stamped anew from
  // the running sprites whenever their memory is made, the sprites are
  // cleared or the surface size changes. The layer's picture is the one
  // drawn mark by mark up to rounding, and up to a pixel for a mark
  // centred exactly on half a pixel (its place rounds by the parity of the
  // view offset, and a band keeps the place of the frame it was stamped in).
  static constexpr int kBandRows = 32;
  static constexpr int kMarginX = 128;
  // Bands stamped a frame at most while some are out of date.
  static constexpr int kStampsWhenStale = 3;
  struct MarkBand {
    int32_t row = 0;       // the world band it holds (world rows row * kBandRows on)
    int32_t x0 = 0;        // the world column of its first pixel
    uint32_t number = 0;   // sprites added before its stamping (the count of the ring's numbers)
    uint32_t stamped = 0;  // the frame it was stamped in
    bool valid = false;
  };
  // Sprites in a row mostly share their picture: it is looked up again only
  // when it changes (nothing uploads pictures during a pass).
  struct PictureCursor {
    int slot = -1;
    const PowerImage* image = nullptr;
    const PowerImage& Of(int s);
  };
  // Draws sprite record k at alpha e, moved by (ox, oy), its growth caught up.
  void DrawSprite(TPowerGraph& g, size_t k, int e, int32_t ox, int32_t oy, PictureCursor& pictures);
  // Whether the lower pass can use the layer this frame; false when a mark
  // was refused by the layer (the pass then draws one by one until the
  // sprites are cleared).
  bool DrawLayered(int32_t ox, int32_t oy, uint32_t now);
  void StampBand(size_t slot, int32_t row, int32_t x0, uint32_t now);
  // Draws the marks of the steady lower ring newest first, from the newest
  // back to those numbered `from` (all of them with the ring's first
  // number), within the clip rectangle set.
  void DrawMarksDirect(uint32_t from, bool all, int32_t ox, int32_t oy, uint32_t now);
  std::vector<uint32_t> layer_;  // the bands' pixels, slot after slot
  // The positions of the marks a band's stamping reads the records of.
  std::array<uint32_t, kMarkRing> band_marks_;
  std::vector<MarkBand> bands_;
  // The positions a draw pass may draw, of its steady and its busy ring.
  std::array<uint32_t, kMarkRing> drawn_steady_;
  std::array<uint32_t, kMovingRing> drawn_busy_;
  int layer_width_ = 0, layer_height_ = 0;  // the surface size the layer is made for
  uint32_t layer_frames_ = 0;
  bool layer_refused_ = false;
};

struct TMapCell;

struct TTrailElement {
  uint8_t dead = 0;
  float bottomx = 0, bottomy = 0;  // the fast lower end
  float topx = 0, topy = 0;        // the slow upper end
  int32_t alpha = 255;
  uint16_t life = 0;    // drawn frames left
  int16_t column = -1;  // the map column of the lower end (-1: none), which never moves sideways
  float speed = 0;      // pixels per frame of the lower end
  uint32_t mirror = 0;  // 0x200, 0x400 or 0x600
  // The grid cell of the lower end as last looked up (outside the map, a
  // cell of the engine's own that is never solid; null before the first
  // look-up), good while bottomy stays below row_ends: a drip only runs
  // down, and its cell changes only at the top of the next row.
  float row_ends = -std::numeric_limits<float>::infinity();
  const TMapCell* cell = nullptr;
};

constexpr int kElementCap = 1500;

class TElementEngine {
 public:
  TElementEngine();

  void Clear();
  int Count() const { return count_; }
  void Add(double x, double y);
  // Draws (while r_massacre is on) and then ages every element.
  void Draw();

  // The i-th running drip (0 the oldest); tests.
  const TTrailElement& At(int i) const;
  uint8_t SkipCounter() const { return skip_; }
  void ResetSkipCounter() { skip_ = 0; }
  int Capacity() const { return static_cast<int>(pool_.size()); }
  const TTrailElement* Storage() const { return pool_.data(); }

 private:
  void Age();
  // Drips that ended are left in place, flagged dead: those at the front
  // (the oldest, which end first) are passed over by moving the start, and
  // the list is closed up only when it reaches the end of its storage,
  // twice the cap, or when the gaps amid it are an eighth of it. Moving
  // every drip down the list each frame cost more than ageing it.
  void Compact();
  std::vector<TTrailElement> pool_;  // list order, positions head_ .. end_ - 1, running or dead
  // The map size the drips' cells were looked up for.
  uint32_t cell_columns_ = 0, cell_rows_ = 0;
  int head_ = 0, end_ = 0;
  int count_ = 0;  // running drips
  uint8_t skip_ = 0;
};

// The engine instances of the program (made on first use, before play).
TPartEngine& PartEngine();
TElementEngine& ElementEngine();
// PartEngine().AddSmokePuff(x, y) in one call, the engine's lookup and the
// spawner inline: the world asks for smoke by the hundred per frame.
void AddSmokePuffToPartEngine(double x, double y);

// The effects the world asks for, in the world's units: a wall mark, a
// sprite (alpha kept within 0..255), rising smoke, the rings of a blast,
// the puffs of a spawn.
void FxWallMark(uint32_t colour, double x, double y);
void FxSprite(int image, uint32_t life_ms, double x, double y, int alpha, int layer, uint32_t colour);
void FxRisingSmoke(double x, double y);
void FxRings(double x, double y);
void SpawnPuffs(double x, double y);

// Whether a world point lies on the render surface or within `radius`
// pixels of it (edges included).
bool IsOnScreen(double x, double y, double radius);

// One "spark" object of the birthday greeting at a screen point; nothing
// when the object pool is full.
void SpawnSpark(uint16_t x, uint16_t y);

// Whether the map cell (column, row) is a solid brick; a cell outside the
// map counts as not solid (effects never read outside the grid).
bool EffectCellSolid(int32_t column, int32_t row);

// The effect layer behind everything, from the world drawing: the drips,
// then the lower sprite layer.
void EffectLayer0();

// Drops every trail and sprite effect (a match reset, the end of a game).
void ClearEffects();

// Tests: both engines and the particle engine emptied, skip counter 0.
void ResetEffectEngines();

}  // namespace vrl
