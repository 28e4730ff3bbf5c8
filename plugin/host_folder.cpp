#include "plugin/host_folder.h"

std::string HostFolderText(const std::filesystem::path& folder) {
    // On Windows the folder is wide text and string() converts it to the code
    // page used for file names; a name that page cannot hold makes it throw.
    // Such a folder is still a real folder, so we fall back to UTF-8 text rather
    // than lose the path; only text that is not even valid UTF-16 gives up and
    // yields an empty folder.
    try {
        return folder.string();
    } catch (...) {
    }
    try {
        const auto utf8 = folder.u8string();
        return std::string(utf8.begin(), utf8.end());
    } catch (...) {
        return std::string();
    }
}
