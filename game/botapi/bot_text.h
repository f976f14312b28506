// Texts and buffers that cross the plug-in boundary, and the one line a
// refused plug-in call prints.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vrl {

// Bytes the plug-in handed over: an address and how many bytes may be read
// there (a short-string buffer: 256).
struct PluginBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
};
constexpr size_t kShortStringBuffer = 256;
inline PluginBytes ShortStringAt(const uint8_t* p) { return {p, p ? kShortStringBuffer : 0}; }

// The short string in `in`: its length byte, then that many characters.
// False (and `out` empty) when there is no buffer or it holds fewer
// characters than its length byte says.
bool ReadPluginText(PluginBytes in, std::string& out);

// Writes `text` as a short string into a 256-byte buffer, cut to 255.
void WriteShortString(uint8_t* buffer, std::string_view text);

// A refused plug-in call: one console line per routine and kind of fault
// for the whole run, not one per frame.
void BotFault(std::string_view routine, std::string_view fault);
// The same with a line of its own, printed once for `key`.
void BotFaultLine(std::string_view key, std::string_view line);
// Tests: every fault may be reported again.
void ForgetBotFaults();

}  // namespace vrl
