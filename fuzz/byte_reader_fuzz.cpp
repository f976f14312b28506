// Reads arbitrary bytes as a stream of fields chosen by the bytes
// themselves: every reader call must stay in bounds whatever the input.
#include <cstdint>
#include <cstring>

#include "common/byte_io.h"
#include "fuzz/fuzz_seeds.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  vrl::ByteWriter w;
  w.U8(3);
  w.FixedShortString("player", 30);
  w.U8(4);
  w.VarShortString("hello");
  w.U32(0xDEADBEEF);
  seeds.push_back(w.Data());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vrl::ByteReader r(data, size);
  char buf[300];
  for (int steps = 0; steps < 4096 && r.Ok() && r.Remaining() > 0; ++steps) {
    switch (r.U8() % 9) {
      case 0:
        r.U16();
        break;
      case 1:
        r.U32();
        break;
      case 2:
        r.F64();
        break;
      case 3:
        r.FixedShortString(r.U8() % 80);
        break;
      case 4:
        r.VarShortString(r.U8());
        break;
      case 5:
        r.Bytes(buf, r.U8());
        break;
      case 6:
        r.Skip(r.U16());
        break;
      case 7:
        r.NulString(r.U8());
        break;
      case 8:
        r.Seek(r.U16());
        break;
    }
  }
  return 0;
}
