#include "game/platform/power_graph.h"

#include <SDL.h>
#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "game/platform/display_loss.h"
#include "game/platform/edge_quads.h"
#include "game/platform/picture_quads.h"
#include "game/platform/power_graph_held.h"
#include "game/platform/quad_batch.h"
#include "game/platform/soft_quads.h"

namespace vrl {

VideoBackend VideoBackendFromText(const char* text) {
  if (text == nullptr) return VideoBackend::Window;
  if (std::strcmp(text, "soft") == 0) return VideoBackend::Soft;
  if (std::strcmp(text, "null") == 0) return VideoBackend::Null;
  return VideoBackend::Window;
}

namespace {

SDL_BlendMode AdditiveMode() {
  return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD,
                                    SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// The SDL blend mode of an effect word, and the standard mode to fall back
// on when the renderer refuses a composed one.
SDL_BlendMode BlendOf(uint32_t effect, SDL_BlendMode& fallback) {
  switch (effect & 0xFF) {
    case 0:
      fallback = SDL_BLENDMODE_NONE;
      return SDL_BLENDMODE_NONE;
    case 1:
      fallback = SDL_BLENDMODE_ADD;
      return AdditiveMode();
    case 3:
      fallback = SDL_BLENDMODE_ADD;
      return SDL_BLENDMODE_ADD;
    case 4:
      fallback = SDL_BLENDMODE_MOD;
      return SDL_BLENDMODE_MOD;
    default:
      fallback = SDL_BLENDMODE_BLEND;
      return SDL_BLENDMODE_BLEND;
  }
}

// Whether a GPU draws for the accelerated renderer: asked of the first
// one made, and the same for every later window of the run.
enum class GpuKnown { Unknown, Yes, No };
GpuKnown g_gpu = GpuKnown::Unknown;

// Whether the machine has a graphics device a GL driver could use: a
// direct rendering node. Without one every GL driver rasterises on the
// processor, and asking it so would map its whole stack for nothing.
bool HasRenderNode() {
  DIR* dir = opendir("/dev/dri");
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* e = readdir(dir))
    if (std::strncmp(e->d_name, "renderD", 7) == 0 || std::strncmp(e->d_name, "card", 4) == 0) found = true;
  closedir(dir);
  return found;
}

// Whether the renderer has a GPU behind it: not SDL's own software
// renderer, and for an OpenGL one a GL_RENDERER string that names no
// software rasteriser (the renderer has made its context current).
bool GpuBehind(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0) return false;
  if (info.name == nullptr || std::strncmp(info.name, "opengl", 6) != 0) return true;
  constexpr unsigned kGlRenderer = 0x1F01;
  using GetString = const unsigned char* (*)(unsigned);
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get != nullptr && SDL_GL_GetCurrentContext() != nullptr ? get(kGlRenderer) : nullptr;
  return name != nullptr && !NamesSoftwareRasteriser(reinterpret_cast<const char*>(name));
}

}  // namespace

WindowRaster WindowRasterFromText(const char* text) {
  if (text == nullptr) return WindowRaster::Auto;
  if (std::strcmp(text, "own") == 0) return WindowRaster::Own;
  if (std::strcmp(text, "gpu") == 0) return WindowRaster::Gpu;
  return WindowRaster::Auto;
}

