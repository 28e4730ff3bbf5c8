/*
 * Parses a replay file into a ReplayFile: a header section and a body section, each a u32 size and
 * a u32 checksum before its bytes. Every read goes through a Cursor bounded to one region, and any
 * overrun or bad layout throws LayoutError. Read catches that and bad_alloc, and returns no replay
 * with a message that starts with the file name. A checksum mismatch does not stop parsing: it is
 * reported beside the replay that was still read. ReadReplayFile loads the file after size checks,
 * parses it, then moves the network stream to the front of the loaded buffer instead of copying
 * it.
 */
#include "replay/file/reader.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <new>
#include <system_error>
#include <utility>
#include <vector>

#include "replay/file/checksum.h"
#include "replay/file/text_encoding.h"

namespace replay::file {

namespace {

// Deeper than any real file (four levels) by far, shallow enough for the stack.
constexpr int MaxPropertyNesting = 32;

// Smallest encodings of list items, so a count can be checked against the bytes left
// before anything is reserved for it.
constexpr std::size_t MinStringBytes = 4;
// An empty string's length word is 4 bytes, plus 5 for "None" with its NUL, which makes 9.
constexpr std::size_t MinPropertyListBytes = 9;  // just the "None" that ends it
// Keyframe: f32 time, u32 frame, u32 bit offset.
constexpr std::size_t KeyframeBytes = 12;
// Debug entry: a u32 frame and two strings of at least 4 bytes each.
constexpr std::size_t MinDebugEntryBytes = 12;
// Tick mark, and below it class index: one string of at least 4 bytes plus one u32.
constexpr std::size_t MinTickMarkBytes = 8;
constexpr std::size_t MinClassIndexBytes = 8;
// Net cache entry: three u32 fields plus the u32 count of its attribute list; each attribute is
// two u32s.
constexpr std::size_t MinNetCacheEntryBytes = 16;
constexpr std::size_t NetCacheAttributeBytes = 8;

// Thrown only by Cursor::Fail and caught only in Read, so a layout error never leaves this file.
struct LayoutError {
    std::string message;
};

// Text taken from the file into an error message: one printable line of bounded length.
std::string Printable(std::string_view text) {
    // Keeps at most 40 characters and shows any byte outside printable ASCII as '?'. A 50-byte
    // type name shows 40 characters followed by "...".
    constexpr std::size_t MaxShown = 40;
    std::string shown;
    for (char c : text.substr(0, MaxShown)) shown += (c >= 0x20 && c < 0x7F) ? c : '?';
    if (text.size() > MaxShown) shown += "...";
    return shown;
}

// "<what> <value> at offset <at> exceeds the <region> (<left> bytes left)"
std::string Exceeds(const char* what, std::int64_t value, std::size_t at, const char* region, std::size_t left) {
    return std::string(what) + " " + std::to_string(value) + " at offset " + std::to_string(at) + " exceeds the " +
           region + " (" + std::to_string(left) + " bytes left)";
}

// Reads one region of the file ([begin, end)): the whole file, the header or the body.
// Offsets in errors count from the start of the file.
class Cursor {
  public:
    // Read builds every Cursor from bounds TakeSection has already checked, so begin <= end <=
    // file size holds from the start.
    Cursor(std::span<const std::uint8_t> file, std::size_t begin, std::size_t end, const char* region)
        : file_(file), pos_(begin), end_(end), region_(region) {}

    std::size_t offset() const { return pos_; }
    // Unsigned, so it counts on pos_ <= end_, which Take keeps by checking against left() before
    // it advances.
    std::size_t left() const { return end_ - pos_; }

    [[noreturn]] void Fail(std::string message) const { throw LayoutError{std::move(message)}; }

    // Fails before moving, so a failed read leaves the position where it was. The span points into
    // the caller's bytes and lives only as long as they do.
    std::span<const std::uint8_t> Take(std::size_t count, const char* what) {
        if (count > left())
            Fail(std::string(what) + " at offset " + std::to_string(pos_) + " runs past the end of the " + region_);
        const auto taken = file_.subspan(pos_, count);
        pos_ += count;
        return taken;
    }

    std::uint8_t U8(const char* what) { return Take(1, what)[0]; }

    std::uint32_t U32(const char* what) {
        const auto b = Take(4, what);
        // Little-endian.
        return b[0] | (std::uint32_t{b[1]} << 8) | (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[3]} << 24);
    }

    std::int32_t I32(const char* what) { return static_cast<std::int32_t>(U32(what)); }

