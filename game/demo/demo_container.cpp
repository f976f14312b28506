#include "game/demo/demo_container.h"

#include "common/file_paths.h"
#include "game/platform/stop_signal.h"

namespace vrl {

namespace {

// Unpacking gives way to a stop signal.
bool GoOn(void*, uint64_t) { return !StopRequested(); }

}  // namespace

const TPowerArcModuleInfo& BZModuleInfo() {
  static const TPowerArcModuleInfo info = BzipModuleInfoWith(kDemoSignatureText);
  return info;
}

PowerArc& DemoModules() {
  static PowerArc registry(BZModuleInfo());
  return registry;
}

std::vector<std::string> RegisterDemoModules(const std::string& program_dir) {
  PowerArc& arc = DemoModules();
  arc.RegisterBuiltinModule();
  std::vector<std::string> lines;
  for (const char* name : kOptionalDemoModules) {
    const std::string file = SharedObjectFileName(name);
    const std::string path = JoinPath(program_dir, file);
    if (program_dir.empty() || program_dir[0] != '/' || !FileExists(path)) continue;
    std::string why;
    if (arc.RegisterCompressionModule(path, &why) < 0)
      lines.push_back("Compression module " + file + " refused: " + why);
  }
  return lines;
}

void UnloadDemoModules() { DemoModules().UnloadCompressionModules(); }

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
    case DemoFileError::kStopped:
      return "reading was stopped";
  }
  return "unknown error";
}

DemoFileError PackDemoFile(const std::vector<uint8_t>& stream, std::vector<uint8_t>& file) {
  file.clear();
  MemoryStream source(stream.data(), stream.size());
  std::vector<uint8_t> packed;
  MemoryStream target(packed);
  if (!DemoModules().DemoCompress(source, target, 0)) return DemoFileError::kNoCompressor;
  file = std::move(packed);
  return DemoFileError::kNone;
}

DemoFileError UnpackDemoFile(const uint8_t* data, size_t size, std::vector<uint8_t>& stream, size_t max_stream) {
  stream.clear();
  if (data == nullptr || size < kDemoSignatureSize) return DemoFileError::kTooShort;
  MemoryStream source(data, size);
  std::vector<uint8_t> unpacked;
  MemoryStream target(unpacked, max_stream);
  switch (DemoModules().DemoDecompress(source, target, ArcProgress{GoOn, nullptr})) {
    case ArcStatus::kOk:
      stream = std::move(unpacked);
      return DemoFileError::kNone;
    case ArcStatus::kNoModule:
      return DemoFileError::kBadSignature;
    case ArcStatus::kTooLarge:
      return DemoFileError::kTooLarge;
    case ArcStatus::kStopped:
      return DemoFileError::kStopped;
    case ArcStatus::kDamaged:
      break;
  }
  return DemoFileError::kDamaged;
}

}  // namespace vrl
