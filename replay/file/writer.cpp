/*
 * Turns a ReplayFile into the container's bytes and saves bytes to disk. ByteWriter appends
 * little-endian values and length-prefixed strings to one buffer. Its Section method reserves an
 * 8-byte size-and-checksum slot, runs a callback that writes the content, then fills the slot in.
 * EncodeReplay wraps the header (version words, class name, property tree) and the body (lists and
 * raw stream) in one section each. SaveReplayBytes writes to a uniquely named temporary file in
 * the target's folder and then renames it to the target.
 */
#include "replay/file/writer.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>
#include <span>
#include <system_error>

#include "replay/file/checksum.h"
#include "replay/file/text_encoding.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace replay::file {

namespace {

class ByteWriter {
  public:
    std::vector<std::uint8_t>& bytes() { return bytes_; }

    void U8(std::uint8_t value) { bytes_.push_back(value); }

    void U32(std::uint32_t value) {
        // Little-endian: the low byte goes first.
        for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    }

    // The two's-complement bits are written unchanged, so -1 becomes FF FF FF FF.
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }

    void U64(std::uint64_t value) {
        U32(static_cast<std::uint32_t>(value));
        U32(static_cast<std::uint32_t>(value >> 32));
    }

    // The float's IEEE bits are written as they are, with no conversion.
    void F32(float value) { U32(std::bit_cast<std::uint32_t>(value)); }

