#pragma once
// A replay file of the game as plain data: header versions, the header's
// property tree and the body's lists, in file order. Text is UTF-8.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace replay::file {

// Header properties

struct Property;
using PropertyList = std::vector<Property>;

// ByteProperty: its form depends on enumType (see ByteValueForm).
struct ByteValue {
    std::string enumType;
    std::uint8_t number = 0;  // enumType "None"
    std::string text;         // any other enumType but the two platform names
    bool operator==(const ByteValue&) const = default;
};

struct StructValue {
    std::string structType;
    PropertyList fields;
    bool operator==(const StructValue&) const = default;
};

// One alternative per property type; StrProperty and NameProperty share std::string.
using PropertyValue = std::variant<std::int32_t,               // IntProperty
                                   float,                      // FloatProperty
                                   std::uint64_t,              // QWordProperty
                                   std::string,                // StrProperty, NameProperty
                                   bool,                       // BoolProperty
                                   ByteValue,                  // ByteProperty
                                   std::vector<PropertyList>,  // ArrayProperty
                                   StructValue>;               // StructProperty

struct Property {
    std::string name;
    std::string type;        // "IntProperty", "StrProperty", ...
    std::uint64_t size = 0;  // the stored size word, kept so a file writes back byte for byte
    PropertyValue value;
    bool operator==(const Property&) const = default;
};

// The property named `name` in `list`, or null.
const Property* FindProperty(const PropertyList& list, std::string_view name);

// Typed look-ups: empty when the property is missing or of another type.
std::optional<std::int32_t> FindInt(const PropertyList& list, std::string_view name);
std::optional<float> FindFloat(const PropertyList& list, std::string_view name);
std::optional<std::string> FindText(const PropertyList& list, std::string_view name);  // Str or Name
const std::vector<PropertyList>* FindArray(const PropertyList& list, std::string_view name);

// Body lists

struct Keyframe {
    float time = 0;
    std::uint32_t frame = 0;
    std::uint32_t bitOffset = 0;  // where the frame starts in the network stream; some files store 0
    bool operator==(const Keyframe&) const = default;
};

struct DebugEntry {
    std::uint32_t frame = 0;
    std::string user;
    std::string text;
    bool operator==(const DebugEntry&) const = default;
};

struct TickMark {
    std::string type;  // "Team0Goal", "Team1Goal", "User", ...
    std::uint32_t frame = 0;
    bool operator==(const TickMark&) const = default;
};

inline constexpr std::string_view UserTickMark = "User";

struct ClassIndex {
    std::string className;
    std::uint32_t objectIndex = 0;
    bool operator==(const ClassIndex&) const = default;
};

struct NetCacheAttribute {
    std::uint32_t objectIndex = 0;
    std::uint32_t streamId = 0;
    bool operator==(const NetCacheAttribute&) const = default;
};

struct NetCacheEntry {
    std::uint32_t objectIndex = 0;
    std::uint32_t parentId = 0;
    std::uint32_t cacheId = 0;
    std::vector<NetCacheAttribute> attributes;
    bool operator==(const NetCacheEntry&) const = default;
};

// The whole file

struct ReplayFile {
    // Header
    std::uint32_t engineVersion = 0;
    std::uint32_t licenseeVersion = 0;
    std::optional<std::uint32_t> netVersion;  // only in files of (866, 18) and later
    std::string className;
    PropertyList properties;

    // Body
    std::vector<std::string> levels;
    std::vector<Keyframe> keyframes;
    std::vector<std::uint8_t> networkStream;  // raw bytes; a separate decoder reads them
    std::vector<DebugEntry> debugEntries;
    std::vector<TickMark> tickMarks;
    std::vector<std::string> packages;
    std::vector<std::string> objects;
    std::vector<std::string> names;
    std::vector<ClassIndex> classIndices;
    std::vector<NetCacheEntry> netCache;
    // Bytes after the net cache inside the body: recent files (net version 10)
    // end their body with four more bytes, zero in every file seen.
    std::vector<std::uint8_t> bodyTail;

    bool operator==(const ReplayFile&) const = default;

    // Header properties the emulator uses; empty when missing.
    std::optional<std::string> mapName() const { return FindText(properties, "MapName"); }
    std::optional<std::int32_t> numFrames() const { return FindInt(properties, "NumFrames"); }
    std::optional<std::int32_t> maxChannels() const { return FindInt(properties, "MaxChannels"); }
    std::optional<std::string> matchType() const { return FindText(properties, "MatchType"); }
    std::optional<std::string> buildVersion() const { return FindText(properties, "BuildVersion"); }
    std::optional<float> recordFps() const { return FindFloat(properties, "RecordFPS"); }
    std::optional<float> keyframeDelay() const { return FindFloat(properties, "KeyframeDelay"); }
    std::optional<std::int32_t> teamSize() const { return FindInt(properties, "TeamSize"); }
    std::optional<std::int32_t> team0Score() const { return FindInt(properties, "Team0Score"); }
    std::optional<std::int32_t> team1Score() const { return FindInt(properties, "Team1Score"); }
    // One property list per player / goal; null when missing.
    const std::vector<PropertyList>* playerStats() const { return FindArray(properties, "PlayerStats"); }
    const std::vector<PropertyList>* goals() const { return FindArray(properties, "Goals"); }
};

// Whether a header of these versions carries a net version.
constexpr bool HasNetVersion(std::uint32_t engineVersion, std::uint32_t licenseeVersion) {
    return engineVersion >= 866 && licenseeVersion >= 18;
}

// The oldest files (engine version 0) store a BoolProperty in four bytes, later ones in one.
constexpr bool StoresBoolAsU32(std::uint32_t engineVersion) { return engineVersion == 0; }

// How a ByteProperty's value follows its enumType.
enum class ByteValueForm { Number, Nothing, Text };
ByteValueForm ByteValueFormOf(std::string_view enumType);

}  // namespace replay::file
