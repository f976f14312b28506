/*
 * Converts plug-in short strings to and from host strings, and reports refused calls. BotFault
 * builds a key from routine and fault and passes it to BotFaultLine, which remembers printed keys
 * in one shared set until ForgetBotFaults empties it.
 */
#include "game/botapi/bot_text.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "game/botapi/bot_host.h"
#include "game/frame/frame_state.h"
#include "game/world/ports/console_print.h"

namespace vrl {

namespace {

std::set<std::string>& Reported() {
  static std::set<std::string> reported;
  return reported;
}

}  // namespace

bool ReadPluginText(PluginBytes in, std::string& out) {
  out.clear();
  if (in.data == nullptr || in.size == 0) return false;
  const size_t n = in.data[0];
  // The size is at least 1 here, so the subtraction cannot wrap.
  if (n > in.size - 1) return false;
  out.assign(reinterpret_cast<const char*>(in.data + 1), n);
  return true;
}

void WriteShortString(uint8_t* buffer, std::string_view text) {
  if (buffer == nullptr) return;
  const size_t n = std::min<size_t>(text.size(), kShortStringBuffer - 1);
  buffer[0] = static_cast<uint8_t>(n);
  // An empty view may hold a null pointer, which memcpy must not be given.
  if (n != 0) std::memcpy(buffer + 1, text.data(), n);
}

void BotFault(std::string_view routine, std::string_view fault) {
  const std::string key = std::string(routine) + ": " + std::string(fault);
  BotFaultLine(key, "^1" + BotDll().BotDllName + ": " + key + " (call refused)");
}

void BotFaultLine(std::string_view key, std::string_view line) {
  // insert reports true just for a new key, so repeats print nothing.
  if (Reported().insert(std::string(key)).second) ConsolePrint(line);
}

void ForgetBotFaults() { Reported().clear(); }

}  // namespace vrl
