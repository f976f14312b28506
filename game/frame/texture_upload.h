// The texture table of the main window (Tmainform.Images and the fonts) and
// its upload into the renderer: every image of the table has a renderer
// copy that is brought up to date whenever the image was loaded or released
// since the last upload.
#pragma once
#include <memory>

#include "game/assets/texture_table.h"
#include "game/platform/power_graph.h"

namespace vrl {

class TVTDb;
struct ModelSheetRequest;

TextureTable& Textures();
// The graphics archives (1 = graph.d, 2 = graph2.d): the start-up opens
// them, and they stay open for the whole run (device rebuilds reload from
// them). OpenArchive is null before the start-up opened them.
std::unique_ptr<TVTDb>& GraphArchive(int n);
const TVTDb* OpenArchive(int n);

// The renderer's copy of a slot (0..5000) or font (0..6), uploaded first
// when stale. An out-of-range slot gives an empty image, which draws
// nothing. (Img is defined below.)
const PowerImage& FontImg(int font);

namespace texture_upload_detail {
// What Img needs to hand out a slot's copy without a call: the generation
// of the table image the copy was made from, its value at the upload, and
// the copy. Until the slot is uploaded, and again once its copy is
// released, the generation read is kNotSynced's, which never matches; a
// slot whose image has a new generation since (a new load, a release)
// takes the full path too, which uploads it again.
inline constexpr uint32_t kNotSynced = 0;
struct SyncedSlot {
  const uint32_t* source_generation = &kNotSynced;
  uint32_t generation = ~kNotSynced;
  const PowerImage* image = nullptr;
};
extern SyncedSlot g_synced_slots[kImageSlots];
const PowerImage& ImgUpload(int slot);
}  // namespace texture_upload_detail

// Nearly every call of the frame asks for a slot already up to date, which
// is handed out here without a call.
inline const PowerImage& Img(int slot) {
  if (static_cast<unsigned>(slot) < static_cast<unsigned>(kImageSlots)) {
    const auto& s = texture_upload_detail::g_synced_slots[slot];
    if (*s.source_generation == s.generation) return *s.image;
  }
  return texture_upload_detail::ImgUpload(slot);
}
// The pattern size of a slot's picture (0 x 0 for an empty slot).
void ImagePatternSize(int slot, int& width, int& height);
// Uploads every stale image (after a load).
void UploadAllTextures();
// The program sets this at start-up: once an image or font is uploaded,
// the table's own texels are freed, as nothing in the game reads them
// afterwards (a reload reads the files again). Off by default, so tools
// and tests can still look at the texels they loaded.
void SetReleaseTexelsAfterUpload(bool release);

// Tmainform.LoadGrafix: the named slots and fonts from the archives, then
// the upload; once the start-up is over, the player models are rescanned.
void LoadAllGrafix();
// Slot 48 again from the loaded map's brick palette (MapInfo's
// PaletteStream), or empty when the map has none: the map loader's hook.
void ReloadPaletteTexture();
// Tmainform.FinalizeAll: releases the textures of every font and image
// (the objects stay, so LoadAllGrafix can fill them again).
void FinalizeAll();

// Loads one sprite sheet of a player model into its slot (the sound and
// model code asks for it through its host table).
bool LoadModelSheet(const ModelSheetRequest& sheet);

}  // namespace vrl