bool NamesSoftwareRasteriser(const char* gl_renderer) {
  if (gl_renderer == nullptr) return false;
  std::string lower(gl_renderer);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* word : {"llvmpipe", "softpipe", "software"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// ---------------------------------------------------------------- PowerImage

int PowerImage::Initialize(TPowerGraph& graph, int tex_w, int tex_h, int texture_count, int pat_w, int pat_h) {
  if (texture_count < 1 || Initialized() || tex_w < 1 || tex_h < 1 || pat_w < 0 || pat_h < 0 || pat_w > tex_w ||
      pat_h > tex_h || texture_count > 4096)
    return -3;
  for (int i = 0; i < texture_count; ++i) {
    const int id = graph.CreateTexture(tex_w, tex_h);
    if (id < 0) {
      for (int t : textures) graph.ReleaseTexture(t);
      textures.clear();
      return -4;
    }
    textures.push_back(id);
  }
  texture_width = tex_w;
  texture_height = tex_h;
  pattern_width = pat_w == 0 ? tex_w : pat_w;
  pattern_height = pat_h == 0 ? tex_h : pat_h;
  pattern_columns = texture_width / pattern_width;
  pattern_rows = texture_height / pattern_height;
  patterns_per_texture = pattern_columns * pattern_rows;
  pattern_count = texture_count * patterns_per_texture;
  return 0;
}

int PowerImage::Upload(TPowerGraph& graph, int index, const uint32_t* pixels) {
  if (!Initialized() || index < 0 || index >= static_cast<int>(textures.size()) || pixels == nullptr) return -3;
  return graph.UploadTexture(textures[static_cast<size_t>(index)], pixels) ? 0 : -1;
}

int PowerImage::Finalize(TPowerGraph& graph) {
  if (textures.empty()) return -1;
  for (int t : textures) graph.ReleaseTexture(t);
  textures.clear();
  texture_width = texture_height = pattern_width = pattern_height = 0;
  pattern_count = pattern_columns = pattern_rows = patterns_per_texture = 0;
  return 0;
}

bool PowerImage::PatternCoords(int pattern, bool mirror, bool flip, int& texture, float& u_left, float& v_top,
                               float& u_right, float& v_bottom) const {
  if (textures.empty() || pattern_count < 1 || patterns_per_texture < 1 || pattern_columns < 1) return false;
  pattern = std::clamp(pattern, 0, pattern_count - 1);
  // The first pattern (most drawings') is the first texture's top-left,
  // found without dividing.
  const int tex_index = pattern == 0 ? 0 : pattern / patterns_per_texture;
  if (tex_index >= static_cast<int>(textures.size())) return false;
  const int k = pattern == 0 ? 0 : pattern % patterns_per_texture;
  const int c = k == 0 ? 0 : k % pattern_columns;
  const int r = k == 0 ? 0 : (k / pattern_columns) % pattern_rows;
  texture = textures[static_cast<size_t>(tex_index)];
  u_left = static_cast<float>(c * pattern_width) / static_cast<float>(texture_width);
  u_right = static_cast<float>(c * pattern_width + pattern_width) / static_cast<float>(texture_width);
  v_top = static_cast<float>(r * pattern_height) / static_cast<float>(texture_height);
  v_bottom = static_cast<float>(r * pattern_height + pattern_height) / static_cast<float>(texture_height);
  if (mirror) std::swap(u_left, u_right);
  if (flip) std::swap(v_top, v_bottom);
  return true;
}

bool PowerImage::RectCoords(int texture_index, int x, int y, int w, int h, bool mirror, bool flip, int& texture,
                            float& u_left, float& v_top, float& u_right, float& v_bottom) const {
  if (textures.empty() || texture_index < 0 || texture_index >= static_cast<int>(textures.size())) return false;
  texture = textures[static_cast<size_t>(texture_index)];
  u_left = static_cast<float>(x) / static_cast<float>(texture_width);
  u_right = static_cast<float>(x + w) / static_cast<float>(texture_width);
  v_top = static_cast<float>(y) / static_cast<float>(texture_height);
  v_bottom = static_cast<float>(y + h) / static_cast<float>(texture_height);
  if (mirror) std::swap(u_left, u_right);
  if (flip) std::swap(v_top, v_bottom);
  return true;
}

// --------------------------------------------------------------- TPowerGraph

TPowerGraph::TPowerGraph() : held_(std::make_unique<HeldQuads>()) {}

TPowerGraph::~TPowerGraph() { DestroyDevice(); }

bool TPowerGraph::CreateDevice() {
  error_.clear();
  if (Width < 1 || Height < 1 || Width > 8192 || Height > 8192) {
    error_ = "Invalid surface size";
    return false;
  }
  if (backend_ == VideoBackend::Null) return true;
  if (backend_ == VideoBackend::Soft) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
  } else {
    if (!video_inited_) {
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = SDL_GetError();
        return false;
      }
      video_inited_ = true;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // The window's own surface is the plain one of the display (SDL looks at
    // this once, the first time a window's surface is asked for): a GL
    // driver behind it would bring the stack the game's rasteriser is there
    // to avoid.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 flags = visible_ ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
    // A chosen refresh rate needs a real display mode; otherwise the
    // desktop's mode is kept and the picture scaled to it.
    if (!Windowed) flags |= RefreshRate > 0 ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (Borderless) flags |= SDL_WINDOW_BORDERLESS;
    window_ = SDL_CreateWindow(Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Width, Height, flags);
    WatchDisplayLoss(window_);
    if (window_ != nullptr && !Windowed && RefreshRate > 0) {
      SDL_DisplayMode mode{0, Width, Height, RefreshRate, nullptr};
      if (SDL_SetWindowDisplayMode(window_, &mode) != 0) {
        error_ = SDL_GetError();
        DestroyDevice();
        return false;
      }
    }
    if (window_ != nullptr) {
      // Without a GPU (none known, or none the driver names) the game's
      // rasteriser draws, as it does when asked to.
      if (Raster == WindowRaster::Auto && g_gpu == GpuKnown::Unknown && !HasRenderNode()) g_gpu = GpuKnown::No;
      const bool auto_own = Raster == WindowRaster::Auto && g_gpu == GpuKnown::No;
      if (Hardware && Raster != WindowRaster::Own && !auto_own) {
        Uint32 rflags = SDL_RENDERER_ACCELERATED;
        if (VSync) rflags |= SDL_RENDERER_PRESENTVSYNC;
        renderer_ = SDL_CreateRenderer(window_, -1, rflags);
        if (renderer_ != nullptr && Raster == WindowRaster::Auto && !GpuBehind(renderer_)) {
          g_gpu = GpuKnown::No;
          SDL_DestroyRenderer(renderer_);
          renderer_ = nullptr;
        } else if (renderer_ != nullptr && Raster == WindowRaster::Auto) {
          g_gpu = GpuKnown::Yes;
        }
      }
      // No accelerated renderer at all: the game's rasteriser draws.
      const bool own = renderer_ == nullptr;
      if (own && !CreateOwnPicture()) {
        error_ = SDL_GetError();
        if (error_.empty()) error_ = "Cannot create the renderer";
        DestroyDevice();
        return false;
      }
      if (!own) SDL_RenderSetLogicalSize(renderer_, Width, Height);
    }
  }
  if (renderer_ == nullptr) {
    error_ = SDL_GetError();
    if (error_.empty()) error_ = "Cannot create the renderer";
    DestroyDevice();
    return false;
  }
  for (auto& t : textures_)
    if (t.live && !MakeDeviceTexture(t)) {
      error_ = SDL_GetError();
      DestroyDevice();
      return false;
    }
  SDL_RendererInfo info{};
  group_calls_ = backend_ == VideoBackend::Window && SDL_GetRendererInfo(renderer_, &info) == 0 &&
                 (info.flags & SDL_RENDERER_SOFTWARE) == 0;
  // Quads a pixel apart on the logical surface may meet on a screen that
  // shows it smaller.
  float sx = 1, sy = 1;
  if (surface_ == nullptr) SDL_RenderGetScale(renderer_, &sx, &sy);
  const float scale = std::min(sx, sy);
  held_->batch.SetMargin(scale > 0 && scale < 1 ? 1 + static_cast<int>(std::ceil(1 / scale)) : 1);
  return true;
}

bool TPowerGraph::CreateOwnPicture() {
  // The band threads are started once, with the first such picture.
  if (held_->bands == nullptr)
    held_->bands = std::make_unique<PictureBands>(PictureBands::DefaultThreads(std::thread::hardware_concurrency()));
  Uint32 flags = SDL_RENDERER_SOFTWARE;
  if (VSync) flags |= SDL_RENDERER_PRESENTVSYNC;
  present_ = SDL_CreateRenderer(window_, -1, flags);
  if (present_ == nullptr) return false;
  SDL_RenderSetLogicalSize(present_, Width, Height);
  // The picture's alpha byte means nothing on screen: the texture takes
  // the same words as pixels without one, and is copied as they are.
  present_tex_ = SDL_CreateTexture(present_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, Width, Height);
  if (present_tex_ != nullptr)
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, Width, Height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (surface_ != nullptr) {
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    held_->bands->Reserve(static_cast<size_t>(surface_->h) * static_cast<size_t>(surface_->pitch / 4));
    // What the picture moves into when it is first shown is made now, not
    // in the first frame.
    if (renderer_ != nullptr && !VSync) window_picture_.Prepare(window_, surface_);
  }
  return renderer_ != nullptr;
}

void TPowerGraph::ShowOwnPicture() {
  if (window_picture_.Show(window_, surface_)) return;
  SDL_UpdateTexture(present_tex_, nullptr, surface_->pixels, surface_->pitch);
  // The bars beside a picture scaled to a window of another shape.
  SDL_SetRenderDrawColor(present_, 0, 0, 0, 255);
  SDL_RenderClear(present_);
  SDL_RenderCopy(present_, present_tex_, nullptr, nullptr);
  SDL_RenderPresent(present_);
  // The next frames are drawn in the window's surface when it shows them
  // as the presenter would; a wait for the vertical sync is the
  // presenter's alone.
  if (!VSync) window_picture_.MoveIn(window_, surface_);
}

void TPowerGraph::DestroyDevice() {
  held_->Drop();
  for (auto& t : textures_) {
    if (t.tex != nullptr) SDL_DestroyTexture(t.tex);
    t.tex = nullptr;
  }
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  renderer_ = nullptr;
  window_picture_.MoveOut(surface_, false);
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  if (present_tex_ != nullptr) SDL_DestroyTexture(present_tex_);
  present_tex_ = nullptr;
  if (present_ != nullptr) SDL_DestroyRenderer(present_);
  present_ = nullptr;
  if (window_ != nullptr) SDL_DestroyWindow(window_);
  window_ = nullptr;
}

void TPowerGraph::SetVisible(bool visible) {
  visible_ = visible;
  if (window_ == nullptr) return;
  if (visible) SDL_ShowWindow(window_);
  else SDL_HideWindow(window_);
}

bool TPowerGraph::Initialize(VideoBackend backend) {
  if (initialized_) Finalize();
  backend_ = backend;
  ++counts_.initializes;
  if (!CreateDevice()) return false;
  initialized_ = true;
  device_lost_ = false;
  scene_open_ = false;
  ResetClipRect();
  return true;
}

void TPowerGraph::Finalize() {
  if (!initialized_) return;
  ++counts_.finalizes;
  DrawHeld();
  SaveDeviceTexels();
  DestroyDevice();
  initialized_ = false;
  scene_open_ = false;
}

void TPowerGraph::AbandonDevice() {
  held_->Drop();
  if (present_ != nullptr) {
    // The game's own renderer and its textures live in memory and are
    // released; the window's presenter is left with the window.
    for (auto& t : textures_)
      if (t.tex != nullptr) SDL_DestroyTexture(t.tex);
    SDL_DestroyRenderer(renderer_);
  }
  for (auto& t : textures_) t.tex = nullptr;
  renderer_ = nullptr;
  present_tex_ = nullptr;
  present_ = nullptr;
  window_ = nullptr;
  window_picture_.MoveOut(surface_, false);
  if (surface_ != nullptr) SDL_FreeSurface(surface_);
  surface_ = nullptr;
  initialized_ = false;
  scene_open_ = false;
}

bool TPowerGraph::ResetDevice() {
  DrawHeld();
  SaveDeviceTexels();
  DestroyDevice();
  initialized_ = CreateDevice();
  device_lost_ = !initialized_;
  ResetClipRect();
  return initialized_;
}

bool TPowerGraph::MakeDeviceTexture(Texture& t) {
  if (renderer_ == nullptr) return true;
  // Textures the game's rasteriser draws from can be locked: it reads
  // their texels so, and a soft surface's device reset reads them back
  // instead of the program keeping a second copy of each.
  const int access = surface_ == nullptr ? SDL_TEXTUREACCESS_STATIC : SDL_TEXTUREACCESS_STREAMING;
  t.tex = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, access, t.w, t.h);
  if (t.tex == nullptr) return false;
  // A new texture starts transparent black, as a new copy would.
  if (!t.kept.Empty()) {
    std::vector<uint32_t> texels(t.kept.Count());
    if (t.kept.Unpack(texels.data(), texels.size())) SDL_UpdateTexture(t.tex, nullptr, texels.data(), t.w * 4);
  }
  if (!KeepsTexels()) t.kept.Clear();
  return true;
}

