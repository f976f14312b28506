/*
 * Turns a recorded demo stream into a compressed file image and back, through one shared registry
 * of compression modules. Packing is a single run into a scratch buffer. Unpacking first runs the
 * body into a target that stores only a limited head and counts the rest, and runs it again into
 * memory of the measured size when the head was not the whole stream. The registry starts with
 * module 0 alone, so optional modules must be registered before a file that needs one is unpacked.
 * Results come back as DemoFileError values, and the output vectors are filled only on success.
 */
#include "game/demo/demo_container.h"

#include <algorithm>

#include "common/file_paths.h"
#include "game/platform/stop_signal.h"

namespace vrl {

namespace {

// Unpacking gives way to a stop signal.
bool GoOn(void*, uint64_t) { return !StopRequested(); }

// A target that keeps the first `keep` bytes written to it and only counts
// the rest, taking no more than `room` in all.
class HeadKeepingStream final : public ArcStream {
 public:
  HeadKeepingStream(std::vector<uint8_t>& bytes, size_t keep, size_t room) : bytes_(bytes), keep_(keep), room_(room) {}
  size_t Read(void*, size_t) override {
    Fail(kInvalidStreamOperation);
    return 0;
  }
  size_t Write(const void* buffer, size_t count) override {
    if (!Error().empty()) return 0;
    // The comparison comes first so that the subtraction cannot wrap below zero. With room 100 and
    // 90 bytes already taken, a write of 20 takes 10 and the next takes 0; the short count is how
    // the writer learns that the cap is reached.
    const size_t fits = pos_ < room_ ? std::min(count, room_ - pos_) : 0;
    if (pos_ < keep_) {
      const auto* from = static_cast<const uint8_t*>(buffer);
      // With keep 64, 60 bytes taken and 10 more arriving, 4 are stored but the position still
      // moves by 10. The position is therefore the true unpacked size even when the vector holds
      // only the head.
      bytes_.insert(bytes_.end(), from, from + std::min(fits, keep_ - pos_));
    }
    pos_ += fits;
    return fits;
  }
  bool Seek(size_t pos) override {
    // Bytes past the head are gone and stored ones are not rewritten, so a seek that would really
    // move is an error.
    if (pos == pos_) return true;
    Fail(kInvalidStreamOperation);
    return false;
  }
  size_t Position() const override { return pos_; }
  // Every byte written is kept.
  bool KeptAll() const { return pos_ <= keep_; }

 private:
  std::vector<uint8_t>& bytes_;
  size_t keep_;
  size_t room_;
  size_t pos_ = 0;
};

DemoFileError Decompress(ArcStream& source, ArcStream& target) {
  switch (DemoModules().DemoDecompress(source, target, ArcProgress{GoOn, nullptr})) {
    case ArcStatus::kOk:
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
  // Reached by kDamaged and by a status outside the listed ones, so an unexpected result is
  // refused too.
  return DemoFileError::kDamaged;
}

}  // namespace

const TPowerArcModuleInfo& BZModuleInfo() {
  static const TPowerArcModuleInfo info = BzipModuleInfoWith(kDemoSignatureText);
  return info;
}

PowerArc& DemoModules() {
  // Built on the first call and shared by packing, unpacking and registration.
  static PowerArc registry(BZModuleInfo());
  return registry;
}

std::vector<std::string> RegisterDemoModules(const std::string& program_dir,
                                             const std::function<void(const std::string&)>& refused) {
  PowerArc& arc = DemoModules();
  arc.RegisterBuiltinModule();
  std::vector<std::string> lines;
  for (const char* name : kOptionalDemoModules) {
    const std::string file = SharedObjectFileName(name);
    const std::string path = JoinPath(program_dir, file);
    // Only an absolute program directory is searched; otherwise the lookup would depend on the
    // working directory.
    if (program_dir.empty() || program_dir[0] != '/' || !FileExists(path)) continue;
    std::string why;
    // A result of zero or more means the module was accepted; a negative one leaves the reason in
    // `why`.
    if (arc.RegisterCompressionModule(path, &why) >= 0) continue;
    lines.push_back("Compression module " + file + " refused: " + why);
    if (refused) refused(lines.back());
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
  // The compressor writes to `packed`, so a run that fails halfway leaves `file` empty instead of
  // partly filled.
  if (!DemoModules().DemoCompress(source, target, 0)) return DemoFileError::kNoCompressor;
  file = std::move(packed);
  return DemoFileError::kNone;
}

DemoFileError UnpackDemoFile(const uint8_t* data, size_t size, std::vector<uint8_t>& stream, size_t max_stream,
                             size_t one_pass) {
  stream.clear();
  if (data == nullptr || size < kDemoSignatureSize) return DemoFileError::kTooShort;
  std::vector<uint8_t> unpacked;
  size_t total = 0;
  {
    MemoryStream source(data, size);
    HeadKeepingStream measure(unpacked, one_pass, max_stream);
    if (const DemoFileError e = Decompress(source, measure); e != DemoFileError::kNone) return e;
    total = measure.Position();
    // A stream of exactly `one_pass` bytes still counts as kept whole; one byte more leads to the
    // second run.
    if (measure.KeptAll()) {
      stream = std::move(unpacked);
      return DemoFileError::kNone;
    }
  }
  // Larger than one pass keeps: unpacked again into exactly its size.
  std::vector<uint8_t>().swap(unpacked);
  // The head was released just above, so it is not held together with the full buffer, and one
  // reservation of the measured size spares the buffer from growing in steps.
  unpacked.reserve(total);
  MemoryStream source(data, size);
  MemoryStream target(unpacked, total);
  if (const DemoFileError e = Decompress(source, target); e != DemoFileError::kNone) return e;
  // A module that unpacks the same body to another size the second time
  // is not to be trusted.
  if (unpacked.size() != total) return DemoFileError::kDamaged;
  stream = std::move(unpacked);
  return DemoFileError::kNone;
}

}  // namespace vrl
