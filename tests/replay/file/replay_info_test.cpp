// garage-emu's "replay-info" prints for each corpus file what expected.json says of
// it (its keyframes aside: those are the plugin's read, not the reader's).

#include "replay/file/replay_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/corpus.h"

namespace replay::file {
namespace {

using Json = nlohmann::json;
using seatswap::test::ReplayCorpus;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// What one RunReplayInfo call gave back: its exit code and the text it wrote to each stream.
struct InfoRun {
    int exitCode;
    std::string out;
    std::string err;
};

InfoRun ReplayInfo(const std::string& path) {
    std::ostringstream out, err;
    const int exitCode = RunReplayInfo(path, out, err);
    return {exitCode, out.str(), err.str()};
}

// True only when the text ends in its single newline: "a\n" passes, while "a" and "a\nb\n" fail.
bool IsOneLine(const std::string& text) { return !text.empty() && text.find('\n') == text.size() - 1; }

TEST(ReplayInfo, PrintsTheFactsOfExpectedJsonForEveryFile) {
    const std::vector<seatswap::test::ListedReplay> listed = seatswap::test::ListedReplays();
    SKIP_WITHOUT_LISTED_REPLAYS(listed);
    for (const auto& [name, file, facts] : listed) {
        Json expected = facts;
        SCOPED_TRACE(name);
        const std::string path = file.string();
        const InfoRun run = ReplayInfo(path);
        // The printed facts leave keyframes out. A listed file that does not say otherwise counts
        // as having a readable header.
        expected.erase("keyframes");
        if (!expected.contains("headerReadable")) expected["headerReadable"] = true;
        EXPECT_EQ(Json::parse(run.out), expected);

        // An unreadable header must exit with 2, and an intact readable file with 0. A damaged
        // copy whose header reads may exit either way, so its code goes unchecked here.
        if (!expected["headerReadable"]) {
            EXPECT_EQ(run.exitCode, 2);
        } else if (!seatswap::test::IsDamagedCopy(name)) {
            EXPECT_EQ(run.exitCode, 0);
        }
        // A damaged copy whose header reads prints its facts and, where it is not trusted, one line why.
        if (run.exitCode == 0) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_TRUE(IsOneLine(run.err)) << run.err;
            EXPECT_THAT(run.err, StartsWith(path + ": "));
        }
    }
}

TEST(ReplayInfo, FieldsComeInTheOrderOfExpectedJson) {
    SKIP_WITHOUT_CORPUS_FILE("60dfe.replay");
    const InfoRun run = ReplayInfo((ReplayCorpus() / "60dfe.replay").string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<std::string> keys;
    // ordered_json keeps the keys in printed order, where a plain json object would sort them.
    const auto info = nlohmann::ordered_json::parse(run.out);
    for (const auto& [key, value] : info.items()) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"size", "engineVersion", "licenseeVersion", "netVersion", "mapName",
                                              "numFrames", "recordFps", "teamSize", "players", "userTickFrames",
                                              "tickMarks", "headerReadable"}));
    // The unset tick-mark frame prints as the unsigned all-ones value, not as -1.
    EXPECT_THAT(run.out, HasSubstr("4294967295"));
}

TEST(ReplayInfo, AMissingFileIsOneErrorLine) {
    const InfoRun run = ReplayInfo("/nonexistent/nothing.replay");
    EXPECT_EQ(run.exitCode, 2);
    // A missing file prints no JSON at all, only the one line on stderr.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "/nonexistent/nothing.replay: no such file\n");
}

}  // namespace
}  // namespace replay::file
