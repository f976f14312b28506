// The demo file: eight signature bytes, "VRLDEMO-", then the demo stream as
// one bzip2 stream (block size 9, default work factor). Only the built-in
// bzip2 module exists: a file with any other signature is refused, as is a
// body that is damaged, cut short or that would unpack past the cap.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vrl {

constexpr std::string_view kDemoSignature = "VRLDEMO-";
constexpr size_t kDemoSignatureSize = 8;
// Caps on untrusted sizes: a demo file as read from disk, and the stream it
// unpacks to (an hour of eight players is well under a tenth of it).
constexpr size_t kMaxDemoFileBytes = 64u << 20;
constexpr size_t kMaxDemoStreamBytes = 256u << 20;

enum class DemoFileError {
  kNone,
  kTooShort,      // fewer than the signature's eight bytes
  kBadSignature,  // no module carries the file's signature
  kDamaged,       // the bzip2 body is damaged or ends early
  kTooLarge,      // the stream would pass the cap
  kNoCompressor,  // packing: the compressor failed
};
// One English phrase for a refusal ("the file is damaged", ...).
const char* DemoFileErrorText(DemoFileError error);

// The file image of a stream: the signature and the compressed stream.
DemoFileError PackDemoFile(const std::vector<uint8_t>& stream, std::vector<uint8_t>& file);
// The stream of a file image; on any refusal `stream` is left empty.
DemoFileError UnpackDemoFile(const uint8_t* data, size_t size, std::vector<uint8_t>& stream,
                             size_t max_stream = kMaxDemoStreamBytes);

}  // namespace vrl
