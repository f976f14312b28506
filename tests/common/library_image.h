// A small library image with every table the dynamic loader follows, made
// for the tests of the library check and the seeds of its fuzz target: one
// loaded segment of 0x1000 bytes (the file's whole size), its dynamic
// section at 0x800, and at fixed places a string table, two symbols, both
// hash tables, symbol versions with a definition, a relocation, a
// procedure linkage relocation, packed relative relocations, their target
// words, init and fini arrays, and two bytes of "code" for the init and
// fini routines. Places in the file are addresses in the segment.
#pragma once
#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace vrltest {

class LibraryImage {
 public:
  using Ehdr = ElfW(Ehdr);
  using Phdr = ElfW(Phdr);
  using Dyn = ElfW(Dyn);
  using Sym = ElfW(Sym);
  using Rela = ElfW(Rela);
  using Word = ElfW(Addr);

  // Where each table lies.
  static constexpr uint64_t kStrings = 0x100, kSymbols = 0x180, kHash = 0x200, kGnuHash = 0x240, kVersions = 0x280,
                            kVersionDefs = 0x2A0, kRelocations = 0x300, kPltRelocations = 0x340, kRelative = 0x380,
                            kTargets = 0x600, kInitArray = 0x620, kFiniArray = 0x628, kCode = 0x700, kDynamic = 0x800,
                            kSize = 0x1000;
  static constexpr char kStringTable[] = "\0libvrl.so\0Run\0";  // names at 1 and 11

  LibraryImage() : bytes_(kSize, 0) {
    Ehdr h{};
    std::memcpy(h.e_ident, ELFMAG, SELFMAG);
    h.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    h.e_ident[EI_DATA] = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    h.e_ident[EI_VERSION] = EV_CURRENT;
    h.e_type = ET_DYN;
    h.e_machine = HostMachine();
    h.e_version = EV_CURRENT;
    h.e_phoff = sizeof(Ehdr);
    h.e_ehsize = sizeof(Ehdr);
    h.e_phentsize = sizeof(Phdr);
    h.e_phnum = 2;
    Put(0, h);
    Phdr load{};
    load.p_type = PT_LOAD;
    load.p_flags = PF_R | PF_W | PF_X;
    load.p_filesz = load.p_memsz = kSize;
    load.p_align = 0x1000;
    Put(sizeof(Ehdr), load);
    Phdr dynamic{};
    dynamic.p_type = PT_DYNAMIC;
    dynamic.p_flags = PF_R | PF_W;
    dynamic.p_offset = dynamic.p_vaddr = kDynamic;
    dynamic.p_filesz = dynamic.p_memsz = 0x200;
    Put(sizeof(Ehdr) + sizeof(Phdr), dynamic);

    std::memcpy(bytes_.data() + kStrings, kStringTable, sizeof kStringTable);
    Sym run{};
    run.st_name = 11;
    run.st_info = STT_FUNC | (STB_GLOBAL << 4);
    run.st_shndx = 1;
    run.st_value = kCode;
    Put(kSymbols + sizeof(Sym), run);
    // One bucket, two chain entries; symbol 1 the one hashed.
    Put(kHash, std::vector<uint32_t>{1, 2, 1, 0, 0});
    // One bucket, symbol 1 the first hashed, one filter word, the chain's
    // one entry marked as its end.
    Put(kGnuHash, std::vector<uint32_t>{1, 1, 1, 0});
    Put(kGnuHash + 16, ~Word{0});
    Put(kGnuHash + 16 + sizeof(Word), std::vector<uint32_t>{1, 0x1234567});
    Put(kVersions, std::vector<uint16_t>{0, 1});
    ElfW(Verdef) def{};
    def.vd_version = VER_DEF_CURRENT;
    def.vd_flags = VER_FLG_BASE;
    def.vd_ndx = 1;
    def.vd_cnt = 1;
    def.vd_aux = sizeof def;
    Put(kVersionDefs, def);
    ElfW(Verdaux) aux{};
    aux.vda_name = 1;
    Put(kVersionDefs + sizeof def, aux);
    Put(kRelocations, Relocation(kTargets, 0, 8));
    Put(kPltRelocations, Relocation(kTargets + sizeof(Word), 1, 7));
    // An address, then a bitmap naming the word after it.
    Put(kRelative, std::vector<Word>{kTargets + 2 * sizeof(Word), 0x3});
    bytes_[kCode] = bytes_[kCode + 1] = 0xC3;

    dynamic_ = {{DT_NEEDED, 1},
                {DT_SONAME, 1},
                {DT_STRTAB, kStrings},
                {DT_STRSZ, sizeof kStringTable},
                {DT_SYMTAB, kSymbols},
                {DT_SYMENT, sizeof(Sym)},
                {DT_HASH, kHash},
                {DT_GNU_HASH, kGnuHash},
                {DT_VERSYM, kVersions},
                {DT_VERDEF, kVersionDefs},
                {DT_VERDEFNUM, 1},
                {DT_RELA, kRelocations},
                {DT_RELASZ, sizeof(Rela)},
                {DT_RELAENT, sizeof(Rela)},
                {DT_JMPREL, kPltRelocations},
                {DT_PLTRELSZ, sizeof(Rela)},
                {DT_PLTREL, DT_RELA},
                {DT_RELR, kRelative},
                {DT_RELRSZ, 2 * sizeof(Word)},
                {DT_RELRENT, sizeof(Word)},
                {DT_INIT_ARRAY, kInitArray},
                {DT_INIT_ARRAYSZ, sizeof(Word)},
                {DT_FINI_ARRAY, kFiniArray},
                {DT_FINI_ARRAYSZ, sizeof(Word)},
                {DT_INIT, kCode},
                {DT_FINI, kCode + 1}};
  }

