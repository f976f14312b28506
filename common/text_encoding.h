// The encodings text files come in from the editors players use: 8-bit text
// (the Windows code page, Windows-1252), UTF-8 with or without a byte-order
// mark, and UTF-16 with its mark (Notepad's "Unicode", FF FE, and "Unicode
// big endian", FE FF). The game's fonts and strings are 8-bit, so its readers
// take Windows-1252 bytes; the chat program's settings are UTF-8. A UTF-16
// file is decoded to what the reader takes and can be written back in the
// encoding it was read in; 8-bit and UTF-8 text stays byte for byte. A file
// is UTF-16 only when its bytes after the mark are UTF-16 text
// (utf16_text.h): 8-bit text that starts with the same two bytes reads as
// the 8-bit text it is, those two bytes included. A file saved with its mark
// once more by a tool that read it as plain text starts with two marks (EF
// BB BF twice, FF FE and U+FEFF, or a UTF-8 mark before a UTF-16 file):
// every mark before the text is taken. The text after the marks is decoded
// once, and never again.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace vrl {

// How a file's bytes are stored, from its byte-order mark and, for UTF-16,
// its bytes.
enum class FileEncoding { kPlain, kUtf8Mark, kUtf16Le, kUtf16Be };
// What a reader takes.
enum class TextCharset { kWindows1252, kUtf8 };

FileEncoding DetectFileEncoding(std::string_view bytes);
inline bool IsUtf16(FileEncoding e) { return e == FileEncoding::kUtf16Le || e == FileEncoding::kUtf16Be; }

// The bytes EF BB BF of a UTF-8 byte-order mark.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// The text without the UTF-8 byte-order marks at its very start (a mark
// anywhere else is text and stays).
std::string_view SkipByteOrderMark(std::string_view text);

struct DecodedText {
  std::string text;  // without the byte-order mark
  FileEncoding encoding = FileEncoding::kPlain;
  size_t unrepresentable = 0;  // characters the charset has no code for, each read as "?"
  size_t broken = 0;           // unpaired surrogates (read as "?") and an odd last byte (dropped)
};

// The text of a file's bytes in `charset`, after its marks. Bytes after a
// file's UTF-16 text that are not UTF-16 (8-bit sections that earlier
// versions of the settings programs appended) are read as 8-bit text after
// it; the text is then written back whole in UTF-16.
DecodedText DecodeTextFile(std::string_view bytes, TextCharset charset = TextCharset::kWindows1252);
// The bytes of a file holding `text` (in `charset`) in `encoding`, its mark
// first.
std::string EncodeTextFile(std::string_view text, FileEncoding encoding,
                           TextCharset charset = TextCharset::kWindows1252);

// Between the two charsets. A character Windows-1252 has no code for becomes
// "?" and is counted in `unrepresentable`.
std::string Utf8ToWindows1252(std::string_view text, size_t& unrepresentable);
std::string Windows1252ToUtf8(std::string_view text);

// The one line saying that reading `file` lost characters; empty when
// nothing was lost.
std::string DecodeLossLine(std::string_view file, size_t unrepresentable, size_t broken);
inline std::string DecodeLossLine(std::string_view file, const DecodedText& d) {
  return DecodeLossLine(file, d.unrepresentable, d.broken);
}

}  // namespace vrl
