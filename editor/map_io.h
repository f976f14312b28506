// Opening and saving maps. A map is read whole into a staging copy and
// taken into the editor only when every part of it was read, so a refused
// file leaves the map being edited as it was. Saving builds the whole file
// in memory and writes it through a temporary file and a rename, so a
// refused or failed save leaves the file on disk as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/editor_state.h"

namespace vrl::editor {

// Opens map bytes: "VMAP" or "VDEM", version 3. On success the grid is
// emptied and refilled, the size, title, author, background, objects,
// locations and palette are the file's, and nothing is being edited. On
// refusal `message` says why (naming `path`) and the state is unchanged.
bool OpenMapBytes(EditorState& s, const uint8_t* data, size_t size, const std::string& path, std::string& message);
// The same for a file on disk; a missing, unreadable or oversized file is
// refused with a message.
bool OpenMapFile(EditorState& s, const std::string& path, std::string& message);

// Shown when the palette cannot be compressed; the map is saved without it.
inline constexpr char kPaletteNotCompressed[] =
    "ERROR: Cannot compress palette file... may be source file does not exists...";

// The map file of the state: header, the map's cells, the used object slots
// in slot order, the palette and the used locations. False (with a
// message) when the format cannot carry the map; true with a message when
// the palette had to be left out.
bool BuildMapFile(const EditorState& s, std::vector<uint8_t>& out, std::string& message);
// Builds and writes the file; the old file stays whole unless the new one
// was written completely. `message` as BuildMapFile's, or why the file
// could not be written.
bool SaveMapFile(const EditorState& s, const std::string& path, std::string& message);

// Converts an old-version map (versions 0..2) into the editor: the codes
// and objects of the old format are brought to the current ones, and the
// map comes without locations and without a palette. `kept_walls` counts
// the cells of old codes 238..255 kept as walls. A refused file leaves the
// state unchanged, with `message` saying why.
bool ConvertOldMapBytes(EditorState& s, const uint8_t* data, size_t size, const std::string& path, std::string& message,
                        int& kept_walls);
bool ConvertOldMapFile(EditorState& s, const std::string& path, std::string& message, int& kept_walls);

}  // namespace vrl::editor
