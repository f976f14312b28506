// The registry of compression modules behind demo files (and the map
// editor's copy of it). Entry 0 is always the built-in bzip2 module, whose
// signature is the program's own; further modules are shared objects that
// the program offers at start. No two entries carry the same signature.
// Everything runs on the main thread.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "common/bzip2_codec.h"
#include "common/vrl_arc_module.h"

namespace vrl {

// The built-in module's description with the given eight signature bytes.
TPowerArcModuleInfo BzipModuleInfoWith(const char (&signature)[9]);

struct TPowerArcModule {
  std::string name;         // the library's path; empty for the built-in module
  void* library = nullptr;  // none for the built-in module
  const TPowerArcModuleInfo* info = nullptr;
  std::vector<std::string> options;
  PowerArcSetOptions_t set_options = nullptr;
  PowerArcCompress_t compress = nullptr;
  PowerArcCompressMem_t compress_mem = nullptr;
  PowerArcDecompress_t decompress = nullptr;
};

// How unpacking a file went.
enum class ArcStatus {
  kOk,
  kNoModule,  // fewer than eight bytes, or a signature no module carries
  kDamaged,   // the module could not unpack the body
  kTooLarge,  // the output would pass the target's room
  kStopped,   // the progress callback asked to stop
};

class PowerArc {
 public:
  // Registers the built-in module at once; `builtin` must outlive the
  // registry (a constant of the program).
  explicit PowerArc(const TPowerArcModuleInfo& builtin);
  ~PowerArc();
  PowerArc(const PowerArc&) = delete;
  PowerArc& operator=(const PowerArc&) = delete;

  // Makes the registry the built-in module alone.
  void RegisterBuiltinModule();
  // Checks the library at the absolute `path` (LibraryRefusal), loads it
  // (RTLD_NOW | RTLD_LOCAL) and registers it; its index, or the index of the entry that already
  // carries its signature (the library is then released). -1 when it is
  // refused: `refusal` then says why in a few words.
  int RegisterCompressionModule(const std::string& path, std::string* refusal = nullptr);
  // Releases every library and empties the registry.
  void UnloadCompressionModules();
  bool IsValidModuleIndex(int index) const;
  const std::vector<TPowerArcModule>& CompressionModules() const { return modules_; }

  // Writes the module's signature and its compressed form of everything
  // from the source's position on. False for an invalid index (nothing
  // written) or a failure (the signature stays written; `error` says why).
  bool DemoCompress(ArcStream& source, ArcStream& target, int module, ArcProgress progress = {},
                    const char* options = "", std::string* error = nullptr);
  // Reads eight signature bytes at the source's position and unpacks the
  // rest with the module that carries them. On a failure the target may
  // hold part of the output.
  ArcStatus DemoDecompress(ArcStream& source, ArcStream& target, ArcProgress progress = {});

 private:
  const TPowerArcModuleInfo* builtin_;
  std::vector<TPowerArcModule> modules_;
};

}  // namespace vrl