    void Bytes(std::span<const std::uint8_t> bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    // Length with the terminating zero; negative for UTF-16 code units.
    void String(std::string_view utf8) {
        // An empty string is only a zero length word, with no terminator.
        if (utf8.empty()) return I32(0);
        const StoredText text = StoredTextOf(utf8);
        if (text.isLatin1) {
            // The length counts the terminating zero, so "ab" is written as 3, 'a', 'b', 0.
            I32(static_cast<std::int32_t>(text.latin1.size() + 1));
            for (char c : text.latin1) U8(static_cast<std::uint8_t>(c));
            return U8(0);
        }
        // A negative count of UTF-16 units, terminator included; each unit goes out low byte first
        // and the terminator takes two zero bytes.
        I32(-static_cast<std::int32_t>(text.utf16.size() + 1));
        for (char16_t unit : text.utf16) {
            U8(static_cast<std::uint8_t>(unit));
            U8(static_cast<std::uint8_t>(unit >> 8));
        }
        U8(0);
        U8(0);
    }

    template <typename Item, typename WriteItem>
    void List(const std::vector<Item>& items, WriteItem writeItem) {
        U32(static_cast<std::uint32_t>(items.size()));
        for (const Item& item : items) writeItem(item);
    }

    // A u32 size and checksum, then what `writeSection` writes.
    template <typename WriteSection>
    void Section(WriteSection writeSection) {
        // Where the placeholder starts; content begins 8 bytes later, and only the content is
        // sized and checksummed.
        const std::size_t sizeAt = bytes_.size();
        U64(0);
        writeSection();
        // The span is taken after writeSection, because the vector may have reallocated while it
        // wrote.
        const std::size_t begin = sizeAt + 8;
        const auto content = std::span(bytes_).subspan(begin);
        const std::uint32_t size = static_cast<std::uint32_t>(content.size());
        const std::uint32_t checksum = ReplayChecksum(content);
        for (int i = 0; i < 4; ++i) {
            bytes_[sizeAt + i] = static_cast<std::uint8_t>(size >> (8 * i));
            bytes_[sizeAt + 4 + i] = static_cast<std::uint8_t>(checksum >> (8 * i));
        }
    }

  private:
    std::vector<std::uint8_t> bytes_;
};

// Header

void WriteProperties(ByteWriter& out, const PropertyList& list, bool boolAsU32);

void WritePropertyValue(ByteWriter& out, const PropertyValue& value, bool boolAsU32) {
    struct Visitor {
        ByteWriter& out;
        bool boolAsU32;
        void operator()(std::int32_t v) { out.I32(v); }
        void operator()(float v) { out.F32(v); }
        void operator()(std::uint64_t v) { out.U64(v); }
        void operator()(const std::string& v) { out.String(v); }
        // boolAsU32 picks a 4-byte or a 1-byte boolean.
        void operator()(bool v) { boolAsU32 ? out.U32(v ? 1 : 0) : out.U8(v ? 1 : 0); }
        void operator()(const ByteValue& v) {
            // The enum type string always comes first; ByteValueFormOf then decides whether a
            // byte, a string or nothing follows.
            out.String(v.enumType);
            switch (ByteValueFormOf(v.enumType)) {
                case ByteValueForm::Number:
                    out.U8(v.number);
                    break;
                case ByteValueForm::Nothing:
                    break;
                case ByteValueForm::Text:
                    out.String(v.text);
                    break;
            }
        }
        void operator()(const std::vector<PropertyList>& items) {
            // A signed element count, then each element as a property list with its own "None"
            // terminator.
            out.I32(static_cast<std::int32_t>(items.size()));
            for (const PropertyList& item : items) WriteProperties(out, item, boolAsU32);
        }
        void operator()(const StructValue& v) {
            out.String(v.structType);
            WriteProperties(out, v.fields, boolAsU32);
        }
    };
    std::visit(Visitor{out, boolAsU32}, value);
}

void WriteProperties(ByteWriter& out, const PropertyList& list, bool boolAsU32) {
    for (const Property& property : list) {
        out.String(property.name);
        out.String(property.type);
        out.U64(property.size);
        WritePropertyValue(out, property.value, boolAsU32);
    }
    // The property named "None" ends every list, nested lists included.
    out.String("None");
}

void WriteHeader(ByteWriter& out, const ReplayFile& replay) {
    out.U32(replay.engineVersion);
    out.U32(replay.licenseeVersion);
    // The net version word exists only for versions that HasNetVersion accepts; an absent value is
    // written as 0.
    if (HasNetVersion(replay.engineVersion, replay.licenseeVersion)) out.U32(replay.netVersion.value_or(0));
    out.String(replay.className);
    // The boolean width depends on the engine version.
    WriteProperties(out, replay.properties, StoresBoolAsU32(replay.engineVersion));
}

// Body

void WriteBody(ByteWriter& out, const ReplayFile& replay) {
    auto string = [&](const std::string& text) { out.String(text); };
    out.List(replay.levels, string);
    out.List(replay.keyframes, [&](const Keyframe& keyframe) {
        out.F32(keyframe.time);
        out.U32(keyframe.frame);
        out.U32(keyframe.bitOffset);
    });
    // The network stream is a byte count followed by the raw bytes, not a List of items.
    out.U32(static_cast<std::uint32_t>(replay.networkStream.size()));
    out.Bytes(replay.networkStream);
    out.List(replay.debugEntries, [&](const DebugEntry& entry) {
        out.U32(entry.frame);
        out.String(entry.user);
        out.String(entry.text);
    });
    out.List(replay.tickMarks, [&](const TickMark& mark) {
        out.String(mark.type);
        out.U32(mark.frame);
    });
    out.List(replay.packages, string);
    out.List(replay.objects, string);
    out.List(replay.names, string);
    out.List(replay.classIndices, [&](const ClassIndex& entry) {
        out.String(entry.className);
        out.U32(entry.objectIndex);
    });
    out.List(replay.netCache, [&](const NetCacheEntry& entry) {
        out.U32(entry.objectIndex);
        out.U32(entry.parentId);
        out.U32(entry.cacheId);
        out.List(entry.attributes, [&](const NetCacheAttribute& attribute) {
            out.U32(attribute.objectIndex);
            out.U32(attribute.streamId);
        });
    });
    // The tail is appended as it is, without a length word.
    out.Bytes(replay.bodyTail);
}

// Size words

std::uint64_t StringSizeWord(std::string_view text) {
    // Encodes the string to read its length word back. "ab" gives 4 + 3 = 7. A two-unit UTF-16
    // string has length -3, which also gives 7, so the result counts units rather than bytes. An
    // empty string gives 4.
    ByteWriter out;
    out.String(text);
    const auto length = static_cast<std::int32_t>(out.bytes()[0] | (out.bytes()[1] << 8) | (out.bytes()[2] << 16) |
                                                  (std::uint32_t{out.bytes()[3]} << 24));
    return 4 + static_cast<std::uint64_t>(length < 0 ? -std::int64_t{length} : length);
}

// Saving

std::string RandomSuffix() {
    // Eight hex digits from random_device, so two saves of the same path are unlikely to pick the
    // same temporary name.
    std::random_device device;
    std::uniform_int_distribution<std::uint32_t> draw;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", draw(device));
    return text;
}

// A file made for this write alone: null, with errno set, when it exists already.
std::FILE* CreateNewFile(const std::filesystem::path& path) {
#if defined(_WIN32)
    // Windows' C runtime may not know fopen's "x": the exclusive create is asked of _wopen.
    const int descriptor = _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    // A negative descriptor means the file exists or cannot be made; errno is already set.
    if (descriptor < 0) return nullptr;
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) _close(descriptor);
    return file;
#else
    // The "x" mode makes the open fail when the file exists, so no other writer's temporary file
    // is ever reused.
    return std::fopen(path.c_str(), "wbx");
#endif
}

}  // namespace

