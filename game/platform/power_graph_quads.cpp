// The window back end's quads: held, batched and handed on, drawn into
// the window's own picture, stamped on layers; and its shapes.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <thread>

#include "game/platform/edge_quads.h"
#include "game/platform/picture_quads.h"
#include "game/platform/power_graph.h"
#include "game/platform/power_graph_held.h"
#include "game/platform/quad_batch.h"
#include "game/platform/soft_quads.h"

namespace vrl {

namespace {

// SDL holds a blend mode as one word: the colour's operation, source and
// destination factors, then the alpha's, four bits each from the low end
// (alpha's from bit 16). The standard modes have short names of their own
// and SDL reads them as the words of their factors.
SDL_BlendMode BlendWord(SDL_BlendFactor src_colour, SDL_BlendFactor dst_colour, SDL_BlendFactor src_alpha,
                        SDL_BlendFactor dst_alpha) {
  return static_cast<SDL_BlendMode>(SDL_BLENDOPERATION_ADD | (src_colour << 4) | (dst_colour << 8) |
                                    (SDL_BLENDOPERATION_ADD << 16) | (src_alpha << 20) | (dst_alpha << 24));
}

// A quad of the texture for the window's own picture, its corners still to
// be set; false when the texels cannot be read. The window's textures are
// SDL surfaces in memory, where their texels stay while quads are drawn.
bool PictureQuadOf(SDL_Texture* tex, int w, int h, int blend, bool smooth, PictureQuad& q) {
  void* texels = nullptr;
  int pitch = 0;
  if (tex == nullptr || SDL_LockTexture(tex, nullptr, &texels, &pitch) != 0) return false;
  SDL_UnlockTexture(tex);
  q.texture = SoftTexture{static_cast<const uint32_t*>(texels), pitch / 4, w, h};
  q.blend = static_cast<PictureBlend>(blend);
  q.linear = smooth;
  return true;
}

// The corners of a quad as the renderer took them.
void SetCorners(const SDL_Vertex v[4], PictureQuad& q) {
  for (int k = 0; k < 4; ++k)
    q.corner[k] = {v[k].position.x, v[k].position.y, v[k].tex_coord.x, v[k].tex_coord.y,
                   v[k].color.r,    v[k].color.g,    v[k].color.b,     v[k].color.a};
}

// Effect words that blend alike share one class (its low byte's blend):
// 0 opaque, 1 additive, 3 alpha-additive, 4 multiply, 2 alpha blend (every
// other low byte).
int BlendClass(uint32_t effect) {
  const uint32_t low = effect & 0xFF;
  return low == 0 || low == 1 || low == 3 || low == 4 ? static_cast<int>(low) : 2;
}

// The standard mode of a blend class (alpha blend, alpha-additive,
// multiply) by its factors' word: SDL sets the renderer up exactly as for
// the short name, but a call drawn with it is never joined to one drawn
// with the short name. SDL_BLENDMODE_NONE for a class without one, or
// when SDL's own words are not laid out as above.
SDL_BlendMode SameBlendByAnotherName(int blend_class) {
  static const bool words_as_read =
      SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                 SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDOPERATION_ADD) ==
      BlendWord(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_DST_ALPHA);
  if (!words_as_read) return SDL_BLENDMODE_NONE;
  switch (blend_class) {
    case 2:
      return BlendWord(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDFACTOR_ONE,
                       SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA);
    case 3:
      return BlendWord(SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
    case 4:
      return BlendWord(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_SRC_COLOR, SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE);
    default:
      return SDL_BLENDMODE_NONE;
  }
}

}  // namespace

// ------------------------------------------------------------------- quads

void TPowerGraph::UvQuad(int texture, const PowerPoint p[4], const float u[4], const float v[4],
                         const uint32_t colour[4], uint32_t effect, bool colour_alpha) {
  if (renderer_ == nullptr) return;
  SDL_Texture* tex = Tex(texture);
  if (tex == nullptr) return;
  SDL_Vertex vert[4];
  Vertices(p, u, v, colour, colour_alpha, static_cast<float>(offset_x_), static_cast<float>(offset_y_), vert);
  if (FillMode == kFillWireframe) {
    FlushForRenderer();
    ApplyBlend(tex, effect, Antialias);
    SubmitQuad(tex, vert);
    return;
  }
  if (group_calls_) {
    auto& filters = held_->filters;
    if (filters.size() <= static_cast<size_t>(texture)) filters.resize(static_cast<size_t>(texture) + 1, -1);
    if (filters[static_cast<size_t>(texture)] < 0) held_->filtered.push_back(texture);
    filters[static_cast<size_t>(texture)] = Antialias ? 1 : 0;
  }
  const int blend = BlendClass(effect);
  const PixelBox view = View();
  counts_.pixels += QuadAreaWithin(vert, view);
  if (present_ != nullptr) return HoldPictureQuad(texture, blend, vert, view);
  held_->batch.Add(QuadKey{texture, blend, Antialias, blend == 1 || blend == 3}, vert, view);
  // A renderer that draws the quads one by one gains nothing from holding
  // many: it gets them a few hundred at a time, while the pixels they land
  // on are still in the processor's cache.
  if (!group_calls_ && held_->batch.Quads() >= kHeldOneByOne) FlushQuads();
}

void TPowerGraph::HoldPictureQuad(int texture, int blend, const SDL_Vertex vert[4], const PixelBox& view) {
  // The window's own picture draws its quads one by one, in the order they
  // come, in bands after the hand-over: they are held as they come, with
  // no grouping. Those that miss the view are left out, as a batch leaves
  // them out.
  HeldQuads& h = *held_;
  if (!QuadPixels(vert, h.batch.Margin()).Meets(view)) return;
  HeldQuads::Drawn& d = h.drawn;
  if (d.texture != texture || d.blend != blend || d.smooth != Antialias) {
    const Texture& t = textures_[static_cast<size_t>(texture)];
    d.texture = texture;
    d.blend = blend;
    d.smooth = Antialias;
    d.found = PictureQuadOf(t.tex, t.w, t.h, blend, Antialias, d.quad);
  }
  if (!d.found) return;
  PictureQuad& q = h.picture.emplace_back(d.quad);
  q.clip = PictureClip{view.x0, view.y0, view.x1, view.y1};
  SetCorners(vert, q);
}

PixelBox TPowerGraph::View() const {
  return PixelBox{std::max(clip_x_, 0), std::max(clip_y_, 0), std::min(clip_x_ + clip_w_, Width),
                  std::min(clip_y_ + clip_h_, Height)};
}

SoftTarget TPowerGraph::SurfaceTarget() const {
  SoftTarget target;
  target.pixels = static_cast<uint32_t*>(surface_->pixels);
  target.pitch = surface_->pitch / 4;
  target.width = target.clip_x1 = surface_->w;
  target.height = target.clip_y1 = surface_->h;
  return target;
}

void TPowerGraph::FlushQuads() {
  QueueQuads();
  HeldQuads& h = *held_;
  if (h.picture.empty() && !h.clear) return;
  // The display must be done reading the picture's pixels before they are
  // drawn on; a frame that starts with a clear covers every one, and is
  // drawn in the other image while the display reads the one shown.
  window_picture_.ReadyToDraw(surface_, h.clear.has_value());
  h.bands->Draw(SurfaceTarget(), h.picture.data(), h.picture.size(), counts_.pixels - h.pixels_flushed + h.layer_pixels,
                h.clear);
  h.clear.reset();
  std::swap(h.picture, h.picture_drawn);
  h.picture.clear();
  h.pixels_flushed = counts_.pixels;
  h.layer_pixels = 0;
}

void TPowerGraph::FlushForRenderer() {
  FlushQuads();
  // The renderer draws into the picture itself.
  window_picture_.ReadyToDraw(surface_, false);
}

void TPowerGraph::QueueQuads() {
  HeldQuads& h = *held_;
  h.drawn.Forget();
  // The filters first: a texture's quads held or queued earlier are drawn
  // with its last call's filter, as if each call had set it.
  for (int id : h.filtered) {
    if (SDL_Texture* tex = Tex(id)) SetFilter(tex, h.filters[static_cast<size_t>(id)] != 0);
    h.filters[static_cast<size_t>(id)] = -1;
  }
  h.filtered.clear();
  if (h.batch.Empty()) return;
  h.batch.Drain([this, &h](const QuadKey& key, const SDL_Vertex* vert, size_t count) {
    SDL_Texture* tex = Tex(key.texture);
    if (tex == nullptr || renderer_ == nullptr) return;
    // The class's own low byte is an effect word of that blend.
    if (group_calls_) {
      SetBlend(tex, static_cast<uint32_t>(key.blend));
      // The quads that cross the surface's edges go in calls of their own
      // (edge_quads.h), told apart from the calls next to them by the name
      // of their blend mode (SDL would join them otherwise). The calls are
      // drawn when SDL draws its queue, as before.
      const SDL_BlendMode alike = SameBlendByAnotherName(key.blend);
      EdgeQuads& edges = h.edges;
      if (alike == SDL_BLENDMODE_NONE || !edges.Split(vert, count, Width, Height, key.adds, h.batch.Margin())) {
        SubmitQuads(tex, vert, count);
        return;
      }
      for (const EdgeQuads::Run& run : edges.Runs()) {
        // A refused name leaves the short one: the calls are joined, in
        // the same order.
        if (run.crossing) SDL_SetTextureBlendMode(tex, alike);
        else SetBlend(tex, static_cast<uint32_t>(key.blend));
        SubmitQuads(tex, edges.Vertices().data() + 4 * run.first, run.count);
      }
      return;
    }
    ApplyBlend(tex, static_cast<uint32_t>(key.blend), key.smooth);
    for (size_t i = 0; i < count; ++i)
      if (surface_ == nullptr || !SoftQuad(key.texture, vert + 4 * i)) SubmitQuads(tex, vert + 4 * i, 1);
  });
}

void TPowerGraph::SubmitQuads(SDL_Texture* tex, const SDL_Vertex* vert, size_t count) {
  // SDL refuses a call with a texture coordinate outside 0..1; such a quad
  // is left out as its own call would have been.
  auto fits = [](const SDL_Vertex& v) {
    return !(v.tex_coord.x < 0 || v.tex_coord.x > 1 || v.tex_coord.y < 0 || v.tex_coord.y > 1);
  };
  if (!std::all_of(vert, vert + 4 * count, fits)) {
    auto& kept = held_->vertices;
    kept.clear();
    for (size_t i = 0; i < count; ++i)
      if (std::all_of(vert + 4 * i, vert + 4 * i + 4, fits)) kept.insert(kept.end(), vert + 4 * i, vert + 4 * i + 4);
    vert = kept.data();
    count = kept.size() / 4;
  }
  if (count == 0) return;
  if (group_calls_) {
    for (size_t i = 0; i < count; ++i)
      if (EdgeQuads::Crosses(vert + 4 * i, Width, Height)) {
        counts_.cut_quads += count;
        break;
      }
  }
  auto& indices = held_->indices;
  for (size_t i = indices.size() / 6; i < count; ++i) {
    const int b = static_cast<int>(4 * i);
    indices.insert(indices.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  SDL_RenderGeometry(renderer_, tex, vert, static_cast<int>(4 * count), indices.data(), static_cast<int>(6 * count));
}

bool TPowerGraph::SoftQuad(int texture, const SDL_Vertex vert[4]) {
  const Texture& t = textures_[static_cast<size_t>(texture)];
  SDL_BlendMode mode = SDL_BLENDMODE_INVALID;
  SDL_GetTextureBlendMode(t.tex, &mode);
  return SoftQuadInto(texture, vert, mode, static_cast<uint32_t*>(surface_->pixels), surface_->pitch / 4, surface_->w,
                      surface_->h, std::max(clip_x_, 0), std::max(clip_y_, 0), std::min(clip_x_ + clip_w_, surface_->w),
                      std::min(clip_y_ + clip_h_, surface_->h));
}

bool TPowerGraph::SoftQuadInto(int texture, const SDL_Vertex vert[4], int blend_mode, uint32_t* pixels, int pitch,
                               int width, int height, int clip_x0, int clip_y0, int clip_x1, int clip_y1) {
  const Texture& t = textures_[static_cast<size_t>(texture)];
  SoftBlend blend;
  switch (blend_mode) {
    case SDL_BLENDMODE_NONE:
      blend = SoftBlend::None;
      break;
    case SDL_BLENDMODE_BLEND:
      blend = SoftBlend::Blend;
      break;
    case SDL_BLENDMODE_ADD:
      blend = SoftBlend::Add;
      break;
    case SDL_BLENDMODE_MOD:
      blend = SoftBlend::Mod;
      break;
    default:
      return false;
  }
  SoftTarget target;
  target.pixels = pixels;
  target.pitch = pitch;
  target.width = width;
  target.height = height;
  target.clip_x0 = clip_x0;
  target.clip_y0 = clip_y0;
  target.clip_x1 = clip_x1;
  target.clip_y1 = clip_y1;
  SoftCorner corner[4];
  for (int i = 0; i < 4; ++i)
    corner[i] = {vert[i].position.x, vert[i].position.y, vert[i].tex_coord.x, vert[i].tex_coord.y,
                 vert[i].color.r,    vert[i].color.g,    vert[i].color.b,     vert[i].color.a};
  // The soft surface's textures are SDL surfaces in memory; locked, SDL
  // hands out their texels as they are.
  void* texels = nullptr;
  int texel_pitch = 0;
  if (SDL_LockTexture(t.tex, nullptr, &texels, &texel_pitch) != 0) return false;
  const SoftTexture texels_of{static_cast<const uint32_t*>(texels), texel_pitch / 4, t.w, t.h};
  const bool drawn = DrawSoftQuad(target, texels_of, blend, corner);
  SDL_UnlockTexture(t.tex);
  return drawn;
}

void TPowerGraph::Quad(const PowerImage& img, int pattern, const PowerPoint p[4], const uint32_t colour[4],
                       uint32_t effect, bool colour_alpha) {
  ++counts_.textured;
  if (renderer_ == nullptr) return;
  int texture;
  float ul, vt, ur, vb;
  if (!img.PatternCoords(pattern, (effect & kEffectMirror) != 0, (effect & kEffectFlip) != 0, texture, ul, vt, ur, vb))
    return;
  const float u[4] = {ul, ur, ur, ul};
  const float v[4] = {vt, vt, vb, vb};
  UvQuad(texture, p, u, v, colour, effect, colour_alpha);
}

void TPowerGraph::StretchedQuad(const PowerImage& img, double x, double y, double w, double h, uint32_t colour,
                                int pattern, uint32_t effect, bool colour_alpha) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const float fw = static_cast<float>(w), fh = static_cast<float>(h);
  const PowerPoint p[4] = {{fx, fy}, {fx + fw, fy}, {fx + fw, fy + fh}, {fx, fy + fh}};
  const uint32_t c[4] = {colour, colour, colour, colour};
  Quad(img, pattern, p, c, effect, colour_alpha);
}

namespace {

// Places and reaches below this are placed in floats, by a drawing, to
// well within a pixel.
constexpr double kNearPlaces = 1 << 20;

// Whether a quad whose corners lie within `reach` of (x, y) on either axis
// lies so far outside `view` on one side that the box of its pixels,
// widened by `margin` (QuadPixels), misses it, once its corners are placed
// in floats: (x, y) and the reach within kNearPlaces, each corner is then
// off from its exact place by less than a pixel.
bool BoxSurelyMisses(double x, double y, double reach, const PixelBox& view, int margin) {
  if (!(std::fabs(x) < kNearPlaces && std::fabs(y) < kNearPlaces && reach < kNearPlaces)) return false;
  const double out = reach + margin + 4;
  return x + out <= view.x0 || x - out >= view.x1 || y + out <= view.y0 || y - out >= view.y1;
}

// The reach of the corners of a pattern turned about its centre, scaled.
double TurnedReach(const PowerImage& img, int scale) {
  return (std::fabs(static_cast<double>(img.pattern_width)) + std::fabs(static_cast<double>(img.pattern_height))) *
         std::fabs(static_cast<double>(scale)) * (1.0 / 512);
}

}  // namespace

inline bool TPowerGraph::HeldQuadDrops(double x, double y, double reach) const {
  // Only where a quad out of view leaves nothing behind: wireframe quads
  // are drawn at once, and a GPU renderer's calls note the texture's
  // filter.
  if (FillMode == kFillWireframe || group_calls_) return false;
  const double ox = offset_x_, oy = offset_y_;
  if (!(std::fabs(x) < kNearPlaces && std::fabs(y) < kNearPlaces && std::fabs(ox) < kNearPlaces &&
        std::fabs(oy) < kNearPlaces))
    return false;
  // The held quads drop a quad whose box misses the view.
  return BoxSurelyMisses(x + ox, y + oy, reach, View(), held_->batch.Margin());
}

void TPowerGraph::RotatedQuad(const PowerImage& img, double x, double y, int angle, int scale, uint32_t colour,
                              int pattern, uint32_t effect, bool colour_alpha) {
  if (renderer_ == nullptr) {
    // Nothing is drawn: the call is counted without working out its corners.
    ++counts_.textured;
    return;
  }
  if (HeldQuadDrops(x, y, TurnedReach(img, scale))) {
    // Counted, as a quad the held quads drop; nothing else of it shows.
    ++counts_.textured;
    return;
  }
  PowerPoint p[4];
  RotatedCorners(img, x, y, angle, scale, p);
  const uint32_t c[4] = {colour, colour, colour, colour};
  Quad(img, pattern, p, c, effect, colour_alpha);
}

namespace {

// The turn of a step of byte angles away from 64 (-255 to 255) in radians.
double TurnOfStep(int step) { return step * (2.0 * M_PI / 256.0); }

// The cosine and sine of every step, worked out once: a busy frame turns
// thousands of sprites, by a few hundred angles in all.
struct StepTurns {
  static constexpr int kSteps = 255;
  double cosine[2 * kSteps + 1], sine[2 * kSteps + 1];
  StepTurns() {
    for (int step = -kSteps; step <= kSteps; ++step) {
      const double a = TurnOfStep(step);
      cosine[step + kSteps] = std::cos(a);
      sine[step + kSteps] = std::sin(a);
    }
  }
};

}  // namespace

void ByteAngleTurn(int angle, double& cosine, double& sine) {
  static const StepTurns turns;
  // Byte angle 64 draws the pattern as stored; each step away from it turns
  // the pattern by 1/256 of a full turn, clockwise on screen as it grows.
  const int i = (angle - 64) % 256 + StepTurns::kSteps;
  cosine = turns.cosine[i];
  sine = turns.sine[i];
}

void TPowerGraph::RotatedCorners(const PowerImage& img, double x, double y, int angle, int scale, PowerPoint p[4]) {
  const double hw = img.pattern_width * scale / 256.0 / 2.0;
  const double hh = img.pattern_height * scale / 256.0 / 2.0;
  double cs, sn;
  ByteAngleTurn(angle, cs, sn);
  const double dx[4] = {-hw, hw, hw, -hw};
  const double dy[4] = {-hh, -hh, hh, hh};
  for (int i = 0; i < 4; ++i) {
    p[i].x = static_cast<float>(x + dx[i] * cs - dy[i] * sn);
    p[i].y = static_cast<float>(y + dx[i] * sn + dy[i] * cs);
  }
}

void TPowerGraph::Vertices(const PowerPoint p[4], const float u[4], const float v[4], const uint32_t colour[4],
                           bool colour_alpha, float dx, float dy, SDL_Vertex vert[4]) {
  for (int i = 0; i < 4; ++i) {
    vert[i].position = SDL_FPoint{p[i].x + dx, p[i].y + dy};
    vert[i].color = ToSdl(colour[i]);
    if (!colour_alpha) vert[i].color.a = 255;
    vert[i].tex_coord = SDL_FPoint{u[i], v[i]};
  }
}

int TPowerGraph::StampSetUp(const PowerLayer& layer, const PowerImage& img, int pattern, uint32_t effect,
                            PictureQuad& q, float uv[4]) {
  if (!LayersDecals() || BlendClass(effect) != 2 || layer.pixels == nullptr) return -1;
  int texture;
  if (!img.PatternCoords(pattern, (effect & kEffectMirror) != 0, (effect & kEffectFlip) != 0, texture, uv[0], uv[1],
                         uv[2], uv[3]))
    return 0;  // nothing to draw, as on the picture
  if (Tex(texture) == nullptr) return 0;
  const Texture& t = textures_[static_cast<size_t>(texture)];
  return PictureQuadOf(t.tex, t.w, t.h, static_cast<int>(PictureBlend::Alpha), Antialias, q) ? 1 : -1;
}

bool TPowerGraph::StampMisses(const PowerLayer& layer, const PowerImage& img, double x, double y, int scale) {
  return BoxSurelyMisses(x, y, TurnedReach(img, scale), PixelBox{0, 0, layer.width, layer.height}, 0);
}

bool TPowerGraph::TakesStamp(const PowerLayer& layer, const PowerImage& img, int pattern, uint32_t effect) {
  PictureQuad q;
  float uv[4];
  return StampSetUp(layer, img, pattern, effect, q, uv) >= 0;
}

bool TPowerGraph::StampRotatedColored(const PowerLayer& layer, const PowerImage& img, double x, double y, int angle,
                                      int scale, uint32_t colour, int pattern, uint32_t effect) {
  PictureQuad q;
  float uv[4];
  const int set_up = StampSetUp(layer, img, pattern, effect, q, uv);
  if (set_up <= 0) return set_up == 0;
  // A stamp that surely misses the layer would put nothing into it: it is
  // taken, and not queued.
  if (StampMisses(layer, img, x, y, scale)) return true;
  const float ul = uv[0], vt = uv[1], ur = uv[2], vb = uv[3];
  PowerPoint p[4];
  RotatedCorners(img, x, y, angle, scale, p);
  const float u[4] = {ul, ur, ur, ul};
  const float v[4] = {vt, vt, vb, vb};
  const uint32_t c[4] = {colour, colour, colour, colour};
  SDL_Vertex vert[4];
  Vertices(p, u, v, c, (effect & kEffectAlphaScale) != 0, 0, 0, vert);
  SetCorners(vert, q);
  HeldQuads& h = *held_;
  const PowerLayer& held = h.stamp_layer;
  if (!h.stamps.empty() && (held.pixels != layer.pixels || held.pitch != layer.pitch || held.width != layer.width ||
                            held.height != layer.height))
    StartStamps();
  h.stamp_layer = layer;
  h.stamps.push_back(q);
  // The pixels it covers, at most: its box within the layer.
  const PixelBox box = QuadPixels(vert, 0);
  const int w = std::min(box.x1, layer.width) - std::max(box.x0, 0);
  const int rows = std::min(box.y1, layer.height) - std::max(box.y0, 0);
  if (w > 0 && rows > 0) h.stamp_pixels += static_cast<double>(w) * rows;
  return true;
}

void TPowerGraph::StartStamps() {
  HeldQuads& h = *held_;
  if (h.stamps.empty()) return;
  const PowerLayer& layer = h.stamp_layer;
  SoftTarget target;
  target.pixels = layer.pixels;
  target.pitch = layer.pitch;
  target.width = target.clip_x1 = layer.width;
  target.height = target.clip_y1 = layer.height;
  if (h.bands != nullptr) {
    // The stamps drawn before are done once the next job starts.
    h.bands->Finish();
    std::swap(h.stamps_before, h.stamps_drawn);
    std::swap(h.stamps, h.stamps_drawn);
    h.bands->Start(target, h.stamps_drawn.data(), h.stamps_drawn.size(), h.stamp_pixels);
  } else {
    for (const PictureQuad& q : h.stamps) DrawPictureQuad(target, q);
  }
  h.DropStamps();
}

void TPowerGraph::FinishStamps() {
  StartStamps();
  if (held_->bands != nullptr) held_->bands->Finish();
}

void TPowerGraph::DrawHeld() {
  FlushQuads();
  if (held_->bands != nullptr) held_->bands->Finish();
}

int TPowerGraph::BandsTakenOver() const { return held_->bands != nullptr ? held_->bands->BandsTakenOver() : 0; }

void TPowerGraph::SettleBands() {
  if (held_->bands != nullptr) held_->bands->Quiet();
}

void TPowerGraph::SettleHeld() {
  DrawHeld();
  SettleBands();
}

void TPowerGraph::DrawLayer(const PowerLayer& layer, int x, int y) {
  // The layer is read when the picture is drawn, after its stamps.
  StartStamps();
  if (surface_ == nullptr || layer.pixels == nullptr) return;
  QueueQuads();
  const PixelBox view = View();
  x += offset_x_;
  y += offset_y_;
  const int x0 = std::max(view.x0, x), x1 = std::min(view.x1, x + layer.width);
  const int y0 = std::max(view.y0, y), y1 = std::min(view.y1, y + layer.height);
  if (x1 <= x0 || y1 <= y0) return;
  HeldQuads& h = *held_;
  h.picture.push_back(LayerQuad(SoftTexture{layer.pixels, layer.pitch, layer.width, layer.height}, x, y,
                                PictureClip{view.x0, view.y0, view.x1, view.y1}));
  h.layer_pixels += static_cast<double>(x1 - x0) * (y1 - y0);
}

// A layer quad is held only where it covers pixels.
bool TPowerGraph::HoldsLayers() const { return held_->layer_pixels > 0; }

void TPowerGraph::Draw(const PowerImage& img, int x, int y, int pattern, uint32_t effect) {
  StretchedQuad(img, x, y, img.pattern_width, img.pattern_height, 0xFFFFFFFFu, pattern, effect, false);
}

void TPowerGraph::DrawScaled(const PowerImage& img, int x, int y, int scale, int pattern, uint32_t effect) {
  StretchedQuad(img, x, y, img.pattern_width * scale / 256.0, img.pattern_height * scale / 256.0, 0xFFFFFFFFu, pattern,
                effect, false);
}

void TPowerGraph::DrawColored(const PowerImage& img, int x, int y, uint32_t colour, int pattern, uint32_t effect) {
  StretchedQuad(img, x, y, img.pattern_width, img.pattern_height, colour, pattern, effect,
                (effect & kEffectAlphaScale) != 0);
}

void TPowerGraph::DrawColoredScaled(const PowerImage& img, int x, int y, int scale, uint32_t colour, int pattern,
                                    uint32_t effect) {
  StretchedQuad(img, x, y, img.pattern_width * scale / 256.0, img.pattern_height * scale / 256.0, colour, pattern,
                effect, (effect & kEffectAlphaScale) != 0);
}

void TPowerGraph::DrawStretched(const PowerImage& img, int x, int y, int w, int h, int pattern, uint32_t effect) {
  StretchedQuad(img, x, y, w, h, 0xFFFFFFFFu, pattern, effect, false);
}

void TPowerGraph::DrawStretchedColored(const PowerImage& img, int x, int y, int w, int h, int pattern, uint32_t colour,
                                       uint32_t effect) {
  StretchedQuad(img, x, y, w, h, colour, pattern, effect, (effect & kEffectAlphaScale) != 0);
}

void TPowerGraph::DrawRotated(const PowerImage& img, double x, double y, int angle, int scale, int pattern,
                              uint32_t effect) {
  RotatedQuad(img, x, y, angle, scale, 0xFFFFFFFFu, pattern, effect, false);
}

void TPowerGraph::DrawRotatedInt(const PowerImage& img, int x, int y, int angle, int scale, int pattern,
                                 uint32_t effect) {
  RotatedQuad(img, x, y, angle, scale, 0xFFFFFFFFu, pattern, effect, false);
}

void TPowerGraph::DrawRotatedColored(const PowerImage& img, double x, double y, int angle, int scale, uint32_t colour,
                                     int pattern, uint32_t effect) {
  RotatedQuad(img, x, y, angle, scale, colour, pattern, effect, (effect & kEffectAlphaScale) != 0);
}

void TPowerGraph::DrawPart(const PowerImage& img, int x, int y, int texture_index, int src_x, int src_y, int w, int h,
                           uint32_t colour, uint32_t effect) {
  ++counts_.textured;
  if (renderer_ == nullptr) return;
  int texture;
  float ul, vt, ur, vb;
  if (!img.RectCoords(texture_index, src_x, src_y, w, h, (effect & kEffectMirror) != 0, (effect & kEffectFlip) != 0,
                      texture, ul, vt, ur, vb))
    return;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const PowerPoint p[4] = {{fx, fy}, {fx + w, fy}, {fx + w, fy + h}, {fx, fy + h}};
  const float u[4] = {ul, ur, ur, ul};
  const float v[4] = {vt, vt, vb, vb};
  const uint32_t c[4] = {colour, colour, colour, colour};
  UvQuad(texture, p, u, v, c, effect, (effect & kEffectAlphaScale) != 0);
}

void TPowerGraph::TexQuad(const PowerImage& img, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                          int pattern, uint32_t effect) {
  TexQuadColored(img, x1, y1, x2, y2, x3, y3, x4, y4, pattern, 0xFFFFFFFFu, effect);
}

void TPowerGraph::TexQuadColored(const PowerImage& img, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                                 int pattern, uint32_t colour, uint32_t effect) {
  const PowerPoint p[4] = {{static_cast<float>(x1), static_cast<float>(y1)},
                           {static_cast<float>(x2), static_cast<float>(y2)},
                           {static_cast<float>(x3), static_cast<float>(y3)},
                           {static_cast<float>(x4), static_cast<float>(y4)}};
  const uint32_t c[4] = {colour, colour, colour, colour};
  Quad(img, pattern, p, c, effect, (effect & kEffectAlphaScale) != 0);
}

void TPowerGraph::DrawAlongLine(const PowerImage& img, int x1, int y1, int x2, int y2, int half_width, int start,
                                int shift, int period, int length, uint32_t colour, int pattern, uint32_t effect) {
  ++counts_.textured;
  if (renderer_ == nullptr) return;
  const double dx = x2 - x1, dy = y2 - y1;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len < 0.5 || img.pattern_width < 1) return;
  int texture;
  float ul, vt, ur, vb;
  if (!img.PatternCoords(pattern, false, (effect & kEffectFlip) != 0, texture, ul, vt, ur, vb)) return;
  const double ux = dx / len, uy = dy / len;
  const double nx = -uy * half_width, ny = ux * half_width;
  const uint32_t c[4] = {colour, colour, colour, colour};
  const bool calpha = (effect & kEffectAlphaScale) != 0;
  // Texel column -> u inside the pattern.
  auto u_at = [&](double texel) {
    return static_cast<float>(ul + (ur - ul) * std::clamp(texel / img.pattern_width, 0.0, 1.0));
  };
  if (period < 1 || length < 1) {
    const PowerPoint p[4] = {{static_cast<float>(x1 + nx), static_cast<float>(y1 + ny)},
                             {static_cast<float>(x2 + nx), static_cast<float>(y2 + ny)},
                             {static_cast<float>(x2 - nx), static_cast<float>(y2 - ny)},
                             {static_cast<float>(x1 - nx), static_cast<float>(y1 - ny)}};
    const float u[4] = {ul, ur, ur, ul};
    const float v[4] = {vt, vt, vb, vb};
    UvQuad(texture, p, u, v, c, effect, calpha);
    return;
  }
  const double texels_per_pixel = static_cast<double>(period) / length;
  double s = 0;
  double t = std::fmod(static_cast<double>(shift), period);
  if (t < 0) t += period;
  // One piece per period of the pattern, bounded so a degenerate call
  // cannot run away.
  for (int piece = 0; piece < 1024 && s < len; ++piece) {
    const double to_wrap = (period - t) / texels_per_pixel;
    const double s_end = std::min(len, s + to_wrap);
    const double t_end = t + (s_end - s) * texels_per_pixel;
    const PowerPoint p[4] = {{static_cast<float>(x1 + ux * s + nx), static_cast<float>(y1 + uy * s + ny)},
                             {static_cast<float>(x1 + ux * s_end + nx), static_cast<float>(y1 + uy * s_end + ny)},
                             {static_cast<float>(x1 + ux * s_end - nx), static_cast<float>(y1 + uy * s_end - ny)},
                             {static_cast<float>(x1 + ux * s - nx), static_cast<float>(y1 + uy * s - ny)}};
    const float u0 = u_at(start + t), u1 = u_at(start + t_end);
    const float u[4] = {u0, u1, u1, u0};
    const float v[4] = {vt, vt, vb, vb};
    UvQuad(texture, p, u, v, c, effect, calpha);
    s = s_end;
    t = 0;
  }
}

// ------------------------------------------------------------------ shapes

void TPowerGraph::ColourQuad(const PowerPoint p[4], const uint32_t colour[4], uint32_t effect) {
  ++counts_.fills;
  if (renderer_ == nullptr) return;
  FlushForRenderer();
  ApplyBlend(nullptr, effect, false);
  SDL_Vertex vert[4];
  for (int i = 0; i < 4; ++i) {
    vert[i].position = SDL_FPoint{p[i].x + static_cast<float>(offset_x_), p[i].y + static_cast<float>(offset_y_)};
    vert[i].color = ToSdl(colour[i]);
    vert[i].tex_coord = SDL_FPoint{0, 0};
  }
  SubmitQuad(nullptr, vert);
}

void TPowerGraph::SubmitQuad(SDL_Texture* tex, const SDL_Vertex vert[4]) {
  static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
  if (FillMode != kFillWireframe) {
    SDL_RenderGeometry(renderer_, tex, vert, 4, kIndices, 6);
    return;
  }
  // The triangles' edges, in the first corner's colour.
  const SDL_Color c = vert[0].color;
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, 255);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
  const SDL_FPoint edges[6] = {vert[0].position, vert[1].position, vert[2].position,
                               vert[3].position, vert[0].position, vert[2].position};
  SDL_RenderDrawLinesF(renderer_, edges, 6);
}