void TPowerGraph::SaveDeviceTexels() {
  if (KeepsTexels()) return;
  for (auto& t : textures_) {
    void* data = nullptr;
    int pitch = 0;
    if (!t.live || t.tex == nullptr || SDL_LockTexture(t.tex, nullptr, &data, &pitch) != 0) continue;
    std::vector<uint32_t> texels(static_cast<size_t>(t.w) * static_cast<size_t>(t.h));
    for (int y = 0; y < t.h; ++y)
      std::memcpy(texels.data() + static_cast<size_t>(y) * static_cast<size_t>(t.w),
                  static_cast<const char*>(data) + static_cast<ptrdiff_t>(y) * pitch, static_cast<size_t>(t.w) * 4);
    SDL_UnlockTexture(t.tex);
    t.kept.Pack(texels.data(), texels.size());
  }
}

int TPowerGraph::CreateTexture(int w, int h) {
  if (w < 1 || h < 1 || w > 8192 || h > 8192) return -1;
  int id;
  if (!free_ids_.empty()) {
    id = free_ids_.back();
    free_ids_.pop_back();
  } else {
    id = static_cast<int>(textures_.size());
    textures_.emplace_back();
  }
  Texture& t = textures_[static_cast<size_t>(id)];
  t.w = w;
  t.h = h;
  t.live = true;
  if (KeepsTexels()) t.kept.Fill(0, static_cast<size_t>(w) * static_cast<size_t>(h));
  if (!MakeDeviceTexture(t)) {
    t = Texture{};
    free_ids_.push_back(id);
    return -1;
  }
  ++counts_.textures_created;
  return id;
}

