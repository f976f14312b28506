// The game's renderer, TPowerGraph: a drawing surface of Width x Height
// pixels, scenes, clear, clip rectangle, drawing offset, textured, coloured,
// scaled and rotated quads, lines, blend effects and present, over the SDL2
// renderer. Three back ends:
//   window  a real window: SDL's accelerated renderer with render batching
//           where there is a GPU; without one (the renderer names a
//           software rasteriser) the picture is drawn by the game's own
//           soft rasteriser, as on the soft surface, and shown through the
//           window's own surface (drawn right in it while the window has
//           the picture's size and no vertical sync is asked for);
//   soft    an off-screen software surface (pixel tests, frame capture);
//   null    nothing drawn, every call counted (headless servers and tests).
// Every back end runs the callers' drawing code; only the pixels differ.
//
// Colours are 32-bit words $AABBGGRR (red in the low byte). Effect words:
// low byte 0 opaque, 1 additive, 2 and 9 alpha blend, 3 alpha-additive,
// 4 multiply (5..8 draw as alpha blend); 0x100 makes the colour's alpha
// scale the texture's alpha, 0x200 mirrors left to right, 0x400 flips top to
// bottom. Scales are in 1/256 of natural size; angles are byte angles (256 a
// full turn): 64 draws the pattern as stored, larger angles turn it clockwise
// on screen (128 a quarter turn clockwise, 0 a quarter turn anticlockwise).
// Unrotated drawings put the pattern's top-left corner at (x, y),
// rotated ones centre it there.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/platform/packed_texels.h"
#include "game/platform/window_surface_picture.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Vertex;

namespace vrl {

enum class VideoBackend { Window, Soft, Null };

// VRL_VIDEO=window|soft|null (read by the caller once at start); an unset
// or unknown value gives the window.
VideoBackend VideoBackendFromText(const char* text);

// Who draws a window's picture: Auto takes the accelerated renderer when a
// GPU is behind it and the game's own rasteriser otherwise; Own and Gpu
// choose one outright.
enum class WindowRaster { Auto, Own, Gpu };

// VRL_RASTER=own|gpu (read by the caller once at start); unset or unknown
// gives Auto.
WindowRaster WindowRasterFromText(const char* text);

// Whether an OpenGL renderer string (GL_RENDERER) names a rasteriser that
// runs on the processor (Mesa's llvmpipe and softpipe, or any "software"
// one), case-insensitively.
bool NamesSoftwareRasteriser(const char* gl_renderer);

constexpr uint32_t kEffectAlphaScale = 0x100;
constexpr uint32_t kEffectMirror = 0x200;
constexpr uint32_t kEffectFlip = 0x400;

// Texture formats (Direct3D numbering) of the start-up's choice of
// opaque and alpha textures.
constexpr int kFormatA8R8G8B8 = 21, kFormatX8R8G8B8 = 22, kFormatR5G6B5 = 23, kFormatA4R4G4B4 = 26;

class TPowerGraph;
struct PixelBox;
struct PictureQuad;
struct SoftTarget;

// The cosine and sine of the turn a rotated drawing gives byte angle
// `angle` ((angle - 64) % 256 steps of 1/256 of a full turn), each the
// very value the library's cosine and sine give for it.
void ByteAngleTurn(int angle, double& cosine, double& sine);

// An image as the renderer draws it: equal patterns laid row by row over one
// or more textures of one size.
struct PowerImage {
  int texture_width = 0, texture_height = 0;
  int pattern_width = 0, pattern_height = 0;
  int pattern_count = 0, pattern_columns = 0, pattern_rows = 0, patterns_per_texture = 0;
  std::vector<int> textures;  // texture ids of the renderer

