#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_version.h"

// The version that the build stores in a program's file, read back from it: the ELF record on
// Linux, the VERSIONINFO resource on Windows.

namespace {

constexpr std::uint32_t kParts[] = {CORVANE_VERSION_PARTS};

// A file of the test's own in the temporary folder, removed at the end.
class ScratchFile {
 public:
  explicit ScratchFile(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / name) {}
  ~ScratchFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& Path() const { return path_; }
  void Write(const std::vector<char>& bytes) const {
    std::ofstream out(path_, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

 private:
  std::filesystem::path path_;
};

std::vector<char> ReadOwnProgram() {
  std::ifstream in(OwnProgramPath(), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(FileVersion, OwnProgramCarriesTheProjectVersion) {
  const auto version = ReadOwnFileVersion();
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->MS, (kParts[0] << 16) | kParts[1]);
  EXPECT_EQ(version->LS, (kParts[2] << 16) | kParts[3]);
}

TEST(FileVersion, CopyOfTheProgramCarriesItToo) {
  const ScratchFile copy("corvane_version_copy.exe");
  copy.Write(ReadOwnProgram());
  const auto version = ReadFileVersion(copy.Path());
  ASSERT_TRUE(version.has_value());
  EXPECT_EQ(version->MS, (kParts[0] << 16) | kParts[1]);
}

TEST(FileVersion, FilesWithoutAVersionGiveNone) {
  EXPECT_FALSE(ReadFileVersion(std::filesystem::temp_directory_path() / "corvane_missing.exe"));
  EXPECT_FALSE(ReadFileVersion(std::filesystem::temp_directory_path()));  // a folder

  const ScratchFile text("corvane_version_text.exe");
  text.Write({'M', 'Z', ' ', 'n', 'o', 't', ' ', 'a', ' ', 'p', 'r', 'o', 'g', 'r', 'a', 'm'});
  EXPECT_FALSE(ReadFileVersion(text.Path()));

  // The first 4096 bytes hold the headers but neither the record nor the resource.
  std::vector<char> head = ReadOwnProgram();
  ASSERT_GT(head.size(), 4096u);
  head.resize(4096);
  const ScratchFile truncated("corvane_version_head.exe");
  truncated.Write(head);
  EXPECT_FALSE(ReadFileVersion(truncated.Path()));
}

}  // namespace
