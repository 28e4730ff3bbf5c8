// The host folder as the narrow text the plugin builds its file paths from: whatever the folder's
// name, a file in it opens through the narrow file functions, as capture reads its replay back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

#include "plugin/host_folder.h"
#include "tests/support/temp_folder.h"

namespace {

std::string Utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

struct FolderName {
    const char* title;
    const char8_t* name;
};
std::ostream& operator<<(std::ostream& out, const FolderName& folder) { return out << folder.title; }

class HostFolderTextTest : public testing::TestWithParam<FolderName> {
protected:
    seatswap::test::TempFolder temp;
};

TEST_P(HostFolderTextTest, OpensAFileInTheFolderThroughANarrowPath) {
    const std::filesystem::path folder = temp.path() / GetParam().name;
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "current.replay", std::ios::binary) << "replay bytes";

    const std::string text = HostFolderText(folder);
    std::ifstream file(text + "/current.replay", std::ios::binary);
    ASSERT_TRUE(file.is_open()) << "folder text: " << text;
    std::string content;
    std::getline(file, content);
    EXPECT_EQ(content, "replay bytes");
}

INSTANTIATE_TEST_SUITE_P(
    Names, HostFolderTextTest,
    testing::Values(FolderName{"Plain", u8"garage"},
                    FolderName{"Accented", u8"garagé"},  // in the Western code page, not in UTF-8's bytes
                    FolderName{"BeyondEveryAnsiCodePage", u8"garage \U0001F697"}),  // the car is in none
    [](const testing::TestParamInfo<FolderName>& info) { return std::string(info.param.title); });

TEST(HostFolderTextFallbackTest, AMissingFolderTheCodePageCannotHoldIsGivenInUtf8) {
    seatswap::test::TempFolder temp;
    const std::filesystem::path folder = temp.path() / u8"not there \U0001F697";
    EXPECT_EQ(HostFolderText(folder), Utf8Text(folder));
}

}  // namespace
