/*
 * Searches property lists by name, one property at a time, returning the first match. Typed
 * look-ups build on FindProperty through std::get_if, so a property of the wrong type reads as
 * absent.
 */
#include "replay/file/replay_file.h"

namespace replay::file {

// With duplicate names, the earliest property wins.
const Property* FindProperty(const PropertyList& list, std::string_view name) {
    for (const Property& property : list)
        if (property.name == name) return &property;
    return nullptr;
}

namespace {

template <typename T>
const T* FindValue(const PropertyList& list, std::string_view name) {
    const Property* property = FindProperty(list, name);
    return property == nullptr ? nullptr : std::get_if<T>(&property->value);
}

template <typename T>
std::optional<T> FindCopy(const PropertyList& list, std::string_view name) {
    const T* value = FindValue<T>(list, name);
    return value == nullptr ? std::nullopt : std::optional<T>(*value);
}

}  // namespace

std::optional<std::int32_t> FindInt(const PropertyList& list, std::string_view name) {
    return FindCopy<std::int32_t>(list, name);
}

std::optional<float> FindFloat(const PropertyList& list, std::string_view name) { return FindCopy<float>(list, name); }

// StrProperty and NameProperty both hold std::string, so either kind is found here.
std::optional<std::string> FindText(const PropertyList& list, std::string_view name) {
    return FindCopy<std::string>(list, name);
}

const std::vector<PropertyList>* FindArray(const PropertyList& list, std::string_view name) {
    return FindValue<std::vector<PropertyList>>(list, name);
}

ByteValueForm ByteValueFormOf(std::string_view enumType) {
    if (enumType == "None") return ByteValueForm::Number;
    // The platform enums were written with the value as the type and nothing after it.
    if (enumType == "OnlinePlatform_Steam" || enumType == "OnlinePlatform_PS4") return ByteValueForm::Nothing;
    // Any other enumType, including an empty one, carries text.
    return ByteValueForm::Text;
}

}  // namespace replay::file
