// Copies of real libraries spoilt as a file can be spoilt: cut short to
// 3,000 bytes; built for another processor than this build's (the header's
// machine field changed); with the program header of its dynamic section
// pointing past every loaded segment (by address) or past the end of the
// file (by offset), the file's size and its loaded segments intact; with
// a dynamic entry (or its first relocation's target) pointing a gigabyte
// away, its program headers intact; with the size of its init or fini
// array left out, or its init array taken for a preinit array without a
// size; with a chain of its symbol hash table running in a loop; or made
// a gigabyte long (sparse), its relocation table filling the new part.
#pragma once
#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vrltest {

inline void CutShort(const std::string& path) { std::filesystem::resize_file(path, 3000); }

inline void ForAnotherMachine(const std::string& path) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  constexpr std::streamoff kMachine = 18;  // e_machine, at the same place in every class
  uint16_t machine = 0;
  f.seekg(kMachine);
  f.read(reinterpret_cast<char*>(&machine), sizeof machine);
  machine = machine == EM_AARCH64 ? EM_X86_64 : EM_AARCH64;
  f.seekp(kMachine);
  f.write(reinterpret_cast<const char*>(&machine), sizeof machine);
}

namespace spoilt_detail {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Dyn = ElfW(Dyn);

// Reads the program header table of the library open in `f` (one of this
// build's); false when it cannot.
inline bool ReadPrograms(std::fstream& f, Ehdr& h, std::vector<Phdr>& table) {
  if (!f.read(reinterpret_cast<char*>(&h), sizeof h) || h.e_phentsize != sizeof(Phdr)) return false;
  table.resize(h.e_phnum);
  f.seekg(static_cast<std::streamoff>(h.e_phoff));
  return static_cast<bool>(
      f.read(reinterpret_cast<char*>(table.data()), static_cast<std::streamsize>(table.size() * sizeof(Phdr))));
}

// Where the byte at `address` lies in the file, through the loaded
// segment's part of the file that holds it; 0 when none does.
inline uint64_t FileOffset(const std::vector<Phdr>& table, uint64_t address) {
  for (const Phdr& p : table)
    if (p.p_type == PT_LOAD && address >= p.p_vaddr && address - p.p_vaddr < p.p_filesz)
      return p.p_offset + (address - p.p_vaddr);
  return 0;
}

// Calls `change` with the first dynamic entry of `tag` of the library at
// `path` and the program headers, and writes the entry back; false when
// there is none.
template <typename Change>
bool ChangeDynamicEntry(const std::string& path, int64_t tag, Change change) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  Ehdr h{};
  std::vector<Phdr> table;
  if (!ReadPrograms(f, h, table)) return false;
  for (const Phdr& p : table) {
    if (p.p_type != PT_DYNAMIC) continue;
    for (uint64_t at = p.p_offset; at + sizeof(Dyn) <= p.p_offset + p.p_filesz; at += sizeof(Dyn)) {
      Dyn d{};
      f.seekg(static_cast<std::streamoff>(at));
      if (!f.read(reinterpret_cast<char*>(&d), sizeof d) || d.d_tag == DT_NULL) return false;
      if (d.d_tag != tag) continue;
      if (!change(f, table, d)) return false;
      f.seekp(static_cast<std::streamoff>(at));
      return static_cast<bool>(f.write(reinterpret_cast<const char*>(&d), sizeof d));
    }
  }
  return false;
}

// Rewrites the dynamic section's program header of the library at `path`
// (one of this build's) with `move`, given the end of the loaded segments'
// memory and the file's size; false when the file has no such header.
template <typename Move>
bool MoveDynamic(const std::string& path, Move move) {
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  Ehdr h{};
  std::vector<Phdr> table;
  if (!ReadPrograms(f, h, table)) return false;
  uint64_t loaded_end = 0;
  for (const Phdr& p : table)
    if (p.p_type == PT_LOAD && p.p_vaddr + p.p_memsz > loaded_end) loaded_end = p.p_vaddr + p.p_memsz;
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].p_type != PT_DYNAMIC) continue;
    move(table[i], loaded_end, std::filesystem::file_size(path));
    f.seekp(static_cast<std::streamoff>(h.e_phoff + i * sizeof(Phdr)));
    return static_cast<bool>(f.write(reinterpret_cast<const char*>(&table[i]), sizeof(Phdr)));
  }
  return false;
}

}  // namespace spoilt_detail

// The dynamic section's address a megabyte past the end of the loaded
// segments, on a page of its own (the loader reads it there once mapped).
inline bool MoveDynamicOutsideLoads(const std::string& path) {
  return spoilt_detail::MoveDynamic(path, [](ElfW(Phdr) & p, uint64_t loaded_end, uint64_t) {
    p.p_vaddr = (loaded_end + (1u << 20)) & ~uint64_t{0xFFF};
  });
}

// The dynamic section's place in the file a megabyte past its end.
inline bool MoveDynamicPastFileEnd(const std::string& path) {
  return spoilt_detail::MoveDynamic(
      path, [](ElfW(Phdr) & p, uint64_t, uint64_t file_size) { p.p_offset = file_size + (1u << 20); });
}

// Where the damaged tables point: a gigabyte up, past the loaded segments
// of any small library.
constexpr uint64_t kFarAddress = 0x40000000;

// The dynamic entry of `tag` pointed at kFarAddress.
inline bool PointDynamicEntryFar(const std::string& path, int64_t tag) {
  return spoilt_detail::ChangeDynamicEntry(path, tag, [](std::fstream&, const auto&, ElfW(Dyn) & d) {
    d.d_un.d_ptr = kFarAddress;
    return true;
  });
}

