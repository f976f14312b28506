// A library's headers judged before it is mapped: any bytes, as the whole
// file and as the start of a longer one, give a verdict without reading
// past what was given, and a library judged fit stays fit only while every
// byte it was judged by is there (a file one byte shorter than the end of
// its last loadable segment or of its dynamic section is never fit), and
// has its dynamic section inside the memory of one loadable segment. The
// tables its dynamic section points to are then judged from the same
// bytes, within the bound on the bytes read, with a refusal of one line.
#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/library_check.h"
#include "common/library_tables.h"
#include "fuzz/fuzz_seeds.h"
#include "tests/common/library_image.h"

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);

// The program headers of headers judged fit.
std::vector<Phdr> Programs(const uint8_t* data) {
  Ehdr h;
  std::memcpy(&h, data, sizeof h);
  std::vector<Phdr> out(h.e_phnum);
  std::memcpy(out.data(), data + h.e_phoff, out.size() * sizeof(Phdr));
  return out;
}

// The furthest end in the file of a loadable segment or a dynamic section.
uint64_t FileEnd(const std::vector<Phdr>& programs) {
  uint64_t end = 0;
  for (const Phdr& p : programs)
    if (p.p_type == PT_LOAD || p.p_type == PT_DYNAMIC) end = std::max<uint64_t>(end, p.p_offset + p.p_filesz);
  return end;
}

// Whether every dynamic section (at least its first entry) lies inside the
// memory of one loadable segment.
bool DynamicInsideALoad(const std::vector<Phdr>& programs) {
  for (const Phdr& d : programs) {
    if (d.p_type != PT_DYNAMIC) continue;
    const uint64_t size = std::max<uint64_t>(d.p_memsz, sizeof(ElfW(Dyn)));
    const bool inside = std::any_of(programs.begin(), programs.end(), [&](const Phdr& l) {
      return l.p_type == PT_LOAD && d.p_vaddr >= l.p_vaddr && d.p_vaddr - l.p_vaddr <= l.p_memsz &&
             size <= l.p_memsz - (d.p_vaddr - l.p_vaddr);
    });
    if (!inside) return false;
  }
  return true;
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
  p.p_memsz = 0x1000;
  std::memcpy(image.data() + sizeof(Ehdr) + sizeof(Phdr), &p, sizeof p);
  seeds.push_back(image);
  // The same with its dynamic section inside the second segment, and with
  // that section's address moved past every loaded segment.
  h.e_phnum = 3;
  std::memcpy(image.data(), &h, sizeof h);
  Phdr d{};
  d.p_type = PT_DYNAMIC;
  d.p_offset = d.p_vaddr = 0x280;
  d.p_filesz = d.p_memsz = 0x80;
  std::memcpy(image.data() + sizeof(Ehdr) + 2 * sizeof(Phdr), &d, sizeof d);
  seeds.push_back(image);
  d.p_vaddr = 0x2000;
  std::memcpy(image.data() + sizeof(Ehdr) + 2 * sizeof(Phdr), &d, sizeof d);
  seeds.push_back(image);
  // A library with every table the loader follows, and the same with one
  // table, or a relocation's target, a gigabyte away.
  constexpr uint64_t kFar = 0x40000000;
  seeds.push_back(vrltest::LibraryImage().Bytes());
  for (const int64_t tag : {DT_STRTAB, DT_SYMTAB, DT_GNU_HASH, DT_RELA, DT_INIT_ARRAY}) {
    vrltest::LibraryImage far;
    far.Set(tag, kFar);
    seeds.push_back(far.Bytes());
  }
  vrltest::LibraryImage target;
  target.Put(vrltest::LibraryImage::kRelocations, vrltest::LibraryImage::Relocation(kFar, 0, 8));
  seeds.push_back(target.Bytes());
  // A hash chain in a loop; a GNU hash chain without its end; an init,
  // fini or preinit array without its size; a string table of no bytes.
  vrltest::LibraryImage loop;
  loop.Put(vrltest::LibraryImage::kHash, std::vector<uint32_t>{1, 3, 1, 0, 2, 1});
  seeds.push_back(loop.Bytes());
  vrltest::LibraryImage unended;
  unended.Put(vrltest::LibraryImage::kGnuHash + 16 + sizeof(vrltest::LibraryImage::Word), uint32_t{810});
  seeds.push_back(unended.Bytes());
  for (const int64_t tag : {DT_INIT_ARRAYSZ, DT_FINI_ARRAYSZ}) {
    vrltest::LibraryImage sizeless;
    sizeless.Drop(tag);
    seeds.push_back(sizeless.Bytes());
  }
  vrltest::LibraryImage preinit;
  preinit.Set(DT_PREINIT_ARRAY, vrltest::LibraryImage::kInitArray);
  seeds.push_back(preinit.Bytes());
  vrltest::LibraryImage no_strings;
  no_strings.Set(DT_STRSZ, 0);
  seeds.push_back(no_strings.Bytes());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact copy, so that a read past the input is caught.
  std::vector<uint8_t> copy(data, data + size);
  const uint8_t* bytes = copy.empty() ? nullptr : copy.data();
  if (vrl::CheckElfHeaders(bytes, size, size) == vrl::ElfVerdict::kOk) {
    const std::vector<Phdr> programs = Programs(bytes);
    const uint64_t end = FileEnd(programs);
    if (end > size || !DynamicInsideALoad(programs)) std::abort();
    if (end > 0 && vrl::CheckElfHeaders(bytes, end - 1, end - 1) == vrl::ElfVerdict::kOk) std::abort();
  }
  // The tables, read from the same bytes.
  if (vrl::CheckElfHeaders(bytes, size, size) == vrl::ElfVerdict::kOk) {
    uint64_t read_total = 0;
    const vrl::LibraryFileReader read = [&](uint64_t offset, uint8_t* out, size_t count) {
      if (offset > size || count > size - offset) return false;
      std::memcpy(out, bytes + offset, count);
      read_total += count;
      return true;
    };
    const std::string why = vrl::DynamicTablesRefusal(bytes, size, read);
    if (why.find('\n') != std::string::npos || read_total > vrl::kTableBytesChecked) std::abort();
  }
  // The same bytes as the start of a file that goes on.
  const uint64_t longer = size + (size > 0 ? uint64_t{copy[0]} << 12 : 1);
  vrl::CheckElfHeaders(bytes, size, longer);
  return 0;
}
