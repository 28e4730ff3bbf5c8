#include "emulator/console/cvar_registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <utility>

#include "emulator/console/command_line.h"

namespace emu {

// Conversions

namespace {
std::optional<float> ParseNumber(const std::string& text) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && *begin == ' ') ++begin;
    if (begin < end && *begin == '+') ++begin;
    float value = 0;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop == begin) return std::nullopt;
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatBound(float bound) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, bound);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}
}  // namespace

float CvarFloat(const std::string& text) { return ParseNumber(text).value_or(0.0f); }

int CvarInt(const std::string& text) { return CvarIntOf(CvarFloat(text)); }

int CvarIntOf(float value) {
    if (value >= 2147483647.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

bool CvarBool(const std::string& text) { return CvarFloat(text) != 0.0f; }

// Registration and lookup

void CvarRegistry::setPersistenceFile(std::filesystem::path file) {
    persistenceFile_ = std::move(file);
    loadPersistent();
}

CvarId CvarRegistry::registerCvar(Owner owner, CvarDefinition definition) {
    if (const CvarId existing = find(definition.name); existing != 0) return existing;
    Cvar cvar;
    cvar.id = cvars_.size() + 1;
    cvar.owner = owner;
    cvar.value = clamped(definition, definition.defaultValue);
    if (definition.persistent) {
        if (auto saved = savedValues_.find(definition.name); saved != savedValues_.end())
            cvar.value = clamped(definition, saved->second);
    }
    cvar.number = CvarFloat(cvar.value);
    cvar.definition = std::move(definition);
    cvars_.push_back(std::move(cvar));
    return cvars_.back().id;
}

CvarId CvarRegistry::find(const std::string& name) const {
    for (const Cvar& cvar : cvars_)
        if (cvar.definition.name == name) return cvar.id;
    return 0;
}

const Cvar* CvarRegistry::get(CvarId id) const {
    return id >= 1 && id <= cvars_.size() ? &cvars_[id - 1] : nullptr;
}

std::vector<const Cvar*> CvarRegistry::all() const {
    std::vector<const Cvar*> list;
    for (const Cvar& cvar : cvars_) list.push_back(&cvar);
    return list;
}

// Handlers and changes

void CvarRegistry::addHandler(Owner owner, CvarId id, ChangeHandler handler) {
    if (get(id) != nullptr) handlers_[id].push_back({owner, std::move(handler)});
}

void CvarRegistry::removeHandlersOf(Owner owner) {
    for (auto& [id, list] : handlers_)
        std::erase_if(list, [owner](const Handler& h) { return h.owner == owner; });
}

void CvarRegistry::set(CvarId id, const std::string& value) {
    if (get(id) == nullptr) return;
    Cvar& cvar = cvars_[id - 1];
    std::string newValue = clamped(cvar.definition, value);
    if (newValue == cvar.value) return;
    std::string oldValue = std::exchange(cvar.value, std::move(newValue));
    cvar.number = CvarFloat(cvar.value);
    if (cvar.definition.persistent) {
        savedValues_[cvar.definition.name] = cvar.value;
        savePersistent();
    }
    // A copy: a handler may attach further handlers while we call them.
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return;
    const std::vector<Handler> toCall = it->second;
    for (const Handler& h : toCall) h.handler(oldValue, id);
}

// Ranges: a number outside the range becomes the bound it passed; text that
// is no number is kept as typed (it reads as 0).
std::string CvarRegistry::clamped(const CvarDefinition& definition, const std::string& value) const {
    const auto number = ParseNumber(value);
    if (!number) return value;
    if (definition.hasMin && *number < definition.min) return FormatBound(definition.min);
    if (definition.hasMax && *number > definition.max) return FormatBound(definition.max);
    return value;
}

// Persistence: one line per variable, `name "value"`, rewritten on every change.

void CvarRegistry::loadPersistent() {
    savedValues_.clear();
    if (persistenceFile_.empty()) return;
    std::ifstream in(persistenceFile_);
    std::string line;
    while (std::getline(in, line)) {
        const auto words = SplitWords(line);
        if (words.size() == 2) savedValues_[words[0]] = words[1];
    }
}

void CvarRegistry::savePersistent() const {
    if (persistenceFile_.empty()) return;
    std::error_code error;
    std::filesystem::create_directories(persistenceFile_.parent_path(), error);
    const auto temporary = std::filesystem::path(persistenceFile_).concat(".tmp");
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (!out) return;
        for (const auto& [name, value] : savedValues_) out << name << " \"" << value << "\"\n";
        if (!out) return;
    }
    std::filesystem::rename(temporary, persistenceFile_, error);
}

}  // namespace emu