    std::uint64_t U64(const char* what) {
        const std::uint64_t low = U32(what);
        // The low word is read in its own statement, because the order in which the two halves of
        // one expression are evaluated is unspecified.
        return low | (std::uint64_t{U32(what)} << 32);
    }

    // A bit-cast, so every pattern, NaN included, comes back as stored.
    float F32(const char* what) { return std::bit_cast<float>(U32(what)); }

    // A u32 size followed by that many bytes.
    std::span<const std::uint8_t> SizedBlock(const char* what) {
        const std::size_t at = pos_;
        const std::uint32_t size = U32(what);
        // Checked here, before Take, so the message carries the size and the offset of its size
        // word.
        if (size > left()) Fail(Exceeds(what, size, at, region_, left()));
        return Take(size, what);
    }

    // A list's u32 count, checked against the bytes left for items of at least `minItemBytes`.
    std::uint32_t Count(const char* list, std::size_t minItemBytes) {
        const std::size_t at = pos_;
        const std::uint32_t count = U32(list);
        // The product is 64-bit, so a count near 2^32 cannot wrap. A count of 1,000,000 keyframes
        // needs 12,000,000 bytes left. Failing here comes before ReadList reserves anything for
        // the count.
        if (std::uint64_t{count} * minItemBytes > left()) Fail(Exceeds(list, count, at, region_, left()));
        return count;
    }

    std::string String() {
        const std::size_t at = pos_;
        // Widened to 64 bits so that negating the most negative i32 cannot overflow. A positive
        // length counts Latin-1 bytes; a negative one counts UTF-16 units of two bytes each, so -5
        // takes 10 bytes.
        const std::int64_t length = I32("string length");
        if (length == 0) return {};
        const std::uint64_t bytes = length > 0 ? length : -length * 2;
        if (bytes > left()) Fail(Exceeds("string length", length, at, region_, left()));
        auto text = Take(bytes, "string");
        if (length > 0) {
            // Length is at least 1 here, so back() exists; one trailing NUL is dropped.
            if (text.back() == 0) text = text.first(text.size() - 1);
            return Latin1ToUtf8(text);
        }
        // A negative length takes at least two bytes, so both indexes exist. One trailing NUL unit
        // is dropped.
        if (text[text.size() - 2] == 0 && text.back() == 0) text = text.first(text.size() - 2);
        return Utf16LeToUtf8(text);
    }

    const char* region() const { return region_; }

