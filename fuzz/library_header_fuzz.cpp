// A library's headers judged before it is mapped: any bytes, as the whole
// file and as the start of a longer one, give a verdict without reading
// past what was given, and a library judged fit stays fit only while every
// byte it was judged by is there (a file one byte shorter than the end of
// its last loadable segment is never fit).
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/library_check.h"
#include "fuzz/fuzz_seeds.h"

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);

// The end of the furthest loadable segment of headers judged fit.
uint64_t LoadEnd(const uint8_t* data) {
  Ehdr h;
  std::memcpy(&h, data, sizeof h);
  uint64_t end = 0;
  for (size_t i = 0; i < h.e_phnum; ++i) {
    Phdr p;
    std::memcpy(&p, data + h.e_phoff + i * sizeof(Phdr), sizeof p);
    if (p.p_type == PT_LOAD && p.p_offset + p.p_filesz > end) end = p.p_offset + p.p_filesz;
  }
  return end;
}

}  // namespace

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  // The program's own start: the headers this build makes.
  std::vector<uint8_t> own(4096);
  if (FILE* f = std::fopen("/proc/self/exe", "rb")) {
    own.resize(std::fread(own.data(), 1, own.size(), f));
    std::fclose(f);
  }
  seeds.push_back(own);
  // A small library image: two loadable segments ending at its end.
  std::vector<uint8_t> image(0x300, 0);
  Ehdr h{};
  std::memcpy(&h, own.data(), own.size() >= sizeof h ? sizeof h : 0);
  h.e_type = ET_DYN;
  h.e_phoff = sizeof(Ehdr);
  h.e_phnum = 2;
  h.e_shoff = 0;
  h.e_shnum = 0;
  std::memcpy(image.data(), &h, sizeof h);
  Phdr p{};
  p.p_type = PT_LOAD;
  p.p_filesz = p.p_memsz = 0x200;
  std::memcpy(image.data() + sizeof(Ehdr), &p, sizeof p);
  p.p_offset = p.p_vaddr = 0x200;
  p.p_filesz = 0x100;
  std::memcpy(image.data() + sizeof(Ehdr) + sizeof(Phdr), &p, sizeof p);
  seeds.push_back(image);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that a read past the input is caught.
  std::vector<uint8_t> copy(data, data + size);
  const uint8_t* bytes = copy.empty() ? nullptr : copy.data();
  if (vrl::CheckElfHeaders(bytes, size, size) == vrl::ElfVerdict::kOk) {
    const uint64_t end = LoadEnd(bytes);
    if (end > size) std::abort();
    if (end > 0 && vrl::CheckElfHeaders(bytes, end - 1, end - 1) == vrl::ElfVerdict::kOk) std::abort();
  }
  // The same bytes as the start of a file that goes on.
  const uint64_t longer = size + (size > 0 ? uint64_t{copy[0]} << 12 : 1);
  vrl::CheckElfHeaders(bytes, size, longer);
  return 0;
}