  bool Initialized() const { return !textures.empty(); }
  // Sets the grid for texture_count textures; a pattern size of 0 takes the
  // texture size. -3 for a bad size or count, or when already initialised;
  // -4 when the renderer refuses a texture (those made so far are released).
  // The textures are created blank; Upload fills them.
  int Initialize(TPowerGraph& graph, int tex_w, int tex_h, int texture_count, int pat_w, int pat_h);
  // Fills texture `index` from tex_w x tex_h A8R8G8B8 pixels (0xAARRGGBB,
  // top row first), taken as they are. -3 when not initialised or the index
  // is out of range.
  int Upload(TPowerGraph& graph, int index, const uint32_t* pixels);
  // Releases the textures; -1 when there was nothing to release.
  int Finalize(TPowerGraph& graph);
  // Texture and corner coordinates of a pattern (clamped into range);
  // false when the image has no textures or no patterns.
  bool PatternCoords(int pattern, bool mirror, bool flip, int& texture, float& u_left, float& v_top, float& u_right,
                     float& v_bottom) const;
  bool RectCoords(int texture_index, int x, int y, int w, int h, bool mirror, bool flip, int& texture, float& u_left,
                  float& v_top, float& u_right, float& v_bottom) const;
};

// What the null back end counts (the others count too).
struct PowerGraphCounts {
  uint64_t clears = 0, begin_scenes = 0, end_scenes = 0, presents = 0;
  uint64_t textured = 0;  // textured quads of every kind
  uint64_t fills = 0;     // coloured rectangles and quads
  uint64_t lines = 0;
  uint64_t textures_created = 0, textures_released = 0;
  uint64_t initializes = 0, finalizes = 0;
  // Pixels the textured quads handed to a renderer cover within the view:
  // the work of filling them, whatever the machine's load.
  double pixels = 0;
  // Quads a GPU renderer was handed in calls that hold a quad crossing the
  // surface's edges: a driver cuts every triangle of such a call on its
  // slower path (edge_quads.h).
  uint64_t cut_quads = 0;
};

struct PowerPoint {
  float x = 0, y = 0;
};

// Rows of pixels the caller keeps, which the game's rasteriser stamps
// decals into and lays over the picture: premultiplied colour and coverage
// (0xAARRGGBB, the colour already weighed by the alpha), transparent at 0.
struct PowerLayer {
  uint32_t* pixels = nullptr;
  int pitch = 0;  // pixels a row
  int width = 0, height = 0;
};

class TPowerGraph {
 public:
  TPowerGraph();
  ~TPowerGraph();
  TPowerGraph(const TPowerGraph&) = delete;
  TPowerGraph& operator=(const TPowerGraph&) = delete;

  // Settings read by Initialize.
  int Width = 640, Height = 480;
  bool Windowed = false;
  // A window without border: the state survives the window being made anew
  // by a device re-creation, as a window that stays would keep it.
  bool Borderless = false;
  bool VSync = false;
  // False (the `software` switch): the window is drawn by the game's own
  // rasteriser, whatever the machine has.
  bool Hardware = true;
  WindowRaster Raster = WindowRaster::Auto;
  bool LowBitDepth = false;
  std::string Caption = "Vorlane";
  // Texture filtering while drawing (on: smooth scaling).
  bool Antialias = true;
  // Refresh rate of a full-screen mode in Hz; 0 keeps the desktop's.
  int RefreshRate = 0;
  // Fill mode of quads: kFillSolid, or kFillWireframe (edges only).
  static constexpr int kFillWireframe = 2, kFillSolid = 3;
  int FillMode = kFillSolid;

  // Creates the device of the back end. False with ErrorText() set.
  bool Initialize(VideoBackend backend);
  // Releases the device and every texture's device copy; the textures'
  // pixels are kept (read back first on the soft surface) so that
  // Initialize or ResetDevice bring them back.
  void Finalize();
  // The display is gone: the window, the renderer and their textures are
  // dropped without a word to the display, which would never answer.
  void AbandonDevice();
  bool IsInitialized() const { return initialized_; }
  // A lost device: creates the renderer again and uploads every live
  // texture from its kept pixels (the soft surface's are read back from
  // the old device first).
  bool ResetDevice();
  // The window back end reports a lost device through this check
  // (SDL_RENDER_DEVICE_RESET / TARGETS_RESET); the main window calls
  // ResetDevice when it has the focus.
  void NoteDeviceLost() { device_lost_ = true; }
  bool DeviceLost() const { return device_lost_; }
  VideoBackend Backend() const { return backend_; }
  // True while the game's own rasteriser draws the picture into a surface
  // in memory: the soft back end, and a window without a GPU.
  bool DrawsOwnPicture() const { return surface_ != nullptr; }
  // Shows or hides the window (a device made while hidden starts hidden).
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  const std::string& ErrorText() const { return error_; }

  // Textures: created and released at load time, never per frame.
  int CreateTexture(int w, int h);  // blank; -1 on failure
  bool UploadTexture(int id, const uint32_t* argb_pixels);
  void ReleaseTexture(int id);
  int LiveTextureCount() const;

  // Frame.
  void Clear(uint32_t colour);
  void BeginScene();
  void EndScene();
  void Present();
  void SetClipRect(int x, int y, int w, int h);
  void ResetClipRect();
  void SetDrawOffset(int x, int y) {
    offset_x_ = x;
    offset_y_ = y;
  }
  int DrawOffsetX() const { return offset_x_; }
  int DrawOffsetY() const { return offset_y_; }
  void GetClipRect(int& x, int& y, int& w, int& h) const;