  // Sets the value of the dynamic entry of this tag (added when absent).
  void Set(int64_t tag, uint64_t value) {
    for (auto& [t, v] : dynamic_)
      if (t == tag) {
        v = value;
        return;
      }
    dynamic_.push_back({tag, value});
  }

  // Leaves the dynamic entry of this tag out.
  void Drop(int64_t tag) {
    std::erase_if(dynamic_, [tag](const auto& entry) { return entry.first == tag; });
  }

  // Puts a value (or the values of a vector) at `offset` of the file.
  template <class T>
  void Put(uint64_t offset, const T& value) {
    std::memcpy(bytes_.data() + offset, &value, sizeof value);
  }
  template <class T>
  void Put(uint64_t offset, const std::vector<T>& values) {
    std::memcpy(bytes_.data() + offset, values.data(), values.size() * sizeof(T));
  }

  // A relocation of `kind` for `symbol`, writing at `target`.
  static Rela Relocation(uint64_t target, uint64_t symbol, uint32_t kind) {
    Rela r{};
    r.r_offset = target;
    r.r_info = sizeof(Word) == 8 ? (symbol << 32) | kind : (symbol << 8) | kind;
    return r;
  }

  Phdr& Load() { return *reinterpret_cast<Phdr*>(bytes_.data() + sizeof(Ehdr)); }

  // The file's bytes, the dynamic section written in.
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> out = bytes_;
    uint64_t at = kDynamic;
    for (const auto& [tag, value] : dynamic_) {
      Dyn d{};
      d.d_tag = tag;
      d.d_un.d_val = value;
      std::memcpy(out.data() + at, &d, sizeof d);
      at += sizeof d;
    }
    return out;  // a zero entry after the last ends the section
  }

  void Write(const std::string& path) const {
    const std::vector<uint8_t> out = Bytes();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), out.size());
  }

  // The machine of the program running, from its own header.
  static uint16_t HostMachine() {
    std::ifstream self("/proc/self/exe", std::ios::binary);
    Ehdr h{};
    self.read(reinterpret_cast<char*>(&h), sizeof h);
    return h.e_machine;
  }

 private:
  std::vector<uint8_t> bytes_;
  std::vector<std::pair<int64_t, uint64_t>> dynamic_;
};

}  // namespace vrltest
