// The demo file: eight signature bytes naming the compression module, then
// that module's compressed form of the demo stream. Module 0 is built in:
// signature "VRLDEMO-", one bzip2 stream (block size 9, default work
// factor); recording always uses it. Optional module libraries beside the
// program widen what playback reads. A file that no module carries, a body
// that is damaged or cut short, one that would unpack past the cap, and an
// unpacking that a stop signal interrupts are all refused.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/power_arc.h"

namespace vrl {

// Module 0's signature, which every recording carries.
inline constexpr char kDemoSignatureText[] = "VRLDEMO-";
constexpr std::string_view kDemoSignature = kDemoSignatureText;
constexpr size_t kDemoSignatureSize = 8;
// Caps on untrusted sizes. The stream: every demo the game has ever
// recorded fits (an hour of eight players who all keep moving records about
// 30 MB); the file: the stream's cap with room for a compressor that cannot
// shrink it.
constexpr size_t kMaxDemoStreamBytes = 256u << 20;
constexpr size_t kMaxDemoFileBytes = kMaxDemoStreamBytes + (kMaxDemoStreamBytes >> 6) + kDemoSignatureSize;
// A stream up to this size is unpacked in one pass. A larger one is only
// measured on that pass (its first bytes kept, the rest counted) and then
// unpacked again into memory of its exact size, so a body that unpacks past
// the cap is refused holding no more than this.
constexpr size_t kDemoOnePassBytes = 64u << 20;

// The optional module libraries tried at start, in this order, as found
// beside the program (".dll" read as ".so").
constexpr const char* kOptionalDemoModules[] = {"PowerRANK.dll", "PowerZIP.dll", "PowerPPM.dll"};

// Module 0's description.
const TPowerArcModuleInfo& BZModuleInfo();
// The game's registry (module 0 registered from the start).
PowerArc& DemoModules();
// The registry built at start: module 0, then each optional library that
// exists beside the program. One line per library that is there but
// refused; a missing one is skipped without a word. Returns those lines,
// each handed to `refused` (when given) as soon as it is known.
std::vector<std::string> RegisterDemoModules(const std::string& program_dir,
                                             const std::function<void(const std::string&)>& refused = nullptr);
// Releases the module libraries at the end.
void UnloadDemoModules();

enum class DemoFileError {
  kNone,
  kTooShort,      // fewer than the signature's eight bytes
  kBadSignature,  // no module carries the file's signature
  kDamaged,       // the body is damaged or ends early
  kTooLarge,      // the stream would pass the cap
  kNoCompressor,  // packing: the compressor failed
  kStopped,       // a stop signal arrived while unpacking
};
// One English phrase for a refusal ("the file is damaged", ...).
const char* DemoFileErrorText(DemoFileError error);

// The file image of a stream: module 0's signature and the compressed
// stream.
DemoFileError PackDemoFile(const std::vector<uint8_t>& stream, std::vector<uint8_t>& file);
// The stream of a file image; on any refusal `stream` is left empty.
// Memory follows what the body really unpacks to: at most `one_pass` bytes
// until the whole stream is known to fit `max_stream`.
DemoFileError UnpackDemoFile(const uint8_t* data, size_t size, std::vector<uint8_t>& stream,
                             size_t max_stream = kMaxDemoStreamBytes, size_t one_pass = kDemoOnePassBytes);

}  // namespace vrl