  private:
    std::span<const std::uint8_t> file_;
    std::size_t pos_;
    std::size_t end_;
    const char* region_;
};

// Header

PropertyList ReadProperties(Cursor& in, bool boolAsU32, int depth);

// Chooses how to read the value by the type string. An unknown type fails with the offset of that
// type string rather than the current position.
PropertyValue ReadPropertyValue(Cursor& in, const std::string& type, std::size_t typeOffset, bool boolAsU32,
                                int depth) {
    if (type == "IntProperty") return in.I32("IntProperty");
    if (type == "FloatProperty") return in.F32("FloatProperty");
    if (type == "QWordProperty") return in.U64("QWordProperty");
    if (type == "StrProperty" || type == "NameProperty") return in.String();
    // Whether a bool takes four bytes or one comes from the engine version, decided once in
    // ReadHeader.
    if (type == "BoolProperty") return boolAsU32 ? in.U32("BoolProperty") != 0 : in.U8("BoolProperty") != 0;
    if (type == "ByteProperty") {
        ByteValue byte;
        byte.enumType = in.String();
        // The enum type name decides how the value is stored: one byte, nothing at all, or a
        // second string.
        switch (ByteValueFormOf(byte.enumType)) {
            case ByteValueForm::Number:
                byte.number = in.U8("ByteProperty");
                break;
            case ByteValueForm::Nothing:
                break;
            case ByteValueForm::Text:
                byte.text = in.String();
                break;
        }
        return byte;
    }
    if (type == "ArrayProperty") {
        const std::size_t at = in.offset();
        const std::int32_t count = in.I32("array count");
        // Count is signed, so a negative count is refused before it can be widened for the size
        // check.
        if (count < 0)
            in.Fail("array count " + std::to_string(count) + " at offset " + std::to_string(at) + " is negative");
        // Each element is a property list that ends in at least a 9-byte "None", so an impossible
        // count fails before reserve.
        if (std::uint64_t(count) * MinPropertyListBytes > in.left())
            in.Fail(Exceeds("array count", count, at, in.region(), in.left()));
        std::vector<PropertyList> items;
        items.reserve(count);
        for (std::int32_t i = 0; i < count; ++i) items.push_back(ReadProperties(in, boolAsU32, depth + 1));
        return items;
    }
    if (type == "StructProperty") {
        StructValue value;
        value.structType = in.String();
        value.fields = ReadProperties(in, boolAsU32, depth + 1);
        return value;
    }
    // Fail never returns, so nothing is returned after it.
    in.Fail("unknown property type \"" + Printable(type) + "\" at offset " + std::to_string(typeOffset));
}

PropertyList ReadProperties(Cursor& in, bool boolAsU32, int depth) {
    // Arrays and structs add one level each. Stopping at 32 keeps the recursion between the two
    // functions bounded for any file.
    if (depth > MaxPropertyNesting)
        in.Fail("properties nested deeper than " + std::to_string(MaxPropertyNesting) + " levels at offset " +
                std::to_string(in.offset()));
    PropertyList list;
    for (;;) {
        std::string name = in.String();
        // "None" ends the list and has no type or value after it.
        if (name == "None") return list;
        Property property;
        property.name = std::move(name);
        const std::size_t typeOffset = in.offset();
        property.type = in.String();
        property.size = in.U64("property size");
        property.value = ReadPropertyValue(in, property.type, typeOffset, boolAsU32, depth);
        list.push_back(std::move(property));
    }
}

// Reads the engine and licensee versions, a net version only when HasNetVersion says so, the class
// name, then the properties. The header region must then be used up exactly.
void ReadHeader(Cursor& in, ReplayFile& replay) {
    replay.engineVersion = in.U32("engine version");
    replay.licenseeVersion = in.U32("licensee version");
    if (HasNetVersion(replay.engineVersion, replay.licenseeVersion)) replay.netVersion = in.U32("net version");
    replay.className = in.String();
    replay.properties = ReadProperties(in, StoresBoolAsU32(replay.engineVersion), 0);
    if (in.left() != 0)
        in.Fail("header has " + std::to_string(in.left()) + " bytes after its properties, at offset " +
                std::to_string(in.offset()));
}

// Body

template <typename Item, typename ReadItem>
std::vector<Item> ReadList(Cursor& in, const char* list, std::size_t minItemBytes, ReadItem readItem) {
    // Count checks the count against the region before reserve, so a corrupt count fails instead
    // of asking for memory.
    const std::uint32_t count = in.Count(list, minItemBytes);
    std::vector<Item> items;
    items.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) items.push_back(readItem());
    return items;
}

std::vector<std::string> ReadStrings(Cursor& in, const char* list) {
    return ReadList<std::string>(in, list, MinStringBytes, [&] { return in.String(); });
}

// `stream`: when given, the network stream is only located there, not copied into the replay.
void ReadBody(Cursor& in, ReplayFile& replay, std::span<const std::uint8_t>* stream) {
    // The body's lists are read in this fixed order, each of them bounded by the bytes left in the
    // body.
    replay.levels = ReadStrings(in, "level count");
    replay.keyframes = ReadList<Keyframe>(in, "keyframe count", KeyframeBytes, [&] {
        Keyframe keyframe;
        keyframe.time = in.F32("keyframe time");
        keyframe.frame = in.U32("keyframe frame");
        keyframe.bitOffset = in.U32("keyframe bit offset");
        return keyframe;
    });
    // With `stream` given, the span points into the file's bytes; ReadReplayFile later moves those
    // bytes instead of copying them.
    const auto streamBytes = in.SizedBlock("network stream size");
    if (stream != nullptr) *stream = streamBytes;
    else replay.networkStream.assign(streamBytes.begin(), streamBytes.end());
    replay.debugEntries = ReadList<DebugEntry>(in, "debug entry count", MinDebugEntryBytes, [&] {
        DebugEntry entry;
        entry.frame = in.U32("debug entry frame");
        entry.user = in.String();
        entry.text = in.String();
        return entry;
    });
    replay.tickMarks = ReadList<TickMark>(in, "tick mark count", MinTickMarkBytes, [&] {
        TickMark mark;
        mark.type = in.String();
        mark.frame = in.U32("tick mark frame");
        return mark;
    });
    replay.packages = ReadStrings(in, "package count");
    replay.objects = ReadStrings(in, "object count");
    replay.names = ReadStrings(in, "name count");
    replay.classIndices = ReadList<ClassIndex>(in, "class index count", MinClassIndexBytes, [&] {
        ClassIndex entry;
        entry.className = in.String();
        entry.objectIndex = in.U32("class object index");
        return entry;
    });
    replay.netCache = ReadList<NetCacheEntry>(in, "net cache count", MinNetCacheEntryBytes, [&] {
        NetCacheEntry entry;
        entry.objectIndex = in.U32("net cache object index");
        entry.parentId = in.U32("net cache parent id");
        entry.cacheId = in.U32("net cache id");
        // The nested count is checked against what is left of the whole body, not against any size
        // of this entry.
        entry.attributes = ReadList<NetCacheAttribute>(in, "net cache attribute count", NetCacheAttributeBytes, [&] {
            NetCacheAttribute attribute;
            attribute.objectIndex = in.U32("net cache attribute object index");
            attribute.streamId = in.U32("net cache attribute stream id");
            return attribute;
        });
        return entry;
    });
    // Whatever follows the net cache is kept verbatim. Taking exactly left() bytes cannot fail.
    const auto tail = in.Take(in.left(), "body tail");
    replay.bodyTail.assign(tail.begin(), tail.end());
}