void TPowerGraph::FillRect(int x, int y, int w, int h, uint32_t colour, uint32_t effect) {
  ++counts_.fills;
  if (renderer_ == nullptr || w <= 0 || h <= 0) return;
  FlushForRenderer();
  ApplyBlend(nullptr, effect, false);
  const SDL_Color c = ToSdl(colour);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_Rect r{x + offset_x_, y + offset_y_, w, h};
  SDL_RenderFillRect(renderer_, &r);
}

void TPowerGraph::FillFrameRect(int x, int y, int w, int h, uint32_t outline, uint32_t fill, uint32_t effect) {
  ++counts_.fills;
  if (renderer_ == nullptr || w <= 0 || h <= 0) return;
  FlushForRenderer();
  ApplyBlend(nullptr, effect, false);
  SDL_Color c = ToSdl(fill);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  if (w > 2 && h > 2) {
    const SDL_Rect inner{x + offset_x_ + 1, y + offset_y_ + 1, w - 2, h - 2};
    SDL_RenderFillRect(renderer_, &inner);
  }
  c = ToSdl(outline);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const SDL_Rect r{x + offset_x_, y + offset_y_, w, h};
  SDL_RenderDrawRect(renderer_, &r);
}

void TPowerGraph::FillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, uint32_t colour,
                           uint32_t effect) {
  FillQuadGradient(x1, y1, x2, y2, x3, y3, x4, y4, colour, colour, colour, colour, effect);
}