// The size word for each alternative: 0 for a bool, 1 for a numeric byte, the enum type's string
// size when a byte has nothing after it, and otherwise the text's string size. Arrays and structs
// are measured by writing them with one-byte booleans, whatever the engine version.
std::uint64_t SizeWordOf(const PropertyValue& value) {
    struct Visitor {
        std::uint64_t operator()(std::int32_t) { return 4; }
        std::uint64_t operator()(float) { return 4; }
        std::uint64_t operator()(std::uint64_t) { return 8; }
        std::uint64_t operator()(const std::string& v) { return StringSizeWord(v); }
        std::uint64_t operator()(bool) { return 0; }
        std::uint64_t operator()(const ByteValue& v) {
            switch (ByteValueFormOf(v.enumType)) {
                case ByteValueForm::Number:
                    return 1;
                case ByteValueForm::Nothing:
                    return StringSizeWord(v.enumType);
                case ByteValueForm::Text:
                    break;
            }
            return StringSizeWord(v.text);
        }
        std::uint64_t operator()(const std::vector<PropertyList>& items) {
            ByteWriter out;
            // The measured bytes include the array's 4-byte count and each element's "None"
            // terminator.
            WritePropertyValue(out, items, false);
            return out.bytes().size();
        }
        std::uint64_t operator()(const StructValue& v) {
            ByteWriter out;
            WriteProperties(out, v.fields, false);
            return out.bytes().size();
        }
    };
    return std::visit(Visitor{}, value);
}

std::vector<std::uint8_t> EncodeReplay(const ReplayFile& replay) {
    ByteWriter out;
    // Room for the stream plus 64 KiB, so the usual file is built with few reallocations.
    out.bytes().reserve(replay.networkStream.size() + 64 * 1024);
    // The header section must come first; both sections use the same buffer one after the other.
    out.Section([&] { WriteHeader(out, replay); });
    out.Section([&] { WriteBody(out, replay); });
    return std::move(out.bytes());
}

std::string SaveReplayFile(const ReplayFile& replay, const std::filesystem::path& path) {
    return SaveReplayBytes(EncodeReplay(replay), path);
}

std::string SaveReplayBytes(std::span<const std::uint8_t> bytes, const std::filesystem::path& path) {
    const std::string name = path.string();
    // A path such as "dir/" has no file name and is refused before anything is created.
    if (!path.has_filename()) return name + ": cannot write (not a file name)";
    std::error_code error;
    if (const auto folder = path.parent_path(); !folder.empty()) {
        std::filesystem::create_directories(folder, error);
        if (error) return name + ": cannot create its folder (" + error.message() + ")";
    }

    // The hidden temporary file is named ".<name>.partial-<suffix>" in the same folder as the
    // target, so the rename stays within one directory.
    const auto temporary = path.parent_path() / ("." + path.filename().string() + ".partial-" + RandomSuffix());
    std::FILE* file = CreateNewFile(temporary);
    // errno still holds the reason the open failed.
    if (file == nullptr) return name + ": cannot write (" + std::strerror(errno) + ")";
    int failure = 0;
    // fwrite need not set errno, so EIO stands in when it is 0.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) failure = errno != 0 ? errno : EIO;
    // fclose flushes buffered data, so its failure also counts; the first failure found is the one
    // reported.
    if (std::fclose(file) != 0 && failure == 0) failure = errno != 0 ? errno : EIO;
    if (failure != 0) {
        std::filesystem::remove(temporary, error);
        return name + ": cannot write (" + std::strerror(failure) + ")";
    }
    std::filesystem::rename(temporary, path, error);
    if (error) {
        // The reason is copied first because the remove reuses `error`.
        const std::string reason = error.message();
        std::filesystem::remove(temporary, error);
        return name + ": cannot write (" + reason + ")";
    }
    // An empty string means the file was written.
    return {};
}

}  // namespace replay::file