bool TPowerGraph::UploadTexture(int id, const uint32_t* argb_pixels) {
  if (id < 0 || id >= static_cast<int>(textures_.size()) || argb_pixels == nullptr) return false;
  Texture& t = textures_[static_cast<size_t>(id)];
  if (!t.live) return false;
  if (backend_ == VideoBackend::Null) return true;
  SettleHeld();
  if (KeepsTexels()) t.kept.Pack(argb_pixels, static_cast<size_t>(t.w) * static_cast<size_t>(t.h));
  if (t.tex != nullptr) SDL_UpdateTexture(t.tex, nullptr, argb_pixels, t.w * 4);
  return true;
}

void TPowerGraph::ReleaseTexture(int id) {
  if (id < 0 || id >= static_cast<int>(textures_.size())) return;
  Texture& t = textures_[static_cast<size_t>(id)];
  if (!t.live) return;
  SettleHeld();
  if (t.tex != nullptr) SDL_DestroyTexture(t.tex);
  t = Texture{};
  free_ids_.push_back(id);
  ++counts_.textures_released;
}

int TPowerGraph::LiveTextureCount() const {
  int n = 0;
  for (const auto& t : textures_) n += t.live ? 1 : 0;
  return n;
}

SDL_Texture* TPowerGraph::Tex(int id) {
  if (id < 0 || id >= static_cast<int>(textures_.size())) return nullptr;
  return textures_[static_cast<size_t>(id)].tex;
}