  // Images.
  void Draw(const PowerImage& img, int x, int y, int pattern, uint32_t effect);
  void DrawScaled(const PowerImage& img, int x, int y, int scale, int pattern, uint32_t effect);
  void DrawColored(const PowerImage& img, int x, int y, uint32_t colour, int pattern, uint32_t effect);
  void DrawColoredScaled(const PowerImage& img, int x, int y, int scale, uint32_t colour, int pattern, uint32_t effect);
  void DrawStretched(const PowerImage& img, int x, int y, int w, int h, int pattern, uint32_t effect);
  void DrawStretchedColored(const PowerImage& img, int x, int y, int w, int h, int pattern, uint32_t colour,
                            uint32_t effect);
  void DrawRotated(const PowerImage& img, double x, double y, int angle, int scale, int pattern, uint32_t effect);
  void DrawRotatedInt(const PowerImage& img, int x, int y, int angle, int scale, int pattern, uint32_t effect);
  void DrawRotatedColored(const PowerImage& img, double x, double y, int angle, int scale, uint32_t colour, int pattern,
                          uint32_t effect);
  // A rectangle of texture `texture_index` of the image, drawn unscaled.
  void DrawPart(const PowerImage& img, int x, int y, int texture_index, int src_x, int src_y, int w, int h,
                uint32_t colour, uint32_t effect);
  // Corners top-left, top-right, bottom-right, bottom-left.
  void TexQuad(const PowerImage& img, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, int pattern,
               uint32_t effect);
  void TexQuadColored(const PowerImage& img, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4,
                      int pattern, uint32_t colour, uint32_t effect);
  // A textured band from (x1, y1) to (x2, y2), half_width pixels to each
  // side. The pattern's texture runs along the band: `shift` pixels of a
  // pattern `period` pixels long are skipped at the start, and `length`
  // pixels of band hold one period, so the pattern repeats along long bands.
  // `start` is the first texel column used across the pattern (usually 0).
  void DrawAlongLine(const PowerImage& img, int x1, int y1, int x2, int y2, int half_width, int start, int shift,
                     int period, int length, uint32_t colour, int pattern, uint32_t effect);

  // Shapes.
  void FillRect(int x, int y, int w, int h, uint32_t colour, uint32_t effect);
  void FillFrameRect(int x, int y, int w, int h, uint32_t outline, uint32_t fill, uint32_t effect);
  void FillQuad(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, uint32_t colour, uint32_t effect);
  void FillQuadGradient(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, uint32_t c1, uint32_t c2,
                        uint32_t c3, uint32_t c4, uint32_t effect);
  void Line(int x1, int y1, int x2, int y2, uint32_t colour, uint32_t effect);
  // A one-pixel alpha-blended line at sub-pixel positions.
  void SmoothLine(double x1, double y1, double x2, double y2, uint32_t colour);

  // Decal layers, where the game's rasteriser draws a window's picture
  // (LayersDecals). StampRotatedColored puts the pattern into the layer as
  // DrawRotatedColored would draw it alpha-blended on a surface whose
  // top-left the layer's is (the drawing offset is not added); false, with
  // nothing stamped, for an effect that is not an alpha blend or a quad the
  // rasteriser does not take. The stamps are queued, and put into the
  // layer in order over the band threads, started by StartStamps, by
  // DrawLayer or by a stamp into another layer, while the calling thread
  // goes on: the layer must stay while they are queued or drawn, and is
  // read after FinishStamps, DrawHeld or the picture is shown. DrawLayer
  // lays the layer's rows over the picture with its top-left at (x, y)
  // plus the drawing offset, within the clip rectangle: each pixel the
  // layer's colour plus the picture's weighed by what the layer leaves
  // uncovered, which is what stamping the decals onto the picture one by
  // one gives, up to rounding. The layer is laid in turn with the quads
  // drawn around it, over the band threads: it is read until DrawHeld (or
  // anything that draws otherwise or shows the picture) and must stay as it
  // is until then; HoldsLayers tells whether any layer is still to be read.
  bool LayersDecals() const { return present_ != nullptr; }
  bool StampRotatedColored(const PowerLayer& layer, const PowerImage& img, double x, double y, int angle, int scale,
                           uint32_t colour, int pattern, uint32_t effect);
  // Whether a stamp of the image's patterns centred on (x, y), scaled,
  // surely puts nothing into the layer, at any angle: its corners all lie
  // well outside it. StampRotatedColored then only answers whether the
  // layer takes such a stamp, as TakesStamp does.
  static bool StampMisses(const PowerLayer& layer, const PowerImage& img, double x, double y, int scale);
  bool TakesStamp(const PowerLayer& layer, const PowerImage& img, int pattern, uint32_t effect);
  void StartStamps();
  void FinishStamps();
  void DrawLayer(const PowerLayer& layer, int x, int y);
  bool HoldsLayers() const;
  // Draws everything held back onto the picture, stamps into layers too.
  void DrawHeld();
  // Waits until no band thread reads any texture or layer handed over
  // before (a thread the system stalled may, after its job was done
  // without it): before one of them is written.
  void SettleBands();
  // DrawHeld, then SettleBands: before a texture or layer is changed or
  // freed.
  void SettleHeld();

