#include "emulator/drawing/png_file.h"

#include <stb_image_write.h>

#include <cstdio>
#include <system_error>
#include <vector>

namespace emu {

namespace {

void Append(void* context, void* data, int size) {
    auto& bytes = *static_cast<std::vector<unsigned char>*>(context);
    const auto* from = static_cast<const unsigned char*>(data);
    bytes.insert(bytes.end(), from, from + size);
}

}  // namespace

bool WritePngFile(const std::filesystem::path& file, int width, int height, const void* rgba, int stride) {
    // Encoded in memory first: stb's own file writer does not check its writes.
    std::vector<unsigned char> png;
    if (stbi_write_png_to_func(Append, &png, width, height, 4, rgba, stride) == 0 || png.empty()) return false;
    std::FILE* out = std::fopen(file.string().c_str(), "wb");
    if (out == nullptr) return false;
    bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    written = std::fflush(out) == 0 && written;
    written = std::fclose(out) == 0 && written;
    if (written) return true;
    // Only a file we made is removed: the path may name a device or a link to one.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ignored)))
        std::filesystem::remove(file, ignored);
    return false;
}

}  // namespace emu