void TPowerGraph::SetBlend(SDL_Texture* tex, uint32_t effect) {
  SDL_BlendMode fallback;
  const SDL_BlendMode mode = BlendOf(effect, fallback);
  if (SDL_SetTextureBlendMode(tex, mode) != 0) SDL_SetTextureBlendMode(tex, fallback);
}

void TPowerGraph::SetFilter(SDL_Texture* tex, bool smooth) {
  // Set only when it changes: SDL's OpenGL renderer binds the texture
  // there and then, behind the back of the drawing it has queued.
  const SDL_ScaleMode want = smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest;
  SDL_ScaleMode now = SDL_ScaleModeNearest;
  if (SDL_GetTextureScaleMode(tex, &now) != 0 || now != want) SDL_SetTextureScaleMode(tex, want);
}

void TPowerGraph::ApplyBlend(SDL_Texture* tex, uint32_t effect, bool smooth) {
  SDL_BlendMode fallback;
  const SDL_BlendMode mode = BlendOf(effect, fallback);
  if (tex != nullptr) {
    if (SDL_SetTextureBlendMode(tex, mode) != 0) SDL_SetTextureBlendMode(tex, fallback);
    SDL_SetTextureScaleMode(tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  } else if (renderer_ != nullptr) {
    if (SDL_SetRenderDrawBlendMode(renderer_, mode) != 0) SDL_SetRenderDrawBlendMode(renderer_, fallback);
  }
}

// ------------------------------------------------------------------- frame

void TPowerGraph::Clear(uint32_t colour) {
  ++counts_.clears;
  if (renderer_ == nullptr) return;
  FlushQuads();
  const SDL_Color c = ToSdl(colour);
  SDL_RenderSetClipRect(renderer_, nullptr);
  SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
  const bool words = surface_ != nullptr && surface_->format->BytesPerPixel == 4;
  const uint32_t pixel = words ? SDL_MapRGBA(surface_->format, c.r, c.g, c.b, c.a) : 0;
  if (words && present_ != nullptr && held_->bands != nullptr) {
    // The window's own picture is filled by the band threads with the
    // frame's quads (FlushQuads, before anything reads or draws on it).
    held_->clear = pixel;
  } else {
    // Written now, all of it: the display must be done reading the pixels.
    window_picture_.ReadyToDraw(surface_, true);
    // The software renderer (it draws into surface_) clears by filling the
    // whole surface with the colour as its format maps it, in plain stores
    // (unlike SDL's, which bypass the processor's caches), so the picture
    // stays in them for the quads drawn over it next.
    if (words) FillClip(SurfaceTarget(), pixel);
    else SDL_RenderClear(renderer_);
  }
  if (clip_x_ != 0 || clip_y_ != 0 || clip_w_ != Width || clip_h_ != Height) {
    const SDL_Rect r{clip_x_, clip_y_, clip_w_, clip_h_};
    SDL_RenderSetClipRect(renderer_, &r);
  }
}

void TPowerGraph::BeginScene() {
  ++counts_.begin_scenes;
  scene_open_ = true;
}

void TPowerGraph::EndScene() {
  ++counts_.end_scenes;
  scene_open_ = false;
}

void TPowerGraph::KeepFrame() {
  kept_w_ = Width;
  kept_h_ = Height;
  kept_frame_.resize(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 3);
  if (surface_ != nullptr) {
    SDL_LockSurface(surface_);
    for (int y = 0; y < Height; ++y) {
      const auto* row =
          reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface_->pixels) +
                                            static_cast<size_t>(y) * static_cast<size_t>(surface_->pitch));
      uint8_t* out = kept_frame_.data() + static_cast<size_t>(y) * static_cast<size_t>(Width) * 3;
      for (int x = 0; x < Width; ++x) {
        out[x * 3 + 0] = static_cast<uint8_t>(row[x] >> 16);
        out[x * 3 + 1] = static_cast<uint8_t>(row[x] >> 8);
        out[x * 3 + 2] = static_cast<uint8_t>(row[x]);
      }
    }
    SDL_UnlockSurface(surface_);
    return;
  }
  // The window: read the back buffer before it is presented, as the window
  // shows it (the picture scaled to another shape lies between bars, in
  // pixels of the window's own, more or fewer than the picture's).
  SDL_RenderSetClipRect(renderer_, nullptr);
  int ow = 0, oh = 0;
  SDL_GetRendererOutputSize(renderer_, &ow, &oh);
  kept_frame_.clear();
  if (ow > 0 && oh > 0 && ow <= 8192 && oh <= 8192) {
    kept_w_ = ow;
    kept_h_ = oh;
    kept_frame_.resize(static_cast<size_t>(ow) * static_cast<size_t>(oh) * 3);
    const SDL_Rect whole{0, 0, ow, oh};
    if (SDL_RenderReadPixels(renderer_, &whole, SDL_PIXELFORMAT_RGB24, kept_frame_.data(), ow * 3) != 0)
      kept_frame_.clear();
  }
  ResetClipRect();
}