  // Frame capture: with capture armed, the next Present keeps a copy of the
  // finished frame. ReadFrame gives the kept copy (window) or the surface
  // (soft) as top-down RGB rows; false with the null back end or before any
  // frame.
  void ArmCapture() { capture_armed_ = true; }
  bool ReadFrame(std::vector<uint8_t>& rgb, int& w, int& h);

  // True when nothing reaches a picture (the null back end): a caller with
  // many quads to hand over may count them with CountTextured instead, as
  // the drawing calls themselves would.
  bool DrawsNothing() const { return renderer_ == nullptr; }
  void CountTextured(uint64_t quads) { counts_.textured += quads; }

  const PowerGraphCounts& Counts() const { return counts_; }
  void ResetCounts() { counts_ = {}; }
  SDL_Window* Window() const { return window_; }
  // Moves the system pointer to (x, y) of the surface, scaled to where that
  // point shows in the window; nothing without a window.
  void WarpPointer(int x, int y);
  // The soft surface with every drawing so far on it (a window's picture
  // too, whose pixels may move to other memory when it is shown), the
  // display done reading the picture last shown.
  SDL_Surface* Surface() {
    FlushForRenderer();
    window_picture_.Settle();
    return surface_;
  }
  // Whether the window's picture is drawn where the display shows it from,
  // with no copy on the way.
  bool PictureInWindow() const { return window_picture_.InWindow(); }
  // Bands of the window's own picture the main thread drew itself because
  // the band thread holding them was stalled, since the picture was made.
  int BandsTakenOver() const;

 private:
  struct Texture {
    SDL_Texture* tex = nullptr;
    int w = 0, h = 0;
    bool live = false;
    // The texels, kept where a device can lose its textures (a window's
    // renderer), and for the soft surface only while its device is made
    // anew; empty otherwise. Packed: most pictures have long runs of one
    // value, and nothing reads them unless a device is made anew.
    PackedTexels kept;
  };
  // Only a window's textures can be lost with their device; the soft
  // surface's textures live in memory the program can read back.
  bool KeepsTexels() const { return backend_ == VideoBackend::Window; }
  void SaveDeviceTexels();
  bool CreateDevice();
  void DestroyDevice();
  bool MakeDeviceTexture(Texture& t);
  SDL_Texture* Tex(int id);
  // The blend of an effect word on a texture (with its filter) or on the
  // renderer's shapes.
  void ApplyBlend(SDL_Texture* tex, uint32_t effect, bool smooth);
  // A texture's blend alone, and its filter alone.
  void SetBlend(SDL_Texture* tex, uint32_t effect);
  void SetFilter(SDL_Texture* tex, bool smooth);
  // A textured quad (corners TL, TR, BR, BL in screen space before the
  // offset) with one colour per corner.
  void Quad(const PowerImage& img, int pattern, const PowerPoint p[4], const uint32_t colour[4], uint32_t effect,
            bool colour_alpha);
  void UvQuad(int texture, const PowerPoint p[4], const float u[4], const float v[4], const uint32_t colour[4],
              uint32_t effect, bool colour_alpha);
  void ColourQuad(const PowerPoint p[4], const uint32_t colour[4], uint32_t effect);
  void RotatedQuad(const PowerImage& img, double x, double y, int angle, int scale, uint32_t colour, int pattern,
                   uint32_t effect, bool colour_alpha);
  // Whether the held quads would drop every quad whose corners lie within
  // `reach` of (x, y) on either axis (before the drawing offset) as wholly
  // outside the view, and nothing else would come of drawing it: such a
  // quad is only counted.
  bool HeldQuadDrops(double x, double y, double reach) const;
  // What a stamp of the pattern with the effect into the layer starts
  // from: -1 when the layer does not take it, 0 when it has nothing to
  // draw, 1 with the quad's texture and its texture coordinates
  // (left, top, right, bottom) set.
  int StampSetUp(const PowerLayer& layer, const PowerImage& img, int pattern, uint32_t effect, PictureQuad& q,
                 float uv[4]);
  // The whole of the 32-bit picture surface as the rasteriser takes it.
  SoftTarget SurfaceTarget() const;
  // The corners of a turned pattern centred on (x, y).
  static void RotatedCorners(const PowerImage& img, double x, double y, int angle, int scale, PowerPoint p[4]);
  // The corners of a quad as the renderer takes them, offset by (dx, dy).
  static void Vertices(const PowerPoint p[4], const float u[4], const float v[4], const uint32_t colour[4],
                       bool colour_alpha, float dx, float dy, SDL_Vertex vert[4]);
  void StretchedQuad(const PowerImage& img, double x, double y, double w, double h, uint32_t colour, int pattern,
                     uint32_t effect, bool colour_alpha);
  void KeepFrame();