// The first relocation's target pointed at kFarAddress.
inline bool PointFirstRelocationFar(const std::string& path) {
  return spoilt_detail::ChangeDynamicEntry(path, DT_RELA, [](std::fstream& f, const auto& table, ElfW(Dyn) & d) {
    const uint64_t at = spoilt_detail::FileOffset(table, d.d_un.d_ptr);
    const ElfW(Addr) target = kFarAddress;
    f.seekp(static_cast<std::streamoff>(at + offsetof(ElfW(Rela), r_offset)));
    return at != 0 && static_cast<bool>(f.write(reinterpret_cast<const char*>(&target), sizeof target));
  });
}

// The dynamic entry of `tag` given the tag `to` (DT_DEBUG: one that the
// loader and the check read in no library).
inline bool RetagDynamicEntry(const std::string& path, int64_t tag, int64_t to) {
  return spoilt_detail::ChangeDynamicEntry(path, tag, [to](std::fstream&, const auto&, ElfW(Dyn) & d) {
    d.d_tag = to;
    return true;
  });
}

// The chain of the first bucket of the symbol hash table that is not
// empty made a loop: its first symbol's chain entry names itself.
inline bool LoopHashChain(const std::string& path) {
  return spoilt_detail::ChangeDynamicEntry(path, DT_HASH, [](std::fstream& f, const auto& table, ElfW(Dyn) & d) {
    const uint64_t at = spoilt_detail::FileOffset(table, d.d_un.d_ptr);
    uint32_t head[2] = {};  // buckets, chains
    f.seekg(static_cast<std::streamoff>(at));
    if (at == 0 || !f.read(reinterpret_cast<char*>(head), sizeof head)) return false;
    for (uint32_t b = 0; b < head[0]; ++b) {
      uint32_t first = 0;
      if (!f.read(reinterpret_cast<char*>(&first), sizeof first)) return false;
      if (first == 0 || first >= head[1]) continue;
      f.seekp(static_cast<std::streamoff>(at + 8 + (uint64_t{head[0]} + first) * 4));
      return static_cast<bool>(f.write(reinterpret_cast<const char*>(&first), sizeof first));
    }
    return false;
  });
}

// The file made a gigabyte long, the new part a hole (no blocks on disk,
// read as zeros); its last loaded segment running to the file's end; and
// its relocation table moved into the new part, as long as that part: a
// gigabyte of entries that relocate nothing.
inline bool GigabyteRelocationTable(const std::string& path) {
  constexpr uint64_t kSize = uint64_t{1} << 30;
  const uint64_t old_size = std::filesystem::file_size(path);
  uint64_t begins = 0;  // the new part's address
  {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    spoilt_detail::Ehdr h{};
    std::vector<spoilt_detail::Phdr> table;
    if (!spoilt_detail::ReadPrograms(f, h, table)) return false;
    size_t last = table.size();
    for (size_t i = 0; i < table.size(); ++i)
      if (table[i].p_type == PT_LOAD) last = i;
    if (last == table.size() || table[last].p_offset > old_size) return false;
    spoilt_detail::Phdr& load = table[last];
    begins = load.p_vaddr + ((old_size + 7) & ~uint64_t{7}) - load.p_offset;
    load.p_filesz = load.p_memsz = kSize - load.p_offset;
    f.seekp(static_cast<std::streamoff>(h.e_phoff + last * sizeof load));
    if (!f.write(reinterpret_cast<const char*>(&load), sizeof load)) return false;
  }
  std::filesystem::resize_file(path, kSize);
  const uint64_t entries = (kSize - ((old_size + 7) & ~uint64_t{7})) / sizeof(ElfW(Rela));
  return spoilt_detail::ChangeDynamicEntry(path, DT_RELA,
                                           [&](std::fstream&, const auto&, ElfW(Dyn) & d) {
                                             d.d_un.d_ptr = begins;
                                             return true;
                                           }) &&
         spoilt_detail::ChangeDynamicEntry(path, DT_RELASZ, [&](std::fstream&, const auto&, ElfW(Dyn) & d) {
           d.d_un.d_val = entries * sizeof(ElfW(Rela));
           return true;
         });
}

// A damage done to a table of a library, and the refusal it earns.
struct TableDamage {
  const char* name;
  std::function<bool(const std::string& path)> spoil;
  std::string refusal;
};

inline std::vector<TableDamage> TableDamages() {
  const auto entry = [](int64_t tag) {
    return [tag](const std::string& path) { return PointDynamicEntryFar(path, tag); };
  };
  const auto retag = [](int64_t tag, int64_t to) {
    return [tag, to](const std::string& path) { return RetagDynamicEntry(path, tag, to); };
  };
  const std::string far = " at 0x40000000 lies outside its loaded segments";
  return {{"strtab", entry(DT_STRTAB), "its string table" + far},
          {"symtab", entry(DT_SYMTAB), "its symbol table" + far},
          {"gnu_hash", entry(DT_GNU_HASH), "its GNU symbol hash table" + far},
          {"rela", entry(DT_RELA), "its relocation table" + far},
          {"init_array", entry(DT_INIT_ARRAY), "its init array" + far},
          {"rela_target", PointFirstRelocationFar, "a relocation's target" + far},
          {"hash_loop", LoopHashChain, "its symbol hash table has a chain that runs in a loop"},
          {"init_array_size", retag(DT_INIT_ARRAYSZ, DT_DEBUG), "its init array has no size"},
          {"fini_array_size", retag(DT_FINI_ARRAYSZ, DT_DEBUG), "its fini array has no size"},
          {"preinit_array", retag(DT_INIT_ARRAY, DT_PREINIT_ARRAY), "its preinit array has no size"},
          {"gigabyte_rela", GigabyteRelocationTable, "its tables are too large to check"}};
}

}  // namespace vrltest
