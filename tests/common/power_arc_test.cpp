// The compression module registry: module 0 built in, module libraries
// taken or refused as they describe themselves, a file unpacked by the
// module whose signature heads it, and the bzip2 streams under it.
#include "common/power_arc.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/common/test_dir.h"

namespace {

using vrl::ArcProgress;
using vrl::ArcStatus;
using vrl::Bzip2Status;
using vrl::MemoryStream;
using vrl::PowerArc;

// VRL_BINARY_DIR has to be an absolute path, because the registry refuses a relative one.
std::string TestModule(const std::string& variant) {
  return std::string(VRL_BINARY_DIR) + "/tests/common/vrlarc_" + variant + ".so";
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Built on first use and kept until the process ends, so the reference stays good for as long as
// any registry made from it.
const TPowerArcModuleInfo& Builtin() {
  static const TPowerArcModuleInfo info = vrl::BzipModuleInfoWith("VRLDEMO-");
  return info;
}

// A failure is recorded but does not stop the test, so the caller then gets whatever had been
// written by that time.
std::vector<uint8_t> Compress(PowerArc& arc, const std::vector<uint8_t>& stream, int module) {
  MemoryStream source(stream.data(), stream.size());
  std::vector<uint8_t> file;
  MemoryStream target(file);
  EXPECT_TRUE(arc.DemoCompress(source, target, module));
  return file;
}

// The room is the most bytes the target takes; its default sets no limit. The module is not passed
// in, as the registry finds it from the file's first eight bytes.
ArcStatus Decompress(PowerArc& arc, const std::vector<uint8_t>& file, std::vector<uint8_t>& out, size_t room = SIZE_MAX,
                     ArcProgress progress = {}) {
  // A memory stream over a vector keeps what the vector already holds, so the output of an earlier
  // call has to go first.
  out.clear();
  MemoryStream source(file.data(), file.size());
  MemoryStream target(out, room);
  return arc.DemoDecompress(source, target, progress);
}

TEST(PowerArc, ModuleZeroIsBuiltInAndAnEmptyStreamRoundTrips) {
  PowerArc arc(Builtin());
  ASSERT_EQ(arc.CompressionModules().size(), 1u);
  const vrl::TPowerArcModule& m = arc.CompressionModules()[0];
  EXPECT_TRUE(m.name.empty());
  // No path, no library handle and, below, no compress function: this is how the built-in module
  // differs from a loaded one.
  EXPECT_EQ(m.library, nullptr);
  EXPECT_STREQ(m.info->interface_id, VRL_ARC_INTERFACE_ID);
  EXPECT_STREQ(m.info->name, "BZIP");
  EXPECT_EQ(m.info->version_major, 209u);
  EXPECT_EQ(m.info->version_minor, 209u);
  EXPECT_TRUE(m.options.empty());
  EXPECT_EQ(m.compress, nullptr);
  // Valid indices run from 0 to one less than the number of modules, so with one module both
  // neighbours of 0 are refused.
  EXPECT_FALSE(arc.IsValidModuleIndex(-1));
  EXPECT_TRUE(arc.IsValidModuleIndex(0));
  EXPECT_FALSE(arc.IsValidModuleIndex(1));

  // Nothing in: the signature and an empty bzip2 stream, which unpacks to
  // nothing with success.
  const std::vector<uint8_t> file = Compress(arc, {}, 0);
  // Stops the test here if the file is too short, since the next line reads its first 12 bytes.
  ASSERT_GT(file.size(), 12u);
  // Eight bytes of signature, then the start of a bzip2 stream: "BZh" and the block size digit 9.
  EXPECT_EQ(std::string(file.begin(), file.begin() + 12), "VRLDEMO-BZh9");
  std::vector<uint8_t> out = Bytes("stale");
  EXPECT_EQ(Decompress(arc, file, out), ArcStatus::kOk);
  EXPECT_TRUE(out.empty());

  // An invalid index writes nothing.
  std::vector<uint8_t> none;
  MemoryStream src(nullptr, 0), dst(none);
  EXPECT_FALSE(arc.DemoCompress(src, dst, 1));
  EXPECT_TRUE(none.empty());

  // Fewer than eight bytes, or a signature nobody carries.
  for (const std::string& bad : {std::string("VRLDEM"), std::string("BZIP0001BZh9")})
    EXPECT_EQ(Decompress(arc, Bytes(bad), out), ArcStatus::kNoModule) << bad;
}

// The cases share one registry and run in order: the second expects index 1 again only because the
// first has put that signature there.
TEST(PowerArc, LibrariesAreTakenOrRefusedAsTheyDescribeThemselves) {
  vrltest::TempDir dir;
  const std::string text_file = dir / "PowerZIP.so";
  // The stream is a temporary that closes at the end of the statement, so the text is in the file
  // before the registry opens it.
  std::ofstream(text_file) << "not a library\n";
  // The good module cut short: refused before it is mapped.
  const std::string cut_file = dir / "PowerRANK.so";
  std::filesystem::copy_file(TestModule("good"), cut_file);
  // The length matters twice: it is shorter than the headers promise, and the refusal quotes it.
  // If such a file were mapped, touching a page past its end would raise SIGBUS.
  std::filesystem::resize_file(cut_file, 3000);
  PowerArc arc(Builtin());
  struct Case {
    const char* what;
    std::string path;
    // A new signature gets the next free index, one already present gets the index of the module
    // that holds it, and a refusal gives -1.
    int index;
    std::string refusal;  // part of the reason, for -1
  } cases[] = {
      {"good", TestModule("good"), 1, ""},
      {"good again: the same signature", TestModule("good"), 1, ""},
      {"the built-in signature", TestModule("twin"), 0, ""},
      {"another interface id", TestModule("wrongid"), -1, "interface id"},
      {"an export missing", TestModule("noexport"), -1, "lacks the export Decompress"},
      {"not a library", text_file, -1, "it is not a library"},
      {"cut short", cut_file, -1, "the file is cut short (3000 bytes)"},
      {"missing", dir / "PowerPPM.so", -1, "it cannot be read"},
      {"a relative path", "tests/common/vrlarc_good.so", -1, "absolute path"},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(arc.RegisterCompressionModule(c.path, &why), c.index) << c.what;
    if (c.index < 0) {
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.what << ": " << why;
      EXPECT_EQ(why.find('\n'), std::string::npos) << c.what << ": one line";
    }
  }
  // Nine registrations leave two modules, the built-in one and the good one. Neither a repeated
  // signature nor a refusal adds an entry.
  ASSERT_EQ(arc.CompressionModules().size(), 2u);
  const vrl::TPowerArcModule& m = arc.CompressionModules()[1];
  EXPECT_EQ(m.name, TestModule("good"));
  EXPECT_NE(m.library, nullptr);
  EXPECT_EQ(m.options, (std::vector<std::string>{"fast", "small"}));
  EXPECT_EQ(std::string(m.info->signature, 8), "VRLTEST1");

  // Takes the built-in module out as well, so that even index 0 is invalid until it is registered
  // again.
  arc.UnloadCompressionModules();
  EXPECT_TRUE(arc.CompressionModules().empty());
  EXPECT_FALSE(arc.IsValidModuleIndex(0));
  arc.RegisterBuiltinModule();
  EXPECT_EQ(arc.CompressionModules().size(), 1u);
}

TEST(PowerArc, AFileIsUnpackedByTheModuleOfItsSignature) {
  PowerArc arc(Builtin());
  ASSERT_EQ(arc.RegisterCompressionModule(TestModule("good")), 1);
  // 20000 bytes and 21 more, 20021 in all: long enough for progress to be reported more than once,
  // which the stopping case below relies on.
  const std::vector<uint8_t> stream = Bytes(std::string(20000, 'a') + "VDEM and some records");

  const std::vector<uint8_t> by_module = Compress(arc, stream, 1);
  ASSERT_EQ(by_module.size(), 8 + stream.size());
  EXPECT_EQ(std::string(by_module.begin(), by_module.begin() + 8), "VRLTEST1");
  // The test module's output shows that its own code ran: 'a' is 0x61, and 0x61 ^ 0x5A is 0x3B.
  EXPECT_EQ(by_module[8], 'a' ^ 0x5A);
  const std::vector<uint8_t> by_bzip = Compress(arc, stream, 0);
  for (const auto* file : {&by_module, &by_bzip}) {
    std::vector<uint8_t> out;
    EXPECT_EQ(Decompress(arc, *file, out), ArcStatus::kOk);
    EXPECT_EQ(out, stream);
    // Short of room: refused by either module.
    EXPECT_EQ(Decompress(arc, *file, out, stream.size() - 1), ArcStatus::kTooLarge);
    // Asked to stop by the progress callback.
    int calls = 0;
    // Returning false asks for a stop. The first call makes the count 1 and goes on; the second
    // makes it 2 and stops.
    ArcProgress stop{[](void* data, uint64_t) { return ++*static_cast<int*>(data) < 2; }, &calls};
    EXPECT_EQ(Decompress(arc, *file, out, SIZE_MAX, stop), ArcStatus::kStopped);
    // Exactly two, so the callback is not called again once it has asked to stop.
    EXPECT_EQ(calls, 2);
  }
  // Once the library is gone its files are no longer read.
  arc.RegisterBuiltinModule();
  std::vector<uint8_t> out;
  EXPECT_EQ(Decompress(arc, by_module, out), ArcStatus::kNoModule);
}

TEST(Bzip2Streams, EachStreamRefusesTheOperationsItCannotDo) {
  std::vector<uint8_t> packed;
  MemoryStream target(packed);
  {
    vrl::Bzip2CompressionStream bz(target);
    EXPECT_EQ(bz.Write("abc", 3), 3u);
    // Three bytes have gone in, so position 3 is where the stream already stands, and a seek there
    // is allowed. Seeking to 5 on a fresh stream is refused below.
    EXPECT_TRUE(bz.Seek(3));  // where it stands
    EXPECT_TRUE(bz.Error().empty());
    // Completes the bzip2 stream, so that packed holds a whole one for the decompression streams
    // below.
    EXPECT_EQ(bz.Finish(), Bzip2Status::kOk);
  }
  const struct {
    const char* what;
    // Returns true when the stream refused the operation, whichever way that operation reports it:
    // 0 bytes for a read or write, false for a seek.
    bool (*misuse)(vrl::ArcStream&);
    bool compressing;
  } cases[] = {
      {"reading a compression stream", [](vrl::ArcStream& s) { return s.Read(nullptr, 1) == 0; }, true},
      {"seeking a compression stream", [](vrl::ArcStream& s) { return !s.Seek(5); }, true},
      {"writing a decompression stream", [](vrl::ArcStream& s) { return s.Write("x", 1) == 0; }, false},
      {"seeking a decompression stream", [](vrl::ArcStream& s) { return !s.Seek(1); }, false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> sink;
    MemoryStream out(sink), in(packed.data(), packed.size());
    // Both streams are new for each case, so an error found afterwards comes from that case's
    // misuse.
    vrl::Bzip2CompressionStream comp(out);
    vrl::Bzip2DecompressionStream decomp(in);
    // The cast gives both branches the common base type; two unrelated stream classes could not be
    // joined in one conditional expression.
    vrl::ArcStream& s = c.compressing ? static_cast<vrl::ArcStream&>(comp) : decomp;
    EXPECT_TRUE(c.misuse(s)) << c.what;
    EXPECT_EQ(s.Error(), vrl::kInvalidStreamOperation) << c.what;
  }
  // A read-only memory stream takes no writes either.
  MemoryStream view(packed.data(), packed.size());
  EXPECT_EQ(view.Write("x", 1), 0u);
  EXPECT_EQ(view.Error(), vrl::kInvalidStreamOperation);
}

TEST(Bzip2Streams, CopiesGoInBlocksAndPackingStartsAtThePositions) {
  EXPECT_EQ(vrl::CopyStreamBlocks(nullptr, nullptr), 0u);
  std::vector<uint8_t> data(10007);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 7);
  MemoryStream from(data.data(), data.size());
  std::vector<uint8_t> copy;
  MemoryStream to(copy, 9000);
  // Without a target nothing is taken from the source either: the next copy still starts at the
  // first byte.
  EXPECT_EQ(vrl::CopyStreamBlocks(&from, nullptr), 0u);
  EXPECT_EQ(vrl::CopyStreamBlocks(&from, &to), 9000u);  // stops where the room ends
  EXPECT_TRUE(to.Full());
  // Compares the 9000 bytes that were kept; the other 1007 had no room.
  EXPECT_TRUE(std::equal(copy.begin(), copy.end(), data.begin()));

  // From the source's position to its end, after what the target holds.
  std::vector<uint8_t> packed = Bytes("HEAD");
  MemoryStream target(packed);
  // Moves past "HEAD", so that packing adds to it and does not overwrite it.
  ASSERT_TRUE(target.Seek(4));
  MemoryStream source(data.data(), data.size());
  // Leaves 10007 - 7 = 10000 bytes to pack, which is also the last figure the progress callback
  // has to report.
  ASSERT_TRUE(source.Seek(7));
  std::vector<uint64_t> told;
  ArcProgress progress{[](void* d, uint64_t n) {
                         static_cast<std::vector<uint64_t>*>(d)->push_back(n);
                         return true;
                       },
                       &told};
  ASSERT_EQ(vrl::BZCompressStream(source, target, progress), Bzip2Status::kOk);
  EXPECT_EQ(std::string(packed.begin(), packed.begin() + 8), "HEADBZh9");
  // Calling back() on an empty vector is undefined, so the test stops here if progress was never
  // reported.
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back(), data.size() - 7);
  std::vector<uint8_t> back;
  // Starts after the four bytes of "HEAD", which are not part of the bzip2 stream.
  ASSERT_EQ(vrl::Bzip2Decompress(packed.data() + 4, packed.size() - 4, SIZE_MAX, back), Bzip2Status::kOk);
  EXPECT_TRUE(std::equal(back.begin(), back.end(), data.begin() + 7, data.end()));
  EXPECT_EQ(back.size(), data.size() - 7);
}

}  // namespace
