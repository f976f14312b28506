// INI files with Windows profile semantics, for vrlsetup.ini shared by the
// game, the chat program and the settings program: section and key names are
// case-insensitive, the first match wins, values are read raw (only the
// blanks around them are trimmed), and writing a key keeps every other line
// of the file as it was. A UTF-8 byte-order mark at the start of the text is
// not part of its first line; a file read with one is written with one. A
// UTF-16 file is held as UTF-8, so that every line is written back as it
// was read, in UTF-16 with its mark again; its names and values reach the
// caller in the charset it takes (8-bit for the game and the settings
// program, UTF-8 for the chat program). 8-bit sections that earlier
// versions appended after a UTF-16 file's text are read with it, and the
// whole file is written back in UTF-16.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_encoding.h"

namespace vrl {

class IniFile {
 public:
  IniFile() = default;
  explicit IniFile(std::string path, TextCharset charset = TextCharset::kWindows1252)
      : path_(std::move(path)), charset_(charset) {
    Reload();
  }

  // Reads the file again; a missing or unreadable file reads as empty.
  void Reload();
  // Parses a file's bytes in place of its contents (also used by tests).
  void LoadFromText(std::string_view text, TextCharset charset = TextCharset::kWindows1252);
  std::string ToText() const;
  // The line saying which characters of the file (named as `file`) could
  // not be read, or empty: of its names and values, only those the caller
  // has read since the file was read, each once (the others are kept as
  // they are and written back whole), and every broken place of its UTF-16
  // text.
  std::string LossLine(std::string_view file) const { return DecodeLossLine(file, unrepresentable_read_, broken_); }
  // Writes the file (through a temporary and a rename). mode: permission
  // bits for a new file. Returns false when it could not be written.
  bool Save(unsigned mode = 0644) const;
  bool SaveAs(const std::string& path, unsigned mode = 0644) const;

  bool HasSection(std::string_view section) const;
  bool HasKey(std::string_view section, std::string_view key) const;
  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // A value that is not a whole number (decimal, or hex with "$" or "0x")
  // gives the default.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;
  std::vector<std::string> SectionNames() const;
  std::vector<std::string> SectionKeys(std::string_view section) const;

  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void WriteBool(std::string_view section, std::string_view key, bool value);
  void DeleteKey(std::string_view section, std::string_view key);
  void EraseSection(std::string_view section);

  const std::string& Path() const { return path_; }

 private:
  // Index of the header line of the first section with that name, or -1.
  int FindSection(std::string_view section) const;
  // Index of the first line of the key inside the section at `header`, or -1.
  int FindKey(int header, std::string_view key) const;
  int SectionEnd(int header) const;  // index after the section's last line
  // Whether the lines hold UTF-8 for a caller that takes 8-bit text.
  bool Converts() const { return IsUtf16(encoding_) && charset_ == TextCharset::kWindows1252; }
  // What the caller reads of a line: its name, or its value.
  enum ReadPart : uint8_t { kNameRead = 1, kValueRead = 2 };
  // The caller's text as the lines hold it, and back: `held` is that part
  // of line `line`, whose lost characters count once.
  std::string Held(std::string_view text) const;
  std::string Given(std::string_view held, size_t line, ReadPart part) const;
  // Changes to the lines, which keep what was read of each in step.
  void InsertLine(size_t at, std::string line);
  void EraseLines(size_t from, size_t to);
  std::string path_;
  std::vector<std::string> lines_;
  mutable std::vector<uint8_t> parts_read_;  // by line: the ReadParts whose loss is counted
  TextCharset charset_ = TextCharset::kWindows1252;
  FileEncoding encoding_ = FileEncoding::kPlain;
  mutable size_t unrepresentable_read_ = 0;
  size_t broken_ = 0;
};

// Parses a whole number as the settings code does: optional sign, decimal,
// or hexadecimal after "$" or "0x". False when it is not one or overflows.
bool ParseInt32(std::string_view text, int32_t& out);

}  // namespace vrl
