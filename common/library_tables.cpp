#include "common/library_tables.h"

#include <elf.h>
#include <link.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

namespace vrl {

namespace {

using Ehdr = ElfW(Ehdr);
using Phdr = ElfW(Phdr);
using Dyn = ElfW(Dyn);
using Sym = ElfW(Sym);
using Rela = ElfW(Rela);
using Rel = ElfW(Rel);
using Word = ElfW(Addr);
using Verdef = ElfW(Verdef);
using Verdaux = ElfW(Verdaux);
using Verneed = ElfW(Verneed);
using Vernaux = ElfW(Vernaux);

constexpr uint64_t kWordSize = sizeof(Word);

// A relocation's symbol and kind, packed in its info word by class.
uint64_t RelocationSymbol(uint64_t info) { return kWordSize == 8 ? info >> 32 : info >> 8; }
uint64_t RelocationKind(uint64_t info) { return kWordSize == 8 ? info & 0xFFFFFFFF : info & 0xFF; }
// Version entries followed at most, definitions and needs together.
constexpr int kMaxVersionEntries = 1 << 16;
// How many bytes of a table are read at a time.
constexpr size_t kChunkBytes = 16 * 1024;
// The dynamic entries whose values are places in the string table.
constexpr int64_t kNameTags[] = {DT_NEEDED, DT_SONAME, DT_RPATH, DT_RUNPATH, DT_AUXILIARY, DT_FILTER};

std::string Hex(uint64_t value) {
  char text[24];
  std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
  return text;
}

std::string Outside(const char* what, uint64_t address) {
  return std::string(what) + " at " + Hex(address) + " lies outside its loaded segments";
}

class TableCheck {
 public:
  TableCheck(const std::vector<Phdr>& programs, const LibraryFileReader& read) : programs_(programs), read_(read) {
    for (const Phdr& p : programs_)
      if (p.p_type == PT_LOAD) loads_.push_back(p);
    std::sort(loads_.begin(), loads_.end(), [](const Phdr& a, const Phdr& b) {
      return a.p_vaddr != b.p_vaddr ? a.p_vaddr < b.p_vaddr : a.p_memsz < b.p_memsz;
    });
  }

  std::string Run() {
    std::string why = ReadDynamic();
    if (why.empty()) why = CheckEntrySizes();
    if (why.empty()) why = FindNamesEnd();
    if (why.empty()) why = CheckNames();
    if (why.empty()) why = CheckHashes();
    if (why.empty()) why = CheckRelocations();
    if (why.empty()) why = CheckSymbols();
    if (why.empty()) why = CheckVersions();
    if (why.empty()) why = CheckRoutines();
    return why;
  }

 private:
  // Whether the memory of `load` holds [address, address + size).
  static bool Holds(const Phdr& load, uint64_t address, uint64_t size) {
    const uint64_t at = address - load.p_vaddr;
    return address >= load.p_vaddr && at <= load.p_memsz && size <= load.p_memsz - at;
  }

  // The loaded segment whose memory holds [address, address + size) (an
  // executable one when asked), or nullptr: the last one that begins at or
  // before the address, as the segments lie in rising order without
  // overlap (of two at the same address, the larger).
  const Phdr* Holding(uint64_t address, uint64_t size, bool executable = false) const {
    const auto after = std::upper_bound(loads_.begin(), loads_.end(), address,
                                        [](uint64_t a, const Phdr& l) { return a < l.p_vaddr; });
    if (after == loads_.begin()) return nullptr;
    const Phdr& l = *std::prev(after);
    if (executable && (l.p_flags & PF_X) == 0) return nullptr;
    return Holds(l, address, size) ? &l : nullptr;
  }

  // Copies [address, address + size), inside `load`, as the loader maps
  // it: the file's bytes, then zeros past the segment's part of the file.
  bool Read(const Phdr& load, uint64_t address, void* out, size_t size) {
    if (size == 0) return true;
    if (size > budget_) {
      over_budget_ = true;
      return false;
    }
    budget_ -= size;
    auto* bytes = static_cast<uint8_t*>(out);
    const uint64_t at = address - load.p_vaddr;
    const size_t from_file = at < load.p_filesz ? static_cast<size_t>(std::min<uint64_t>(size, load.p_filesz - at)) : 0;
    if (from_file > 0 && !read_(load.p_offset + at, bytes, from_file)) return false;
    std::memset(bytes + from_file, 0, size - from_file);
    return true;
  }

