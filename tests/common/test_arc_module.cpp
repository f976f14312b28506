// The compression module the tests load, built in variants: "good" (every
// export, its own signature "VRLTEST1", two option names), "twin" (the
// built-in module's signature "VRLDEMO-"), "wrongid" (another interface
// id, and the built-in signature too: a wrong id is refused even under a
// signature already registered), "noexport" (no Decompress, "VRLTEST3": a
// signature already registered would be answered before the export check)
// and "faultexit" (as good, "VRLTEST4", with a fault while the loader runs
// its destructors). Its "compression" turns every byte over (XOR 0x5A), so
// a packed stream is easy to make in a test. A test fixture, not a
// compressor.
#include <stdint.h>

#include "common/vrl_arc_module.h"

#ifndef ARC_SIGNATURE
#define ARC_SIGNATURE "VRLTEST1"
#endif
#ifdef ARC_WRONG_ID
#define ARC_ID "AA6F3C60-37D7-11D4-B4BF-D80DBEC04C02"
#else
#define ARC_ID VRL_ARC_INTERFACE_ID
#endif

namespace {

const TPowerArcModuleInfo kInfo = {ARC_ID,
                                   "TEST",
                                   "turns every byte over",
                                   "fast\0small\0",
                                   1,
                                   2,
                                   {ARC_SIGNATURE[0], ARC_SIGNATURE[1], ARC_SIGNATURE[2], ARC_SIGNATURE[3],
                                    ARC_SIGNATURE[4], ARC_SIGNATURE[5], ARC_SIGNATURE[6], ARC_SIGNATURE[7]}};

int32_t Turn(void* context, PowerArcRead_t read, PowerArcWrite_t write) {
  uint8_t buffer[1000];
  for (;;) {
    const uint32_t n = read(context, buffer, sizeof buffer);
    if (n == 0) return 0;
    for (uint32_t i = 0; i < n; ++i) buffer[i] ^= 0x5A;
    if (write(context, buffer, n) != n) return 1;
  }
}

}  // namespace

#ifdef ARC_FAULT_AT_UNLOAD
__attribute__((destructor)) static void FaultAtUnload() {
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
#endif

VRLARC_EXPORT const TPowerArcModuleInfo* GetPowerArcModuleInfo(void) { return &kInfo; }
VRLARC_EXPORT int32_t SetOptions(const char*) { return 0; }
VRLARC_EXPORT int32_t CompressMem(const void*, uint32_t, void*, uint32_t) { return 0; }
VRLARC_EXPORT int32_t Compress(void* context, const char*, PowerArcRead_t read, PowerArcWrite_t write) {
  return Turn(context, read, write);
}
#ifndef ARC_NO_DECOMPRESS
VRLARC_EXPORT int32_t Decompress(void* context, PowerArcRead_t read, PowerArcWrite_t write) {
  return Turn(context, read, write);
}
#endif
