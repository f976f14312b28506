#include "common/text_encoding.h"

#include <array>
#include <cstdint>
#include <optional>

#include "common/utf16_text.h"

namespace vrl {
namespace {

// Windows-1252 bytes 0x80..0x9F; the five it leaves free stand for the C1
// controls of the same number, as Windows converts them.
constexpr std::array<char32_t, 32> kHighCodes = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                                 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodeOfByte(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHighCodes[b - 0x80] : b; }

std::optional<char> ByteOfCode(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (size_t i = 0; i < kHighCodes.size(); ++i)
    if (kHighCodes[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The next character of UTF-8 text at `at`, which moves past it. A byte
// that does not start a well-formed sequence is read as the Windows-1252
// character of that byte, so no text is ever dropped.
char32_t NextUtf8(std::string_view text, size_t& at) {
  const auto b = static_cast<unsigned char>(text[at]);
  const size_t more = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? (b < 0xF0 ? 2 : 0) : b >= 0xC2 ? 1 : 0;
  if (b >= 0x80 && more > 0 && at + more < text.size()) {
    char32_t c = b & (0x3F >> more);
    bool ok = true;
    for (size_t k = 1; k <= more && ok; ++k) {
      const auto n = static_cast<unsigned char>(text[at + k]);
      ok = (n & 0xC0) == 0x80;
      c = (c << 6) | (n & 0x3F);
    }
    const char32_t least = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (ok && c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF)) {
      at += more + 1;
      return c;
    }
  }
  ++at;
  return CodeOfByte(b);
}

void AppendInCharset(std::string& out, char32_t c, TextCharset charset, size_t& unrepresentable) {
  if (charset == TextCharset::kUtf8) return AppendUtf8(out, c);
  if (const auto b = ByteOfCode(c)) return out.push_back(*b);
  out.push_back('?');
  ++unrepresentable;
}

void AppendUnit(std::string& out, char32_t unit, bool big_endian) {
  const char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
  out.push_back(big_endian ? hi : lo);
  out.push_back(big_endian ? lo : hi);
}

// Where a file's text starts and how it is stored. Tools that read a
// marked file as plain text and save it with a mark again leave two marks
// (or more): every UTF-8 mark at the start is taken, and a UTF-16 mark
// after them is taken when UTF-16 text follows it.
struct Layout {
  FileEncoding encoding = FileEncoding::kPlain;
  size_t start = 0;       // the bytes of the marks
  size_t utf16_size = 0;  // for UTF-16, how many bytes after `start` are UTF-16 text
};

Layout Detect(std::string_view bytes) {
  Layout l;
  l.start = bytes.size() - SkipByteOrderMark(bytes).size();
  if (l.start > 0) l.encoding = FileEncoding::kUtf8Mark;
  const std::string_view rest = bytes.substr(l.start);
  const bool little = rest.substr(0, 2) == "\xFF\xFE", big = rest.substr(0, 2) == "\xFE\xFF";
  if (!little && !big) return l;
  const std::string_view body = rest.substr(2);
  const size_t utf16_size = Utf16TextSize(body, big);
  // The mark alone is an empty UTF-16 file, as Notepad saves one; after a
  // UTF-8 mark it is 8-bit text.
  if (utf16_size == 0 && (!body.empty() || l.start > 0)) return l;
  return {big ? FileEncoding::kUtf16Be : FileEncoding::kUtf16Le, l.start + 2, utf16_size};
}

// Bytes of UTF-16 text (after the mark) in `charset`. A U+FEFF before the
// text is a mark too (a file saved with a mark once more), and skipped.
void AppendUtf16(DecodedText& d, std::string_view body, bool big_endian, TextCharset charset) {
  const size_t units = body.size() / 2;
  if (body.size() % 2 != 0) ++d.broken;  // a last byte without its pair
  d.text.reserve(d.text.size() + units);
  const auto unit_at = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(body[2 * i]), b = static_cast<unsigned char>(body[2 * i + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  size_t i = 0;
  while (i < units && unit_at(i) == 0xFEFF) ++i;
  for (; i < units; ++i) {
    char32_t c = unit_at(i);
    if (c >= 0xD800 && c <= 0xDFFF) {
      const char32_t next = i + 1 < units ? unit_at(i + 1) : 0;
      if (c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (next - 0xDC00);
        ++i;
      } else {
        ++d.broken;
        d.text.push_back('?');
        continue;
      }
    }
    AppendInCharset(d.text, c, charset, d.unrepresentable);
  }
}

// 8-bit text in `charset`: as it is for 8-bit readers; for UTF-8 readers
// UTF-8 stays and any other byte is its Windows-1252 character.
void AppendEightBit(std::string& out, std::string_view text, TextCharset charset) {
  if (charset == TextCharset::kWindows1252) {
    out += text;
    return;
  }
  for (size_t at = 0; at < text.size();) AppendUtf8(out, NextUtf8(text, at));
}

}  // namespace

FileEncoding DetectFileEncoding(std::string_view bytes) { return Detect(bytes).encoding; }

std::string_view SkipByteOrderMark(std::string_view text) {
  while (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) text.remove_prefix(kByteOrderMark.size());
  return text;
}

DecodedText DecodeTextFile(std::string_view bytes, TextCharset charset) {
  DecodedText d;
  const Layout l = Detect(bytes);
  d.encoding = l.encoding;
  const std::string_view body = bytes.substr(l.start);
  if (!IsUtf16(d.encoding)) {
    d.text = body;
    return d;
  }
  // UTF-16 text, then whatever 8-bit text earlier versions appended to it.
  AppendUtf16(d, body.substr(0, l.utf16_size), d.encoding == FileEncoding::kUtf16Be, charset);
  AppendEightBit(d.text, body.substr(l.utf16_size), charset);
  return d;
}

std::string EncodeTextFile(std::string_view text, FileEncoding encoding, TextCharset charset) {
  if (encoding == FileEncoding::kPlain) return std::string(text);
  if (encoding == FileEncoding::kUtf8Mark) return std::string(kByteOrderMark) + std::string(text);
  const bool big_endian = encoding == FileEncoding::kUtf16Be;
  std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  out.reserve(2 + 2 * text.size());
  for (size_t at = 0; at < text.size();) {
    const char32_t c =
        charset == TextCharset::kUtf8 ? NextUtf8(text, at) : CodeOfByte(static_cast<unsigned char>(text[at++]));
    if (c >= 0x10000) {
      AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10), big_endian);
      AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), big_endian);
    } else {
      AppendUnit(out, c, big_endian);
    }
  }
  return out;
}

std::string Utf8ToWindows1252(std::string_view text, size_t& unrepresentable) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();)
    AppendInCharset(out, NextUtf8(text, at), TextCharset::kWindows1252, unrepresentable);
  return out;
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char b : text) AppendUtf8(out, CodeOfByte(static_cast<unsigned char>(b)));
  return out;
}

std::string DecodeLossLine(std::string_view file, size_t unrepresentable, size_t broken) {
  if (unrepresentable == 0 && broken == 0) return {};
  std::string line = std::string(file) + ": ";
  if (unrepresentable > 0)
    line += std::to_string(unrepresentable) + (unrepresentable == 1 ? " character" : " characters") +
            " of its text cannot be held as 8-bit text and " + (unrepresentable == 1 ? "is" : "are") + " read as \"?\"";
  if (unrepresentable > 0 && broken > 0) line += "; ";
  if (broken > 0)
    line += "its UTF-16 text has " + std::to_string(broken) + (broken == 1 ? " broken place" : " broken places") +
            " (an unpaired surrogate or an odd last byte), read as \"?\" or dropped";
  return line;
}

}  // namespace vrl
