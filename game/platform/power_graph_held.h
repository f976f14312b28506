// What the files of the window back end (power_graph.cpp,
// power_graph_quads.cpp) share: the quads the back end holds before it hands
// them on, and the colour of a vertex as SDL takes it (inline: every vertex
// of every quad is converted).
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "game/platform/edge_quads.h"
#include "game/platform/picture_quads.h"
#include "game/platform/power_graph.h"
#include "game/platform/quad_batch.h"

namespace vrl {

// Game colour $AABBGGRR to an SDL colour.
inline SDL_Color ToSdl(uint32_t c) {
  return SDL_Color{static_cast<Uint8>(c & 0xFF), static_cast<Uint8>((c >> 8) & 0xFF),
                   static_cast<Uint8>((c >> 16) & 0xFF), static_cast<Uint8>(c >> 24)};
}

// Quads held at most for a renderer that draws them one by one.
constexpr size_t kHeldOneByOne = 512;

struct TPowerGraph::HeldQuads {
  QuadBatch batch;
  EdgeQuads edges;
  std::vector<SDL_Vertex> vertices;  // a group's quads that SDL takes
  std::vector<int> indices;
  // A GPU renderer's texture filter is read when SDL draws what it has
  // queued, so every quad of a texture in that queue gets the filter of
  // the texture's last drawing call: the filter of each texture's last
  // call since the last hand-over (-1: none), and those textures.
  std::vector<int8_t> filters;
  std::vector<int> filtered;
  // A window's own picture: the quads queued since it was last drawn, in
  // drawing order, the threads that draw them (started with the first such
  // picture), the pixels counter when it was last drawn and the pixels of
  // the layers queued. The quads drawn last are kept as they are while the
  // next ones are held: a band thread the system stalled may read them
  // until the next job is done.
  std::vector<PictureQuad> picture, picture_drawn;
  // What the picture's last quad was drawn with (its texture's texels,
  // blend and filter), looked up again only when the texture, blend or
  // filter changes, and forgotten whenever held quads are handed on
  // (before any texture changes or goes).
  struct Drawn {
    int texture = -1, blend = 0;
    bool smooth = false, found = false;
    PictureQuad quad;
    void Forget() { texture = -1; }
  } drawn;
  std::unique_ptr<PictureBands> bands;
  double pixels_flushed = 0;
  double layer_pixels = 0;
  // A clear of the window's own picture not yet done: the band threads
  // fill the picture with the pixel as they draw the quads queued after it.
  std::optional<uint32_t> clear;
  // Stamps queued for a decal layer, and the pixels they cover; the
  // stamps the band threads are drawing (StartStamps), kept until they
  // are done, and those drawn before them, kept until the job after them
  // is done (a stalled band thread may still read them).
  std::vector<PictureQuad> stamps, stamps_drawn, stamps_before;
  PowerLayer stamp_layer;
  double stamp_pixels = 0;
  void DropStamps() {
    stamps.clear();
    stamp_pixels = 0;
  }
  // Everything held for a device that goes: nothing of it may be drawn
  // on the next one.
  void Drop() {
    if (bands != nullptr) bands->Quiet();
    DropStamps();
    batch.Clear();
    picture.clear();
    drawn.Forget();
    layer_pixels = 0;
    clear.reset();
    filtered.clear();
    filters.clear();
  }
};

}  // namespace vrl
