// The texture table of the main window (Tmainform.Images and the fonts) and
// its upload into the renderer: every image of the table has a renderer
// copy that is brought up to date whenever the image was loaded or released
// since the last upload.
#pragma once
#include "game/assets/texture_table.h"
#include "game/platform/power_graph.h"

namespace vrl {

class TVTDb;
struct ModelSheetRequest;

TextureTable& Textures();
// The open graphics archives (1 = graph.d, 2 = graph2.d); null before the
// start-up opened them.
const TVTDb* OpenArchive(int n);

// The renderer's copy of a slot (0..5000) or font (0..6), uploaded first
// when stale. An out-of-range slot gives an empty image, which draws
// nothing.
const PowerImage& Img(int slot);
const PowerImage& FontImg(int font);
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