void TPowerGraph::Present() {
  ++counts_.presents;
  if (renderer_ == nullptr) {
    capture_armed_ = false;
    return;
  }
  DrawHeld();
  if (capture_armed_) {
    capture_armed_ = false;
    KeepFrame();
  }
  if (present_ != nullptr) ShowOwnPicture();
  else SDL_RenderPresent(renderer_);
}

bool TPowerGraph::ReadFrame(std::vector<uint8_t>& rgb, int& w, int& h) {
  if (renderer_ == nullptr) return false;
  if (backend_ == VideoBackend::Soft) {
    FlushQuads();
    KeepFrame();
  }
  if (kept_frame_.empty()) return false;
  rgb = kept_frame_;
  w = kept_w_;
  h = kept_h_;
  return true;
}

void TPowerGraph::WarpPointer(int x, int y) {
  if (backend_ != VideoBackend::Window || window_ == nullptr || renderer_ == nullptr) return;
  int wx = x, wy = y;
  // The game's rasteriser draws in memory: its presenter places the picture.
  SDL_RenderLogicalToWindow(present_ != nullptr ? present_ : renderer_, static_cast<float>(x), static_cast<float>(y),
                            &wx, &wy);
  SDL_WarpMouseInWindow(window_, wx, wy);
}

void TPowerGraph::SetClipRect(int x, int y, int w, int h) {
  QueueQuads();
  clip_x_ = x;
  clip_y_ = y;
  clip_w_ = std::max(0, w);
  clip_h_ = std::max(0, h);
  if (renderer_ == nullptr) return;
  const SDL_Rect r{clip_x_, clip_y_, clip_w_, clip_h_};
  SDL_RenderSetClipRect(renderer_, &r);
}

void TPowerGraph::ResetClipRect() {
  QueueQuads();
  clip_x_ = 0;
  clip_y_ = 0;
  clip_w_ = Width;
  clip_h_ = Height;
  if (renderer_ != nullptr) SDL_RenderSetClipRect(renderer_, nullptr);
}

void TPowerGraph::GetClipRect(int& x, int& y, int& w, int& h) const {
  x = clip_x_;
  y = clip_y_;
  w = clip_w_;
  h = clip_h_;
}

}  // namespace vrl