// File

// A u32 size, a u32 checksum, then that many bytes: the header or the body.
struct Section {
    // Begin and end are offsets into the whole file; storedChecksum is compared with the checksum
    // of bytes [begin, end).
    std::uint32_t storedChecksum = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Size and checksum are read first, then the size is checked against what follows them. A header
// size of 100 with 80 bytes left fails, naming the offset of the size word.
Section TakeSection(Cursor& file, const char* sizeName, const char* checksumName) {
    const std::size_t at = file.offset();
    const std::uint32_t size = file.U32(sizeName);
    Section section{.storedChecksum = file.U32(checksumName)};
    if (size > file.left()) file.Fail(Exceeds(sizeName, size, at, "file", file.left()));
    section.begin = file.offset();
    section.end = section.begin + file.Take(size, sizeName).size();
    return section;
}

std::string ChecksumMismatch(const char* which, std::uint32_t stored, std::uint32_t computed) {
    auto hex = [](std::uint32_t value) {
        static constexpr char Digits[] = "0123456789abcdef";
        std::string text = "0x";
        // Eight lowercase hex digits from the top nibble down, so 0xabcd prints as 0x0000abcd.
        for (int shift = 28; shift >= 0; shift -= 4) text += Digits[(value >> shift) & 0xF];
        return text;
    };
    return std::string(which) + " checksum mismatch (stored " + hex(stored) + ", computed " + hex(computed) + ")";
}

// Produces "name: first; second", with problems in the order they were found.
std::string Describe(std::string_view fileName, const std::vector<std::string>& problems) {
    std::string text(fileName);
    text += ": ";
    for (std::size_t i = 0; i < problems.size(); ++i) text += (i == 0 ? "" : "; ") + problems[i];
    return text;
}

// Checks the header's checksum, parses the header, then takes the body section. Only after that is
// trailing data refused and the body parsed, so the earliest layout fault is the one reported.
ReplayRead Read(std::span<const std::uint8_t> bytes, std::string_view fileName, std::span<const std::uint8_t>* stream) {
    std::vector<std::string> problems;
    ReplayFile replay;
    try {
        Cursor file(bytes, 0, bytes.size(), "file");
        const Section header = TakeSection(file, "header size", "header checksum");
        // A mismatch is only recorded. Parsing goes on, and the replay still comes back, carrying
        // this text as its error.
        if (const auto computed = ReplayChecksum(bytes.subspan(header.begin, header.end - header.begin));
            computed != header.storedChecksum)
            problems.push_back(ChecksumMismatch("header", header.storedChecksum, computed));
        Cursor headerIn(bytes, header.begin, header.end, "header");
        ReadHeader(headerIn, replay);

        const Section body = TakeSection(file, "body size", "body checksum");
        if (const auto computed = ReplayChecksum(bytes.subspan(body.begin, body.end - body.begin));
            computed != body.storedChecksum)
            problems.push_back(ChecksumMismatch("body", body.storedChecksum, computed));
        // Anything after the body section fails before the body is parsed.
        if (file.left() != 0)
            file.Fail(std::to_string(file.left()) + " bytes after the body's end at offset " +
                      std::to_string(file.offset()));
        Cursor bodyIn(bytes, body.begin, body.end, "body");
        ReadBody(bodyIn, replay, stream);
    } catch (const LayoutError& error) {
        problems.push_back(error.message);
        return ReplayRead{std::nullopt, Describe(fileName, problems)};
    } catch (const std::bad_alloc&) {
        problems.push_back("out of memory");
        return ReplayRead{std::nullopt, Describe(fileName, problems)};
    }
    // The error is empty when nothing was wrong.
    return ReplayRead{std::move(replay), problems.empty() ? std::string() : Describe(fileName, problems)};
}

}  // namespace

