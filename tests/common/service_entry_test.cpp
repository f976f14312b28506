// Service table entries: a routine installed is called, an empty entry
// answers its fallback and says so once, tables are listed and copied.
#include "common/service_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace vrl {
namespace {

struct ProbeTable {
  static constexpr const char* kTableName = "Probe";
  VRL_SERVICE(int(int a, int b), Add, -1);
  VRL_SERVICE(void(std::string& out), Fill);
};

int Sum(int a, int b) { return a + b; }

TEST(ServiceEntry, InstalledRoutineIsCalledAndEmptyOneAnswersItsFallback) {
  ProbeTable t;
  EXPECT_FALSE(t.Add);
  EXPECT_EQ(t.Add, nullptr);
  EXPECT_EQ(t.Add(2, 3), -1);
  std::string s = "kept";
  t.Fill(s);  // empty: nothing happens
  EXPECT_EQ(s, "kept");
  t.Add = Sum;
  t.Fill = [](std::string& out) { out = "filled"; };
  EXPECT_TRUE(t.Add);
  EXPECT_EQ(t.Add, &Sum);
  EXPECT_EQ(t.Add(2, 3), 5);
  t.Fill(s);
  EXPECT_EQ(s, "filled");
  t.Add = nullptr;
  EXPECT_EQ(t.Add(2, 3), -1);
}

#ifndef NDEBUG
TEST(ServiceEntry, EmptyEntryNamesItselfOnceInADebugBuild) {
  ProbeTable t;
  testing::internal::CaptureStderr();
  t.Add(1, 1);
  t.Add(1, 1);
  std::string s;
  t.Fill(s);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "service entry not installed: Probe.Add\nservice entry not installed: Probe.Fill\n");
  // Installed and emptied again, it is reported again.
  t.Add = Sum;
  t.Add = nullptr;
  testing::internal::CaptureStderr();
  t.Add(1, 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "service entry not installed: Probe.Add\n");
}
#endif

TEST(ServiceEntry, RegistryListsLiveEntriesAndTablesCopyTheirRoutines) {
  auto listed = [] {
    int n = 0;
    ForEachServiceEntry([&](const ServiceEntryBase& e) { n += std::string(e.Table()) == "Probe" ? 1 : 0; });
    return n;
  };
  EXPECT_EQ(listed(), 0);
  {
    ProbeTable a;
    EXPECT_EQ(listed(), 2);
    {
      ProbeTable b;
      EXPECT_EQ(listed(), 4);
      b.Add = Sum;
      a = b;  // a whole table: the routines are copied
    }
    EXPECT_EQ(listed(), 2);
    EXPECT_EQ(a.Add(4, 5), 9);
    std::string names;
    ForEachServiceEntry([&](const ServiceEntryBase& e) {
      if (std::string(e.Table()) == "Probe") names += e.FullName() + (e.Installed() ? "+" : "-") + " ";
    });
    EXPECT_NE(names.find("Probe.Add+"), std::string::npos);
    EXPECT_NE(names.find("Probe.Fill-"), std::string::npos);
    a = ProbeTable{};  // reset
    EXPECT_FALSE(a.Add);
  }
  EXPECT_EQ(listed(), 0);
}

}  // namespace
}  // namespace vrl
