// demo_dump FILE: lists a demo file's records, one line each (clock,
// kind, fields), after a line on its map. Built with the tests, not
// installed.
#include <cstdio>
#include <string>
#include <vector>

#include "common/read_status.h"
#include "game/demo/demo_container.h"
#include "game/demo/demo_listing.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demo_dump FILE.vdm\n");
    return 2;
  }
  std::string bytes;
  if (vrl::ReadRegularFileStatus(argv[1], bytes, vrl::kMaxDemoFileBytes) != vrl::ReadStatus::kOk) {
    std::fprintf(stderr, "demo_dump: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<uint8_t> stream;
  const vrl::DemoFileError e =
      vrl::UnpackDemoFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), stream);
  if (e != vrl::DemoFileError::kNone) {
    std::fprintf(stderr, "demo_dump: %s: %s\n", argv[1], vrl::DemoFileErrorText(e));
    return 1;
  }
  for (const std::string& line : vrl::ListDemoStream(stream)) std::printf("%s\n", line.c_str());
  return 0;
}
