/*
 * Keeps the list of compression modules and packs or unpacks streams through one of them. A packed
 * stream begins with its module's signature: DemoCompress writes it ahead of the body, and
 * DemoDecompress reads it back to choose the entry. An entry without a library goes straight to
 * the bzip2 codec; the others run exported functions that reach the streams through two callbacks
 * sharing one ArcTransfer. Unloading or resetting the list makes earlier indexes meaningless.
 */
#include "common/power_arc.h"

#include <dlfcn.h>

#include <cstring>

#include "common/library_check.h"
#include "common/library_open.h"

namespace vrl {

namespace {

constexpr size_t kSignatureSize = sizeof(TPowerArcModuleInfo::signature);
// A module's option list is read at most this far.
constexpr int kMaxOptions = 64;
constexpr size_t kMaxOptionLength = 255;

// What one call into a module library passes back to the callbacks.
struct ArcTransfer {
  ArcStream* source = nullptr;
  ArcStream* target = nullptr;
  uint64_t read_count = 0;
  uint32_t reserved = 0;
  ArcProgress progress;
  // Set at the first failure in either callback; from then on both return 0, so at most one of
  // stopped and full is ever set.
  bool failed = false;
  bool stopped = false;
  bool full = false;
};

uint32_t ArcReadCallback(void* context, void* buffer, uint32_t count) {
  auto* t = static_cast<ArcTransfer*>(context);
  if (t->failed || buffer == nullptr) return 0;
  const size_t n = t->source->Read(buffer, count);
  t->read_count += n;
  // Progress gets the running total of source bytes, not the size of this read. When it asks to
  // stop, the bytes just read are withheld from the module.
  if (!t->progress.Tell(t->read_count)) {
    t->failed = t->stopped = true;
    return 0;
  }
  return static_cast<uint32_t>(n);
}

uint32_t ArcWriteCallback(void* context, const void* buffer, uint32_t count) {
  auto* t = static_cast<ArcTransfer*>(context);
  if (t->failed || (buffer == nullptr && count != 0)) return 0;
  const size_t n = t->target->Write(buffer, count);
  if (n < count) {
    t->failed = true;
    t->full = true;
  }
  return static_cast<uint32_t>(n);
}

// The list is strings laid end to end and closed by an empty one: the bytes a, 0, b, c, 0, 0 give
// the names "a" and "bc". A null list gives none.
std::vector<std::string> OptionNames(const char* list) {
  std::vector<std::string> names;
  if (list == nullptr) return names;
  for (int i = 0; i < kMaxOptions && *list != '\0'; ++i) {
    // Looking one character past the limit tells a name of exactly 255 from a longer one without
    // scanning further. A longer one ends the reading, and the names already taken stay.
    const size_t n = strnlen(list, kMaxOptionLength + 1);
    if (n > kMaxOptionLength) break;
    names.emplace_back(list, n);
    list += n + 1;
  }
  return names;
}

// Compares raw bytes, so `b` needs no terminator but must hold kSignatureSize bytes.
bool SameSignature(const TPowerArcModuleInfo& a, const char* b) {
  return std::memcmp(a.signature, b, kSignatureSize) == 0;
}

// A module library as lines name it: its file's name.
std::string LibraryShown(const std::string& path) { return path.substr(path.rfind('/') + 1); }

template <class Fn>
Fn Export(void* library, const char* name) {
  return reinterpret_cast<Fn>(::dlsym(library, name));
}

}  // namespace

TPowerArcModuleInfo BzipModuleInfoWith(const char (&signature)[9]) {
  TPowerArcModuleInfo info{};
  info.interface_id = VRL_ARC_INTERFACE_ID;
  info.name = "BZIP";
  info.description =
      "bzip2 (libbzip2): Burrows-Wheeler block sorting and Huffman coding,\n"
      "one stream in blocks of 900 kB.";
  info.options = nullptr;
  info.version_major = 209;
  info.version_minor = 209;
  // The array's ninth byte, the terminator of a literal, is left out.
  std::memcpy(info.signature, signature, kSignatureSize);
  return info;
}

PowerArc::PowerArc(const TPowerArcModuleInfo& builtin) : builtin_(&builtin) { RegisterBuiltinModule(); }

PowerArc::~PowerArc() { UnloadCompressionModules(); }

void PowerArc::RegisterBuiltinModule() {
  UnloadCompressionModules();
  TPowerArcModule m;
  m.info = builtin_;
  m.options = OptionNames(builtin_->options);
  modules_.push_back(std::move(m));
}

int PowerArc::RegisterCompressionModule(const std::string& path, std::string* refusal) {
  const std::string shown = LibraryShown(path);
  // Takes the library once one is open, so that a refused module does not stay loaded.
  auto refuse = [&](void* library, const std::string& why) {
    CloseLibraryWatched(library, shown);
    if (refusal != nullptr) *refusal = why;
    return -1;
  };
  if (path.empty() || path[0] != '/') return refuse(nullptr, "a module is loaded only by its absolute path");
  // Mapped only once its headers fit the file and this build.
  if (std::string why = LibraryRefusal(path); !why.empty()) return refuse(nullptr, why);
  std::string error;
  void* library = OpenLibraryWatched(path, shown, &error);
  if (library == nullptr)
    return refuse(nullptr, "it is not a library that loads" + (error.empty() ? "" : " (" + error + ")"));
  const auto get_info = Export<GetPowerArcModuleInfo_t>(library, "GetPowerArcModuleInfo");
  if (get_info == nullptr) return refuse(library, "it lacks the export GetPowerArcModuleInfo");
  const TPowerArcModuleInfo* info = get_info();
  if (info == nullptr) return refuse(library, "it describes no module");
  if (info->interface_id == nullptr || std::strcmp(info->interface_id, VRL_ARC_INTERFACE_ID) != 0)
    return refuse(library, "its interface id is not " VRL_ARC_INTERFACE_ID);
  // The built-in entry is compared too, so a library carrying its signature is answered with that
  // entry's index. This runs before the other exports are looked up: a module already listed gets
  // its index even if it lacks one of them.
  for (size_t i = 0; i < modules_.size(); ++i) {
    if (SameSignature(*modules_[i].info, info->signature)) {
      CloseLibraryWatched(library, shown);
      return static_cast<int>(i);
    }
  }
  TPowerArcModule m;
  m.set_options = Export<PowerArcSetOptions_t>(library, "SetOptions");
  m.compress = Export<PowerArcCompress_t>(library, "Compress");
  m.compress_mem = Export<PowerArcCompressMem_t>(library, "CompressMem");
  m.decompress = Export<PowerArcDecompress_t>(library, "Decompress");
  const std::pair<const void*, const char*> exports[] = {{reinterpret_cast<const void*>(m.set_options), "SetOptions"},
                                                         {reinterpret_cast<const void*>(m.compress), "Compress"},
                                                         {reinterpret_cast<const void*>(m.compress_mem), "CompressMem"},
                                                         {reinterpret_cast<const void*>(m.decompress), "Decompress"}};
  // All four must be present, which lets DemoCompress and DemoDecompress call through the pointers
  // without testing them.
  for (const auto& [address, name] : exports)
    if (address == nullptr) return refuse(library, std::string("it lacks the export ") + name);
  m.name = path;
  m.library = library;
  // Kept as the pointer the library gave, so the library has to stay loaded as long as the entry
  // is listed.
  m.info = info;
  m.options = OptionNames(info->options);
  modules_.push_back(std::move(m));
  return static_cast<int>(modules_.size() - 1);
}

// The built-in entry goes as well: until RegisterBuiltinModule runs again, no index is valid and
// DemoDecompress answers kNoModule.
void PowerArc::UnloadCompressionModules() {
  for (TPowerArcModule& m : modules_)
    if (m.library != nullptr) CloseLibraryWatched(m.library, LibraryShown(m.name));
  modules_.clear();
}

bool PowerArc::IsValidModuleIndex(int index) const {
  // The -1 of a refused registration fails here, so DemoCompress can be handed that result
  // unchecked.
  return index >= 0 && static_cast<size_t>(index) < modules_.size();
}

bool PowerArc::DemoCompress(ArcStream& source, ArcStream& target, int module, ArcProgress progress, const char* options,
                            std::string* error) {
  if (!IsValidModuleIndex(module)) {
    if (error != nullptr) *error = "no such module";
    return false;
  }
  const TPowerArcModule& m = modules_[static_cast<size_t>(module)];
  if (target.Write(m.info->signature, kSignatureSize) != kSignatureSize) {
    if (error != nullptr) *error = "the target takes no more bytes";
    return false;
  }
  // The built-in entry has no function pointers, so it must branch off before m.compress is
  // reached.
  if (m.library == nullptr) return BZCompressStream(source, target, progress, error) == Bzip2Status::kOk;
  ArcTransfer t;
  t.source = &source;
  t.target = &target;
  t.progress = progress;
  m.compress(&t, options != nullptr ? options : "", ArcReadCallback, ArcWriteCallback);
  if (t.failed && error != nullptr) *error = t.stopped ? "stopped" : "the target takes no more bytes";
  return !t.failed;
}

ArcStatus PowerArc::DemoDecompress(ArcStream& source, ArcStream& target, ArcProgress progress) {
  char signature[kSignatureSize];
  // Leaves the source just past the signature, so the codec or module sees the body alone.
  if (source.Read(signature, kSignatureSize) != kSignatureSize) return ArcStatus::kNoModule;
  for (const TPowerArcModule& m : modules_) {
    if (!SameSignature(*m.info, signature)) continue;
    if (m.library == nullptr) {
      switch (BZDecompressStream(source, target, progress)) {
        case Bzip2Status::kOk:
          return ArcStatus::kOk;
        case Bzip2Status::kTooLarge:
          return ArcStatus::kTooLarge;
        case Bzip2Status::kStopped:
          return ArcStatus::kStopped;
        case Bzip2Status::kCorrupt:
        case Bzip2Status::kFailed:
          return ArcStatus::kDamaged;
      }
      // Covers a status that none of the cases names.
      return ArcStatus::kDamaged;
    }
    ArcTransfer t;
    t.source = &source;
    t.target = &target;
    t.progress = progress;
    m.decompress(&t, ArcReadCallback, ArcWriteCallback);
    if (!t.failed) return ArcStatus::kOk;
    // A progress callback that asked to stop gives kStopped; a target that took fewer bytes than
    // offered gives kTooLarge.
    return t.stopped ? ArcStatus::kStopped : t.full ? ArcStatus::kTooLarge : ArcStatus::kDamaged;
  }
  return ArcStatus::kNoModule;
}

}  // namespace vrl
