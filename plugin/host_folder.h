#pragma once

#include <filesystem>
#include <string>

// The host folder as narrow text in the code page used for file names (host_folder.cpp: names
// that page cannot hold).
std::string HostFolderText(const std::filesystem::path& folder);