  std::string Unreadable() const {
    return over_budget_ ? "its tables are too large to check" : "the file cannot be read whole";
  }

  // Hands `each` every entry of the table of `count` entries of type T at
  // `address`, inside `load`, read a chunk at a time; the first refusal
  // `each` gives ends the walk, and so does an entry after which `each`
  // set `found_end_`.
  template <class T, class Each>
  std::string ForEach(const Phdr& load, uint64_t address, uint64_t count, Each each) {
    constexpr size_t kChunk = kChunkBytes / sizeof(T);
    T chunk[kChunk];
    found_end_ = false;
    for (uint64_t i = 0; i < count; i += kChunk) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunk, count - i));
      if (!Read(load, address + i * sizeof(T), chunk, n * sizeof(T))) return Unreadable();
      for (size_t k = 0; k < n; ++k) {
        if (std::string why = each(chunk[k], i + k); !why.empty()) return why;
        if (found_end_) return {};
      }
    }
    return {};
  }

  // Reads one record of type T at `address`: false (with `why` set) when it
  // lies outside the loaded segments or cannot be read.
  template <class T>
  bool ReadRecord(const char* what, uint64_t address, T* out, std::string* why) {
    const Phdr* load = Holding(address, sizeof(T));
    if (load == nullptr) *why = Outside(what, address);
    else if (!Read(*load, address, out, sizeof(T))) *why = Unreadable();
    return why->empty();
  }

  bool Has(int64_t tag) const { return values_.count(tag) != 0; }
  uint64_t Value(int64_t tag) const {
    const auto it = values_.find(tag);
    return it == values_.end() ? 0 : it->second;
  }

  // The dynamic section, entry by entry to its end mark, as the loader
  // reads it where it is mapped; a later entry of a tag overrides an
  // earlier one, as the loader keeps the last. Real libraries have a few
  // dozen entries: past kDynamicEntries the section is not read on.
  std::string ReadDynamic() {
    const Phdr* dynamic = nullptr;
    for (const Phdr& p : programs_)
      if (p.p_type == PT_DYNAMIC) dynamic = &p;
    if (dynamic == nullptr) return {};
    has_dynamic_ = true;
    const Phdr* load = Holding(dynamic->p_vaddr, sizeof(Dyn));
    if (load == nullptr) return Outside("its dynamic section", dynamic->p_vaddr);
    const uint64_t room = (load->p_vaddr + load->p_memsz - dynamic->p_vaddr) / sizeof(Dyn);
    const uint64_t read = std::min(room, kDynamicEntries);
    std::string why = ForEach<Dyn>(*load, dynamic->p_vaddr, read, [&](const Dyn& d, uint64_t) {
      if (d.d_tag == DT_NULL) found_end_ = true;
      else if (std::find(std::begin(kNameTags), std::end(kNameTags), d.d_tag) != std::end(kNameTags))
        names_.push_back(d.d_un.d_val);
      else values_[d.d_tag] = d.d_un.d_val;
      return std::string();
    });
    if (why.empty() && !found_end_)
      why = read < room ? "its dynamic section is too long to check"
                        : "its dynamic section has no end inside its loaded segments";
    return why;
  }

  // Every entry size this build reads as its own, and every table size a
  // whole number of its entries.
  std::string CheckEntrySizes() const {
    const struct {
      int64_t tag;
      uint64_t size;
      const char* what;
    } entries[] = {{DT_SYMENT, sizeof(Sym), "symbol"},
                   {DT_RELAENT, sizeof(Rela), "relocation"},
                   {DT_RELENT, sizeof(Rel), "relocation"},
                   {DT_RELRENT, kWordSize, "relative relocation"}};
    for (const auto& e : entries)
      if (Has(e.tag) && Value(e.tag) != e.size)
        return std::string("its ") + e.what + " entries are " + std::to_string(Value(e.tag)) + " bytes, not " +
               std::to_string(e.size);
    if (Has(DT_JMPREL) && Value(DT_PLTREL) != DT_RELA && Value(DT_PLTREL) != DT_REL)
      return "its procedure linkage relocations are of no known kind";
    const struct {
      int64_t tag;
      uint64_t entry;
      const char* what;
    } sizes[] = {{DT_RELASZ, sizeof(Rela), "relocation table"},
                 {DT_RELSZ, sizeof(Rel), "relocation table"},
                 {DT_PLTRELSZ, Value(DT_PLTREL) == DT_REL ? sizeof(Rel) : sizeof(Rela), "procedure linkage table"},
                 {DT_RELRSZ, kWordSize, "relative relocation table"},
                 {DT_INIT_ARRAYSZ, kWordSize, "init array"},
                 {DT_FINI_ARRAYSZ, kWordSize, "fini array"},
                 {DT_PREINIT_ARRAYSZ, kWordSize, "preinit array"}};
    for (const auto& s : sizes)
      if (Value(s.tag) % s.entry != 0)
        return std::string("its ") + s.what + " of " + std::to_string(Value(s.tag)) +
               " bytes is no whole number of entries";
    return {};
  }

  // The string table, which the loader's symbol look-up reads (in every
  // library with a dynamic section): inside a loaded segment, and where
  // its names end, one past its last zero byte, found from its end (in
  // real tables, its last byte). Every name the loader reads must begin
  // before that.
  std::string FindNamesEnd() {
    if (!has_dynamic_) return {};
    if (!Has(DT_STRTAB)) return "it has no string table";
    if (!Has(DT_STRSZ)) return "its string table has no size";
    const uint64_t address = Value(DT_STRTAB);
    strings_size_ = Value(DT_STRSZ);
    const Phdr* load = Holding(address, strings_size_);
    if (load == nullptr) return Outside("its string table", address);
    uint8_t chunk[kChunkBytes];
    for (uint64_t end = strings_size_; end > 0;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(kChunkBytes, end));
      end -= n;
      if (!Read(*load, address + end, chunk, n)) return Unreadable();
      if (const void* last = ::memrchr(chunk, 0, n)) {
        names_end_ = end + static_cast<uint64_t>(static_cast<const uint8_t*>(last) - chunk) + 1;
        break;
      }
    }
    return {};
  }

  // A name read from `offset` of the string table ends inside it.
  std::string NameRefusal(uint64_t offset) const {
    if (offset < names_end_) return {};
    return "a name at " + Hex(offset) + " runs outside its string table";
  }

  std::string CheckNames() const {
    for (const uint64_t offset : names_)
      if (std::string why = NameRefusal(offset); !why.empty()) return why;
    return {};
  }

  // The hash tables, which the loader follows to the symbols: every
  // bucket and chain inside the table, naming a symbol the table counts,
  // and every chain ending. Notes how many symbols they reach.
  std::string CheckHashes() {
    if (Has(DT_HASH))
      if (std::string why = CheckHash(); !why.empty()) return why;
    if (Has(DT_GNU_HASH)) return CheckGnuHash();
    return {};
  }

  // The symbol hash table: a bucket names the first symbol of its chain,
  // and each symbol's chain entry the next, until symbol 0. The chains
  // are held in memory and followed from every bucket.
  std::string CheckHash() {
    const uint64_t address = Value(DT_HASH);
    uint32_t head[2];  // buckets, chains (as many as symbols)
    std::string why;
    if (!ReadRecord("its symbol hash table", address, &head, &why)) return why;
    const uint64_t entries = uint64_t{head[0]} + head[1];
    const Phdr* load = Holding(address, sizeof head + entries * 4);
    if (load == nullptr) return Outside("its symbol hash table", address);
    if (head[0] == 0) return "its symbol hash table has no buckets";
    if (head[1] > kHashChains) return "its symbol hash table is too large to check";
    const auto named = [&](uint32_t symbol) {
      return symbol < head[1]
                 ? std::string()
                 : "its symbol hash table names symbol " + std::to_string(symbol) + " of " + std::to_string(head[1]);
    };
    std::vector<uint32_t> chains(head[1]);
    why = ForEach<uint32_t>(*load, address + sizeof head + uint64_t{head[0]} * 4, head[1],
                            [&](uint32_t symbol, uint64_t i) {
                              chains[i] = symbol;
                              return named(symbol);
                            });
    if (!why.empty()) return why;
    uint32_t walks = 0;
    why = ForEach<uint32_t>(*load, address + sizeof head, head[0], [&](uint32_t symbol, uint64_t) {
      std::string refusal = named(symbol);
      return refusal.empty() ? FollowChain(chains, symbol, walks) : refusal;
    });
    if (!why.empty()) return why;
    symbols_ = std::max<uint64_t>(symbols_, head[1]);
    return {};
  }

  // Follows the chain from `start` as the loader's look-up does, putting
  // in place of each entry passed a mark of this walk, a number past every
  // symbol's (each walk marks at least one entry, so the marks stay below
  // twice the count). A walk that comes back to its own mark runs in a
  // loop; one that meets an earlier walk's mark ends as that one did.
  static std::string FollowChain(std::vector<uint32_t>& chains, uint32_t start, uint32_t& walks) {
    const auto count = static_cast<uint32_t>(chains.size());
    if (start == 0 || chains[start] >= count) return {};
    const uint32_t mark = count + walks++;
    for (uint32_t at = start; at != 0;) {
      const uint32_t next = chains[at];
      if (next == mark) return "its symbol hash table has a chain that runs in a loop";
      if (next >= count) break;
      chains[at] = mark;
      at = next;
    }
    return {};
  }

  std::string CheckGnuHash() {
    const uint64_t address = Value(DT_GNU_HASH);
    uint32_t head[4];  // buckets, first hashed symbol, filter words, filter shift
    std::string why;
    if (!ReadRecord("its GNU symbol hash table", address, &head, &why)) return why;
    if (head[0] == 0 || head[2] == 0) return "its GNU symbol hash table has no buckets or no filter";
    const uint64_t buckets = address + sizeof head + uint64_t{head[2]} * kWordSize;
    const Phdr* load = Holding(address, sizeof head + uint64_t{head[2]} * kWordSize + uint64_t{head[0]} * 4);
    if (load == nullptr) return Outside("its GNU symbol hash table", address);
    uint32_t last = 0;
    why = ForEach<uint32_t>(*load, buckets, head[0], [&](uint32_t symbol, uint64_t) {
      if (symbol != 0 && symbol < head[1])
        return "its GNU symbol hash table names symbol " + std::to_string(symbol) + " below its first hashed one";
      last = std::max(last, symbol);
      return std::string();
    });
    if (!why.empty()) return why;
    uint64_t count = head[1];
    if (last != 0) {
      // The last bucket's chain runs on to the entry marked as its end;
      // every chain ends there or before.
      // Where the loader zero-fills the segment no entry is marked: the
      // walk ends with the file's part of it.
      const uint64_t chains = buckets + uint64_t{head[0]} * 4;
      const uint64_t first = chains + uint64_t{last - head[1]} * 4;
      if (first < load->p_vaddr || first >= load->p_vaddr + load->p_memsz)
        return Outside("its GNU symbol hash table's chains", first);
      const uint64_t file_end = load->p_vaddr + load->p_filesz;
      const uint64_t in_file = first < file_end ? (file_end - first + 3) / 4 : 0;
      const uint64_t room = std::min((load->p_vaddr + load->p_memsz - first) / 4, in_file);
      why = ForEach<uint32_t>(*load, first, room, [&](uint32_t hash, uint64_t i) {
        if ((hash & 1) != 0) {
          found_end_ = true;
          count = uint64_t{last} + i + 1;
        }
        return std::string();
      });
      if (!why.empty()) return why;
      if (!found_end_) return "its GNU symbol hash table's last chain has no end inside its loaded segments";
    }
    symbols_ = std::max(symbols_, count);
    return {};
  }

  // One relocation's target, written by the loader: in the segment of the
  // target before, or in the one a search finds (searches are counted).
  std::string TargetRefusal(uint64_t target) {
    if (target_load_ != nullptr && Holds(*target_load_, target, kWordSize)) return {};
    if (searches_ == 0) {
      over_budget_ = true;
      return Unreadable();
    }
    --searches_;
    target_load_ = Holding(target, kWordSize);
    return target_load_ != nullptr ? std::string() : Outside("a relocation's target", target);
  }

  // A relocation table of entries of type T: inside a loaded segment,
  // each entry's target too, and the symbols they name counted.
  template <class T>
  std::string CheckRelocationTable(const char* what, int64_t address_tag, int64_t size_tag) {
    if (!Has(address_tag)) return {};
    const Phdr* load = Holding(Value(address_tag), Value(size_tag));
    if (load == nullptr) return Outside(what, Value(address_tag));
    return ForEach<T>(*load, Value(address_tag), Value(size_tag) / sizeof(T), [&](const T& r, uint64_t) {
      if (RelocationKind(r.r_info) == 0) return std::string();  // no relocation: nothing is written
      symbols_ = std::max<uint64_t>(symbols_, RelocationSymbol(r.r_info) + 1);
      return TargetRefusal(r.r_offset);
    });
  }

  // The relative relocations in their packed form: an address, then
  // bitmaps of the words that follow it (a bitmap whose words all lie in
  // the segment of the target before needs no look at each).
  std::string CheckRelativeRelocations() {
    if (!Has(DT_RELR)) return {};
    const Phdr* load = Holding(Value(DT_RELR), Value(DT_RELRSZ));
    if (load == nullptr) return Outside("its relative relocation table", Value(DT_RELR));
    bool placed = false;
    uint64_t where = 0;
    return ForEach<Word>(*load, Value(DT_RELR), Value(DT_RELRSZ) / kWordSize, [&](Word entry, uint64_t) {
      if ((entry & 1) == 0) {
        placed = true;
        where = entry + kWordSize;
        return TargetRefusal(entry);
      }
      if (!placed) return std::string("its relative relocation table begins with no address");
      constexpr uint64_t kSpan = (8 * kWordSize - 1) * kWordSize;
      if (target_load_ != nullptr && Holds(*target_load_, where, kSpan)) {
        where += kSpan;
        return std::string();
      }
      for (uint64_t bit = 0; (entry >>= 1) != 0; ++bit)
        if ((entry & 1) != 0)
          if (std::string why = TargetRefusal(where + bit * kWordSize); !why.empty()) return why;
      where += kSpan;
      return std::string();
    });
  }

  std::string CheckRelocations() {
    std::string why = CheckRelocationTable<Rela>("its relocation table", DT_RELA, DT_RELASZ);
    if (why.empty()) why = CheckRelocationTable<Rel>("its relocation table", DT_REL, DT_RELSZ);
    if (why.empty())
      why = Value(DT_PLTREL) == DT_REL
                ? CheckRelocationTable<Rel>("its procedure linkage relocations", DT_JMPREL, DT_PLTRELSZ)
                : CheckRelocationTable<Rela>("its procedure linkage relocations", DT_JMPREL, DT_PLTRELSZ);
    if (why.empty()) why = CheckRelativeRelocations();
    return why;
  }

  // The symbol table, which the loader reads whether or not anything
  // names a symbol, as far as the hash tables and the relocations reach:
  // inside a loaded segment, each name in the string table, and each
  // resolver the loader calls in an executable segment.
  std::string CheckSymbols() {
    if (!has_dynamic_) return {};
    if (!Has(DT_SYMTAB)) return "it has no symbol table";
    symbols_ = std::max<uint64_t>(symbols_, 1);
    const uint64_t address = Value(DT_SYMTAB);
    if (symbols_ > UINT64_MAX / sizeof(Sym)) return Outside("its symbol table", address);
    const Phdr* load = Holding(address, symbols_ * sizeof(Sym));
    if (load == nullptr) return Outside("its symbol table", address);
    return ForEach<Sym>(*load, address, symbols_, [&](const Sym& s, uint64_t) {
      if (s.st_name != 0 || strings_size_ != 0)
        if (std::string why = NameRefusal(s.st_name); !why.empty()) return why;
      if ((s.st_info & 0xF) == STT_GNU_IFUNC && s.st_shndx != SHN_UNDEF &&
          Holding(s.st_value, 1, /*executable=*/true) == nullptr)
        return "a symbol's resolver at " + Hex(s.st_value) + " lies outside its executable segments";
      return std::string();
    });
  }

  // The version definitions and needs, followed entry by entry as the
  // loader does, and every symbol's version one of them.
  std::string CheckVersions() {
    uint32_t highest = 0;
    int steps = 0;
    std::string why;
    if (Has(DT_VERDEF)) {
      for (uint64_t at = Value(DT_VERDEF);; ++steps) {
        Verdef def;
        Verdaux aux;
        if (steps == kMaxVersionEntries) return "its version tables are too long to check";
        if (!ReadRecord("its version definitions", at, &def, &why) ||
            !ReadRecord("its version definitions", at + def.vd_aux, &aux, &why))
          return why;
        if (why = NameRefusal(aux.vda_name); !why.empty()) return why;
        highest = std::max<uint32_t>(highest, def.vd_ndx & 0x7fff);
        if (def.vd_next == 0) break;
        at += def.vd_next;
      }
    }
    if (Has(DT_VERNEED)) {
      for (uint64_t at = Value(DT_VERNEED);; ++steps) {
        Verneed need;
        if (steps >= kMaxVersionEntries) return "its version tables are too long to check";
        if (!ReadRecord("its version needs", at, &need, &why)) return why;
        if (why = NameRefusal(need.vn_file); !why.empty()) return why;
        for (uint64_t aux_at = at + need.vn_aux;; ++steps) {
          Vernaux aux;
          if (steps >= kMaxVersionEntries) return "its version tables are too long to check";
          if (!ReadRecord("its version needs", aux_at, &aux, &why)) return why;
          if (why = NameRefusal(aux.vna_name); !why.empty()) return why;
          highest = std::max<uint32_t>(highest, aux.vna_other & 0x7fff);
          if (aux.vna_next == 0) break;
          aux_at += aux.vna_next;
        }
        if (need.vn_next == 0) break;
        at += need.vn_next;
      }
    }
    if (!Has(DT_VERSYM) || symbols_ == 0) return {};
    const Phdr* load = Holding(Value(DT_VERSYM), symbols_ * 2);
    if (load == nullptr) return Outside("its symbol versions", Value(DT_VERSYM));
    return ForEach<uint16_t>(*load, Value(DT_VERSYM), symbols_, [&](uint16_t version, uint64_t) {
      if ((version & 0x7fff) <= highest) return std::string();
      return "a symbol's version " + std::to_string(version & 0x7fff) + " is none it defines or needs";
    });
  }

  // The init and fini arrays, each with its size, and the routines the
  // loader calls.
  std::string CheckRoutines() const {
    const struct {
      int64_t tag;
      int64_t size_tag;
      const char* what;
    } arrays[] = {{DT_INIT_ARRAY, DT_INIT_ARRAYSZ, "its init array"},
                  {DT_FINI_ARRAY, DT_FINI_ARRAYSZ, "its fini array"},
                  {DT_PREINIT_ARRAY, DT_PREINIT_ARRAYSZ, "its preinit array"}};
    for (const auto& a : arrays) {
      if (!Has(a.tag)) continue;
      if (!Has(a.size_tag)) return std::string(a.what) + " has no size";
      if (Holding(Value(a.tag), Value(a.size_tag)) == nullptr) return Outside(a.what, Value(a.tag));
    }
    const struct {
      int64_t tag;
      const char* what;
    } routines[] = {{DT_INIT, "its init routine"}, {DT_FINI, "its fini routine"}};
    for (const auto& r : routines)
      if (Has(r.tag) && Holding(Value(r.tag), 1, /*executable=*/true) == nullptr)
        return std::string(r.what) + " at " + Hex(Value(r.tag)) + " lies outside its executable segments";
    return {};
  }

  const std::vector<Phdr>& programs_;
  std::vector<Phdr> loads_;  // the loaded segments, by address
  const LibraryFileReader& read_;
  uint64_t budget_ = kTableBytesChecked;
  uint64_t searches_ = kTargetSearches;
  bool over_budget_ = false;
  bool has_dynamic_ = false;
  bool found_end_ = false;  // the entry a walk ends at was found
  std::map<int64_t, uint64_t> values_;
  std::vector<uint64_t> names_;
  uint64_t strings_size_ = 0;
  uint64_t names_end_ = 0;             // one past the string table's last zero byte
  const Phdr* target_load_ = nullptr;  // the segment of the last relocation's target
  uint64_t symbols_ = 0;               // how many symbols the tables reach
};

}  // namespace

std::string DynamicTablesRefusal(const uint8_t* head, size_t head_size, const LibraryFileReader& read) {
  Ehdr eh;
  if (head == nullptr || head_size < sizeof eh) return "its headers are damaged";
  std::memcpy(&eh, head, sizeof eh);
  const uint64_t table_size = uint64_t{eh.e_phnum} * sizeof(Phdr);
  if (eh.e_phoff > head_size || table_size > head_size - eh.e_phoff) return "its headers are damaged";
  std::vector<Phdr> programs(eh.e_phnum);
  std::memcpy(programs.data(), head + eh.e_phoff, table_size);
  return TableCheck(programs, read).Run();
}

}  // namespace vrl
