#include "game/demo/demo_container.h"

#include <algorithm>

#include "common/bzip2_codec.h"

namespace vrl {

const char* DemoFileErrorText(DemoFileError error) {
  switch (error) {
    case DemoFileError::kNone:
      return "no error";
    case DemoFileError::kTooShort:
      return "the file is too short";
    case DemoFileError::kBadSignature:
      return "the file is not a demo (unknown signature)";
    case DemoFileError::kDamaged:
      return "the file is damaged or cut short";
    case DemoFileError::kTooLarge:
      return "the demo is too large";
    case DemoFileError::kNoCompressor:
      return "the demo could not be compressed";
  }
  return "unknown error";
}

DemoFileError PackDemoFile(const std::vector<uint8_t>& stream, std::vector<uint8_t>& file) {
  file.clear();
  std::vector<uint8_t> body;
  if (!Bzip2Compress(stream.data(), stream.size(), body)) return DemoFileError::kNoCompressor;
  file.reserve(kDemoSignatureSize + body.size());
  file.insert(file.end(), kDemoSignature.begin(), kDemoSignature.end());
  file.insert(file.end(), body.begin(), body.end());
  return DemoFileError::kNone;
}

DemoFileError UnpackDemoFile(const uint8_t* data, size_t size, std::vector<uint8_t>& stream, size_t max_stream) {
  stream.clear();
  if (data == nullptr || size < kDemoSignatureSize) return DemoFileError::kTooShort;
  if (!std::equal(kDemoSignature.begin(), kDemoSignature.end(), data)) return DemoFileError::kBadSignature;
  switch (Bzip2Decompress(data + kDemoSignatureSize, size - kDemoSignatureSize, max_stream, stream)) {
    case Bzip2Status::kOk:
      return DemoFileError::kNone;
    case Bzip2Status::kTooLarge:
      stream.clear();
      return DemoFileError::kTooLarge;
    case Bzip2Status::kCorrupt:
      break;
  }
  stream.clear();
  return DemoFileError::kDamaged;
}

}  // namespace vrl
