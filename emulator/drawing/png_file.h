#pragma once
// PNG pictures written whole or not at all.

#include <filesystem>

namespace emu {

// Writes RGBA pixels (rows `stride` bytes apart) as a PNG file. False when any
// write, the flush or the close fails (a full disk); then no part of it is left.
bool WritePngFile(const std::filesystem::path& file, int width, int height, const void* rgba, int stride);

}  // namespace emu
