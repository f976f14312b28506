// The bytes of text of 16-bit characters saved as UTF-16 with its mark, as
// Notepad saves "Unicode" (little endian) and "Unicode big endian".
#pragma once
#include <string>
#include <string_view>

namespace vrltest {

inline std::string Utf16Bytes(std::u16string_view text, bool big) {
  std::string out = big ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    out.push_back(static_cast<char>(big ? u >> 8 : u & 0xFF));
    out.push_back(static_cast<char>(big ? u & 0xFF : u >> 8));
  }
  return out;
}

}  // namespace vrltest