void TPowerGraph::FillQuadGradient(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, uint32_t c1,
                                   uint32_t c2, uint32_t c3, uint32_t c4, uint32_t effect) {
  const PowerPoint p[4] = {{static_cast<float>(x1), static_cast<float>(y1)},
                           {static_cast<float>(x2), static_cast<float>(y2)},
                           {static_cast<float>(x3), static_cast<float>(y3)},
                           {static_cast<float>(x4), static_cast<float>(y4)}};
  const uint32_t c[4] = {c1, c2, c3, c4};
  ColourQuad(p, c, effect);
}

void TPowerGraph::Line(int x1, int y1, int x2, int y2, uint32_t colour, uint32_t effect) {
  ++counts_.lines;
  if (renderer_ == nullptr) return;
  FlushForRenderer();
  ApplyBlend(nullptr, effect, false);
  const SDL_Color c = ToSdl(colour);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderDrawLine(renderer_, x1 + offset_x_, y1 + offset_y_, x2 + offset_x_, y2 + offset_y_);
}

void TPowerGraph::SmoothLine(double x1, double y1, double x2, double y2, uint32_t colour) {
  ++counts_.lines;
  if (renderer_ == nullptr) return;
  FlushForRenderer();
  ApplyBlend(nullptr, 2, false);
  const SDL_Color c = ToSdl(colour);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  SDL_RenderDrawLineF(renderer_, static_cast<float>(x1 + offset_x_), static_cast<float>(y1 + offset_y_),
                      static_cast<float>(x2 + offset_x_), static_cast<float>(y2 + offset_y_));
}

}  // namespace vrl