// With no stream span, ReadBody copies the network stream into the replay.
ReplayRead ReadReplay(std::span<const std::uint8_t> bytes, std::string_view fileName) {
    return Read(bytes, fileName, nullptr);
}

// Refuses, in turn, a missing path, a folder, anything not a regular file, an unreadable size and
// a size over LargestReplayFileBytes, before any memory is taken. Each refusal fills `error` and
// returns nothing.
std::optional<std::vector<std::uint8_t>> ReadReplayFileBytes(const std::filesystem::path& path, std::string& error) {
    const std::string name = path.string();
    std::error_code failed;
    const auto status = std::filesystem::status(path, failed);
    if (!std::filesystem::exists(status)) {
        error = name + ": no such file";
        return std::nullopt;
    }
    if (std::filesystem::is_directory(status)) {
        error = name + ": a folder, not a replay file";
        return std::nullopt;
    }
    // A device or a pipe has no end to read to.
    if (!std::filesystem::is_regular_file(status)) {
        error = name + ": not a regular file";
        return std::nullopt;
    }
    const auto size = std::filesystem::file_size(path, failed);
    if (failed) {
        error = name + ": cannot read its size (" + failed.message() + ")";
        return std::nullopt;
    }
    if (size > LargestReplayFileBytes) {
        error = name + ": " + std::to_string(size) + " bytes, more than any replay file (" +
                std::to_string(LargestReplayFileBytes) + ")";
        return std::nullopt;
    }

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // errno is read right after the failed open, before any other call can change it.
        error = name + ": cannot open (" + std::strerror(errno) + ")";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    try {
        // Inside try, so a size too large to allocate becomes an error message instead of an
        // exception.
        bytes.resize(size);
    } catch (const std::bad_alloc&) {
        error = name + ": out of memory for its " + std::to_string(size) + " bytes";
        return std::nullopt;
    }
    // No more than the size it had when opened, whatever is added while it is read.
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A count short of the size means the read failed or the file shrank after its size was taken.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        error = name + ": cannot read";
        return std::nullopt;
    }
    return bytes;
}

ReplayRead ReadReplayFile(const std::filesystem::path& path) {
    std::string error;
    auto bytes = ReadReplayFileBytes(path, error);
    if (!bytes) return ReplayRead{std::nullopt, error};
    const std::string name = path.string();
    std::span<const std::uint8_t> stream;
    ReplayRead read = Read(*bytes, name, &stream);
    if (!read.replay) {
        // When the bytes do not even start like a replay, a plain "not a replay file" replaces the
        // layout message.
        if (!BeginsLikeAReplay(*bytes)) read.error = name + ": not a replay file";
        return read;
    }
    // The network stream is most of the file: it keeps the file's memory, moved to its front, rather
    // than a copy beside it (a long replay's file is a hundred megabytes and more).
    const auto streamSize = stream.size();
    // The stream lies inside the same buffer and may overlap its front, so memmove is needed
    // rather than memcpy. The span is used before resize can move the buffer.
    std::memmove(bytes->data(), stream.data(), streamSize);
    // Shrinking keeps the bytes already moved to the front.
    bytes->resize(streamSize);
    read.replay->networkStream = std::move(*bytes);
    return read;
}

// Tests whether the header's class name string starts with "TAGame.Replay_". The local u32 reads
// little-endian and returns 0 for any word past the end of the bytes.
bool BeginsLikeAReplay(std::span<const std::uint8_t> bytes) {
    const auto u32 = [&](std::size_t at) {
        return at + 4 > bytes.size() ? 0u
                                     : std::uint32_t(bytes[at]) | std::uint32_t(bytes[at + 1]) << 8 |
                                           std::uint32_t(bytes[at + 2]) << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    constexpr std::string_view ClassPrefix = "TAGame.Replay_";
    const std::uint32_t engine = u32(8), licensee = u32(12);
    // When the versions at offsets 8 and 12 reach 866 and 18, one more word comes after them, so
    // the class name's length sits at 20 instead of 16.
    const std::size_t nameAt = engine >= 866 && licensee >= 18 ? 20 : 16;
    const std::uint32_t length = u32(nameAt);
    // The length must exceed the prefix's 14 characters, and the bytes must reach past the prefix.
    if (length <= ClassPrefix.size() || nameAt + 4 + ClassPrefix.size() > bytes.size()) return false;
    return std::equal(ClassPrefix.begin(), ClassPrefix.end(), bytes.begin() + static_cast<std::ptrdiff_t>(nameAt + 4));
}

}  // namespace replay::file