  VideoBackend backend_ = VideoBackend::Null;
  bool initialized_ = false;
  bool device_lost_ = false;
  bool capture_armed_ = false;
  bool scene_open_ = false;
  std::string error_;
  // Hands one quad (two triangles 0-1-2, 0-2-3) to the renderer, or its
  // edges in wireframe mode.
  void SubmitQuad(SDL_Texture* tex, const SDL_Vertex vert[4]);
  // Hands `count` solid quads of one texture to the renderer in one call.
  void SubmitQuads(SDL_Texture* tex, const SDL_Vertex* vert, size_t count);
  // Draws the textured quads held back, in their groups (quad_batch.h);
  // called before anything else is drawn, a texture changes, or the
  // picture is read or shown.
  void FlushQuads();
  // FlushQuads before the renderer draws into the picture itself: the
  // display is done reading the picture last shown.
  void FlushForRenderer();
  // Hands the quads the batch holds over before the clip rectangle
  // changes: the renderer draws them at once.
  void QueueQuads();
  // Holds a quad for the window's own picture, within the clip rectangle
  // it is drawn with, to be drawn with the rest of the frame by the next
  // FlushQuads.
  void HoldPictureQuad(int texture, int blend, const SDL_Vertex vert[4], const PixelBox& view);
  // Where quads can show: the clip rectangle within the surface.
  PixelBox View() const;
  // The soft back end draws textured quads into its surface itself,
  // pixel for pixel as SDL would (see soft_quads.h); false leaves the
  // quad to SDL.
  bool SoftQuad(int texture, const SDL_Vertex vert[4]);
  // The same into any 32-bit target, with the blend given.
  bool SoftQuadInto(int texture, const SDL_Vertex vert[4], int blend_mode, uint32_t* pixels, int pitch, int width,
                    int height, int clip_x0, int clip_y0, int clip_x1, int clip_y1);
  SDL_Window* window_ = nullptr;
  bool visible_ = true;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  // A window drawn by the game's rasteriser: the window's own software
  // renderer, which scales the finished picture to the window (and the
  // pointer's position back) as the accelerated one does, and the
  // texture the picture is copied into to be shown. While the picture is
  // drawn in the window's surface, which shows it as it is, neither copies
  // it (the renderer still maps the pointer back).
  SDL_Renderer* present_ = nullptr;
  SDL_Texture* present_tex_ = nullptr;
  WindowSurfacePicture window_picture_;
  // Makes the window's picture surface and its presenter; false with
  // nothing left made.
  bool CreateOwnPicture();
  void ShowOwnPicture();
  bool video_inited_ = false;
  std::vector<Texture> textures_;
  std::vector<int> free_ids_;
  // The textured quads held back for drawing in groups, and the arrays of
  // a group's call.
  struct HeldQuads;
  std::unique_ptr<HeldQuads> held_;
  // The renderer draws many quads in one call as it draws them one by one
  // (a GPU renderer; SDL's software renderer looks at each call's quads).
  bool group_calls_ = false;
  int offset_x_ = 0, offset_y_ = 0;
  int clip_x_ = 0, clip_y_ = 0, clip_w_ = 0, clip_h_ = 0;
  std::vector<uint8_t> kept_frame_;  // RGB rows of the last armed present
  int kept_w_ = 0, kept_h_ = 0;
  PowerGraphCounts counts_;
};

}  // namespace vrl
