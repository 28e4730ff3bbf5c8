#include "plugin/host_folder.h"

#if defined(_WIN32)
#include <windows.h>

#include <optional>

namespace {

// The code page the narrow file functions (fopen, std::ifstream) read names in.
UINT FileNameCodePage() { return AreFileApisANSI() ? CP_ACP : CP_OEMCP; }

bool IsUtf8(UINT codePage) {
    return codePage == CP_UTF8 || (codePage == CP_ACP && GetACP() == CP_UTF8) ||
           (codePage == CP_OEMCP && GetOEMCP() == CP_UTF8);
}

// The text in the code page. `exact` refuses a character without an exact match there, where a
// best-fit or '?' stand-in would name another file, or none; otherwise nothing is refused.
std::optional<std::string> Narrow(const std::wstring& wide, UINT codePage, bool exact) {
    if (wide.empty()) return std::string();
    const int length = static_cast<int>(wide.size());
    // UTF-8 takes no "used default" check: for it, exact means refusing invalid UTF-16.
    const bool utf8 = IsUtf8(codePage);
    const DWORD flags = !exact ? 0 : utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL usedDefault = FALSE;
    BOOL* usedDefaultOut = exact && !utf8 ? &usedDefault : nullptr;
    const int size = WideCharToMultiByte(codePage, flags, wide.data(), length, nullptr, 0, nullptr, usedDefaultOut);
    if (size <= 0 || usedDefault) return std::nullopt;
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(codePage, flags, wide.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// The folder's 8.3 name: plain ASCII, and the same folder. Empty when it has none (missing, or
// short names are turned off on its volume).
std::wstring ShortName(const std::wstring& wide) {
    const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
    if (needed == 0) return {};
    std::wstring shortName(needed, L'\0');
    const DWORD written = GetShortPathNameW(wide.c_str(), shortName.data(), needed);
    if (written == 0 || written >= needed) return {};
    shortName.resize(written);
    return shortName;
}

}  // namespace
#endif

std::string HostFolderText(const std::filesystem::path& folder) {
#if defined(_WIN32)
    // path::string() does not do this: MSVC's throws on a name the code page cannot hold, and
    // MinGW's gives UTF-8 whatever the code page, a name fopen reads as another folder.
    const std::wstring& wide = folder.native();
    if (auto text = Narrow(wide, FileNameCodePage(), true)) return *text;
    // A name the code page cannot hold is still a real folder: its short name reaches it.
    if (auto text = Narrow(ShortName(wide), FileNameCodePage(), true); text && !text->empty()) return *text;
    // No short name either: UTF-8 keeps the name whole and readable in the log; opening it
    // fails and says so, where an empty folder would quietly put our files at the drive's root.
    return Narrow(wide, CP_UTF8, false).value_or(std::string());
#else
    // The folder is already narrow text, in the bytes the file system uses.
    return folder.string();
#endif
}
