/*
 * Creates a uniquely named folder under the system temp directory when constructed, and deletes it
 * with all its contents when destroyed. Copying is deleted, so exactly one object removes each
 * folder.
 */
#pragma once
// A fresh folder for one test, removed with everything in it afterwards.

#include <atomic>
#include <filesystem>
#include <random>
#include <string>

namespace seatswap::test {

class TempFolder {
public:
    TempFolder() {
        // The counter is shared by every TempFolder in the process, so names stay distinct even if
        // the random seed repeats.
        static std::atomic<int> counter{0};
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("seatswap-test-" + std::to_string(seed()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace seatswap::test
