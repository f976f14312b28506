// The editor's compression registry: module 0 alone, bzip2 under the
// editor's own signature "BZIP0001", packing through the same bzip2
// streams as the palette section of map files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/compression_modules.h"

namespace {

TEST(EditorCompressionModules, ModuleZeroIsBzipUnderTheEditorsSignature) {
  vrl::PowerArc& arc = vrl::editor::CompressionModules();
  arc.RegisterBuiltinModule();
  ASSERT_EQ(arc.CompressionModules().size(), 1u);
  const vrl::TPowerArcModule& m = arc.CompressionModules()[0];
  EXPECT_EQ(m.library, nullptr);
  EXPECT_EQ(std::string(m.info->signature, 8), "BZIP0001");
  EXPECT_STREQ(m.info->name, "BZIP");
  EXPECT_EQ(m.info, &vrl::editor::BZModuleInfo());

  const std::string text = "a palette picture, say";
  vrl::MemoryStream source(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  std::vector<uint8_t> packed;
  vrl::MemoryStream target(packed);
  ASSERT_TRUE(arc.DemoCompress(source, target, 0));
  ASSERT_GT(packed.size(), 12u);
  EXPECT_EQ(std::string(packed.begin(), packed.begin() + 12), "BZIP0001BZh9");
  std::vector<uint8_t> back;
  ASSERT_EQ(vrl::Bzip2Decompress(packed.data() + 8, packed.size() - 8, 1000, back), vrl::Bzip2Status::kOk);
  EXPECT_EQ(std::string(back.begin(), back.end()), text);
  // A demo of the game's carries a signature the editor does not know.
  std::vector<uint8_t> demo(packed);
  std::copy_n("VRLDEMO-", 8, demo.begin());
  vrl::MemoryStream demo_source(demo.data(), demo.size());
  std::vector<uint8_t> out;
  vrl::MemoryStream out_target(out);
  EXPECT_EQ(arc.DemoDecompress(demo_source, out_target), vrl::ArcStatus::kNoModule);
}

}  // namespace
