#include "common/utf16_text.h"

namespace vrl {
namespace {

// A byte of 8-bit ASCII text: a printable character, a tab or a line break.
bool AsciiTextByte(unsigned char b) { return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b < 0x7F); }

}  // namespace

size_t Utf16TextSize(std::string_view body, bool big_endian) {
  const size_t units = body.size() / 2;
  size_t after_low = 0;          // pairs up to the last character below U+0100
  bool eight_bit_after = false;  // a pair after it that is 8-bit text
  for (size_t i = 0; i < units; ++i) {
    const auto first = static_cast<unsigned char>(body[2 * i]), second = static_cast<unsigned char>(body[2 * i + 1]);
    const unsigned char high = big_endian ? first : second, low = big_endian ? second : first;
    if (high == 0 && low != 0) {
      after_low = i + 1;
      eight_bit_after = false;
    } else if ((high == 0 && low == 0) || (AsciiTextByte(high) && AsciiTextByte(low))) {
      eight_bit_after = true;
    }
  }
  // Sections appended as 8-bit text end with their line break, so a tail
  // after UTF-16 text counts as 8-bit only when the file's last byte is
  // one: a last UTF-16 line without its break, made of characters whose
  // two bytes are both ASCII (many CJK letters), stays UTF-16.
  const bool whole_eight_bit_lines = after_low == 0 || body.back() == '\n';
  return eight_bit_after && whole_eight_bit_lines ? 2 * after_low : body.size();
}

}  // namespace vrl
