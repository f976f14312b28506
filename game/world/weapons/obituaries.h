// The console line that every death prints: victim, killer and weapon, or
// the self-inflicted and world forms.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vrl {

struct Tplayer;
struct TMonoSprite;

// Obituary modes of PrintObituary.
constexpr uint8_t OBIT_KILL = 0, OBIT_SUICIDE = 1;

// From the live objects (the deciding side): mode 0 a kill, 1 a suicide,
// 3..6 a world cause.
void PrintObituary(const Tplayer& victim, const TMonoSprite& obj, uint8_t mode);
// From a message or a demo record: killer name, weapon 0..8, cause 0..7.
void PrintObituaryEvent(const Tplayer& victim, std::string_view killer, uint8_t weapon, uint8_t cause);

// Builds the line into `out` (at most `cap` - 1 characters, NUL-ended) and
// returns its length; 0 when the combination prints nothing.
size_t FormatObituary(char* out, size_t cap, std::string_view victim, std::string_view killer, uint8_t weapon,
                      uint8_t cause);

}  // namespace vrl
