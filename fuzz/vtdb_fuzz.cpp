// Graphics archive reader: the bytes are an archive file (held in memory);
// the table and every record it names are read under both signatures,
// whole and by their first bytes, and described as pictures whose texels
// are then loaded.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_seeds.h"
#include "fuzz/memory_file.h"
#include "game/assets/agf_image.h"
#include "game/assets/vtdb.h"

extern "C" void VrlFuzzSeeds(std::vector<std::vector<uint8_t>>& seeds) {
  std::vector<uint8_t> small = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  std::vector<uint8_t> big(3000, 0x41);
  for (uint32_t sig : {vrl::kVtdbSignature, vrl::kAfnxSignature}) {
    vrl::VtdbWriter w(sig);
    w.AddRecord("font", small, vrl::kCodingStored);
    w.AddRecord("sizedata", big, vrl::kCodingBzip2);
    seeds.push_back(w.Build());
  }
  // The smallest archives: no record, and one short record of each coding.
  seeds.push_back(vrl::VtdbWriter().Build());
  for (uint32_t coding : {vrl::kCodingStored, vrl::kCodingBzip2}) {
    vrl::VtdbWriter w;
    w.AddRecord("a", {'x'}, coding);
    seeds.push_back(w.Build());
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static vrlfuzz::MemoryFile file;
  file.Set(data, size);
  const std::string& path = file.Path();
  for (uint32_t sig : {vrl::kVtdbSignature, vrl::kAfnxSignature}) {
    vrl::TVTDb db;
    db.FileName = path;
    db.OpenMode = vrl::TOpenModes::opReadOnly;
    db.Signature = sig;
    db.Open();
    std::vector<uint8_t> out;
    int32_t decoded = 0;
    for (const vrl::TVTDbEntry& e : db.Table()) {
      db.ReadRecordStr(e.name, out);
      db.ReadRecordPrefix(e.name, 24, out, decoded);
    }
    db.ReadRecordStr("font", out);
    db.ReadRecordStr("missing", out);
    db.ReadRecordPrefix("missing", 24, out, decoded);
    auto shared = std::make_shared<const vrl::TVTDb>(db);
    for (const vrl::TVTDbEntry& e : db.Table()) {
      vrl::TAGFImage img;
      if (img.DescribeFromArchive(shared, 21, e.name) == 0) img.LoadPendingTexels();
    }
  }
  return 0;
}
