#include "setup/setup_paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/common/test_dir.h"

namespace fs = std::filesystem;

namespace {

void MakeProgram(const std::string& path, bool executable = true) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path) << "#!/bin/sh\n";
  fs::permissions(path, executable ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace

TEST(SetupPaths, GameProgramBesideTheSettingsProgram) {
  vrltest::TempDir dir;
  const std::string root = dir.Path();
  // Nothing there yet: the installed place is named all the same.
  EXPECT_EQ(vrl::FindGameProgram(root + "/setup"), root + "/setup/vrl");

  // Build tree: <build>/setup/setup and <build>/game/vrl.
  MakeProgram(root + "/game/vrl");
  EXPECT_EQ(vrl::FindGameProgram(root + "/setup"), root + "/game/vrl");
  EXPECT_EQ(vrl::FindGameProgram(root + "/setup/"), root + "/game/vrl");

  // Installed tree: both programs in one folder; that one wins.
  MakeProgram(root + "/setup/vrl");
  EXPECT_EQ(vrl::FindGameProgram(root + "/setup"), root + "/setup/vrl");

  // A file that cannot be run, or a folder, is not a program.
  MakeProgram(root + "/other/vrl", false);
  EXPECT_FALSE(vrl::IsExecutableFile(root + "/other/vrl"));
  EXPECT_TRUE(vrl::IsExecutableFile(root + "/game/vrl"));
  fs::create_directories(root + "/third/vrl");
  EXPECT_FALSE(vrl::IsExecutableFile(root + "/third/vrl"));
  EXPECT_EQ(vrl::FindGameProgram(root + "/third"), root + "/game/vrl");
}

TEST(SetupPaths, BaseDirectory) {
  vrltest::TempDir dir;
  const std::string root = dir.Path();
  // Installed default, also when nothing exists yet.
  EXPECT_EQ(vrl::FindBaseDir(root + "/game", nullptr), root + "/game/basevrl");
  // Build tree: the base data builder's folder beside the game's folder.
  fs::create_directories(root + "/basevrl");
  EXPECT_EQ(vrl::FindBaseDir(root + "/game", nullptr), root + "/basevrl");
  EXPECT_EQ(vrl::FindBaseDir(root + "/game", ""), root + "/basevrl");
  // A base folder beside the game program wins.
  fs::create_directories(root + "/game/basevrl");
  EXPECT_EQ(vrl::FindBaseDir(root + "/game", nullptr), root + "/game/basevrl");
  // VRL_HOME names the base directory itself.
  EXPECT_EQ(vrl::FindBaseDir(root + "/game", (root + "/home/").c_str()), root + "/home");

  EXPECT_EQ(vrl::SetupIniPath(root + "/game/basevrl"), root + "/game/basevrl/vrlsetup.ini");
}

TEST(SetupPaths, BothTrees) {
  vrltest::TempDir dir;
  const std::string root = dir.Path();
  // Build tree: <build>/setup/setup, <build>/game/vrl, <build>/basevrl.
  MakeProgram(root + "/build/game/vrl");
  fs::create_directories(root + "/build/basevrl");
  vrl::SetupPaths built = vrl::FindSetupPaths(root + "/build/setup", nullptr);
  EXPECT_EQ(built.game_program, root + "/build/game/vrl");
  EXPECT_EQ(built.ini_name, root + "/build/basevrl/vrlsetup.ini");
  // Installed tree: programs and basevrl in one folder.
  MakeProgram(root + "/opt/vrl");
  fs::create_directories(root + "/opt/basevrl");
  vrl::SetupPaths installed = vrl::FindSetupPaths(root + "/opt", nullptr);
  EXPECT_EQ(installed.game_program, root + "/opt/vrl");
  EXPECT_EQ(installed.ini_name, root + "/opt/basevrl/vrlsetup.ini");
  // VRL_HOME moves the settings file, not the game program.
  vrl::SetupPaths home = vrl::FindSetupPaths(root + "/opt", (root + "/home").c_str());
  EXPECT_EQ(home.game_program, root + "/opt/vrl");
  EXPECT_EQ(home.ini_name, root + "/home/vrlsetup.ini");
}

TEST(SetupPaths, NeverRelativeToTheWorkingDirectory) {
  // A relative VRL_HOME is made absolute once, so the name remembered for
  // saving means the same file all along.
  const std::string got = vrl::FindBaseDir("/opt/vorlane", "home/base");
  EXPECT_EQ(got, (fs::current_path() / "home/base").lexically_normal().string());
  EXPECT_TRUE(fs::path(got).is_absolute());
  EXPECT_TRUE(fs::path(vrl::FindGameProgram("/opt/vorlane")).is_absolute());
}
