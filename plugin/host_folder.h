#pragma once

#include <filesystem>
#include <string>

// The host folder as narrow text in the code page used for file names.
std::string HostFolderText(const std::filesystem::path& folder);
