// Libraries as every linker Debian ships makes them (GNU ld, gold, lld 14,
// lld 16, mold; each with its defaults, -z now, -z norelro and
// -z separate-code) pass the library check and load; and a library the
// system's loader fails on, as it loads or unloads it, ends the process
// with a line naming it.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "common/library_check.h"
#include "common/library_open.h"
#include "common/power_arc.h"
#include "tests/common/link_variants.h"

namespace {

TEST(LibraryLinkers, EveryLinkersOutputPassesAndLoads) {
  EXPECT_EQ(vrltest::LinkersMissing(), "") << "install the test packages: scripts/install-deps.sh";
  const std::vector<std::string> variants = vrltest::LinkVariants();
  EXPECT_EQ(variants.size(), 19u);
  const TPowerArcModuleInfo builtin = vrl::BzipModuleInfoWith("VRLDEMO-");
  vrl::PowerArc registry(builtin);
  for (const std::string& v : variants) {
    const std::string small = vrltest::LinkedSmallModule(v);
    EXPECT_EQ(vrl::LibraryRefusal(vrltest::LinkedPlugin(v)), "") << v;
    EXPECT_EQ(vrl::LibraryRefusal(small), "") << v;
    // Mapped, relocated and run.
    std::string error;
    void* library = vrl::OpenLibraryWatched(small, v, &error);
    ASSERT_NE(library, nullptr) << v << ": " << error;
    const auto step = reinterpret_cast<int (*)(int, int)>(::dlsym(library, "VrlSmallModuleStep"));
    ASSERT_NE(step, nullptr) << v;
    EXPECT_EQ(step(0, 7), 14) << v;
    EXPECT_EQ(step(1, 7), 21) << v;
    ::dlclose(library);
    // As a compression module it is refused for its exports alone.
    std::string refusal;
    EXPECT_EQ(registry.RegisterCompressionModule(small, &refusal), -1) << v;
    EXPECT_EQ(refusal, "it lacks the export GetPowerArcModuleInfo") << v;
  }
}

// A library whose own code fails while the loader runs it: the line comes
// before the process ends.
TEST(LibraryLinkersDeathTest, ALoaderFailureNamesTheLibrary) {
  const std::string crashing = std::string(VRL_BINARY_DIR) + "/tests/common/vrlsmall_crash.so";
  ASSERT_EQ(vrl::LibraryRefusal(crashing), "");
  EXPECT_DEATH(vrl::OpenLibraryWatched(crashing, "PowerZIP.so", nullptr),
               "Fatal signal 11 \\(SIGSEGV\\) while loading the library PowerZIP.so: the program ends.");
}

// A library whose own code fails while the loader unloads it: the line
// comes before the process ends.
TEST(LibraryLinkersDeathTest, AnUnloadFailureNamesTheLibrary) {
  const std::string faulting = std::string(VRL_BINARY_DIR) + "/tests/common/vrlarc_faultexit.so";
  ASSERT_EQ(vrl::LibraryRefusal(faulting), "");
  const auto load_and_unload = [&] {
    std::string error;
    void* library = vrl::OpenLibraryWatched(faulting, "PowerZIP.so", &error);
    if (library == nullptr) return;
    vrl::CloseLibraryWatched(library, "PowerZIP.so");
  };
  EXPECT_DEATH(load_and_unload(),
               "Fatal signal 11 \\(SIGSEGV\\) while unloading the library PowerZIP.so: the program ends.");
}

}  // namespace
