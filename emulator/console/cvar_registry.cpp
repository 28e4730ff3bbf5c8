/*
 * Keeps console variables in a vector where each id is its index plus one, with the value as text
 * and a cached float. registerCvar applies the range and any value loaded from the persistence
 * file. set checks the value through inRange, stores it, rewrites the file for persistent
 * variables and then calls a copy of the variable's handlers. Saved values reach a variable only
 * if setPersistenceFile ran before it was registered. Refused values and failed saves go to
 * onError through report.
 */
#include "emulator/console/cvar_registry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <string_view>
#include <utility>

#include "emulator/console/command_line.h"
#include "host/outside_text.h"

namespace emu {

// Conversions

namespace {
// The number a text begins with; with `whole`, only when nothing but blanks follows it.
std::optional<float> ParseNumber(const std::string& text, bool whole = false) {
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    while (begin < end && *begin == ' ') ++begin;
    // from_chars takes neither leading blanks nor '+', so both are skipped here; a '-' is left for
    // from_chars.
    if (begin < end && *begin == '+') ++begin;
    float value = 0;
    // from_chars does not depend on the locale, so "2.5" reads the same everywhere; without whole,
    // "  +2.5abc" gives 2.5.
    auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop == begin) return std::nullopt;
    // from_chars accepts "inf" and "nan"; these are refused here.
    if (!std::isfinite(value)) return std::nullopt;
    while (whole && stop < end && *stop == ' ') ++stop;
    if (whole && stop != end) return std::nullopt;
    return value;
}

// A line of the persistence file, exactly as savePersistent writes it: NAME "VALUE" (blanks around
// are let pass). Anything else (no quotes, one quote, words after the value) is no saved value.
std::optional<std::pair<std::string, std::string>> ParseSavedLine(std::string_view line) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    std::size_t nameEnd = 0;
    while (nameEnd < line.size() && !blank(line[nameEnd]) && line[nameEnd] != '"' && line[nameEnd] != '\'') ++nameEnd;
    std::size_t valueStart = nameEnd;
    while (valueStart < line.size() && blank(line[valueStart])) ++valueStart;
    // Refused when there is no name, no blank between name and quote (`x"1"`), nothing after the
    // name, or a value not opening with '"'.
    if (nameEnd == 0 || valueStart == nameEnd || valueStart >= line.size() || line[valueStart] != '"') return std::nullopt;
    const std::string_view quoted = line.substr(valueStart + 1);
    // The value must end in '"' and hold no other quote: `vol "0.5"` gives ("vol", "0.5"), while
    // `vol "a"b"` is refused.
    if (quoted.empty() || quoted.back() != '"' || quoted.substr(0, quoted.size() - 1).find('"') != std::string_view::npos)
        return std::nullopt;
    return std::pair{std::string(line.substr(0, nameEnd)), std::string(quoted.substr(0, quoted.size() - 1))};
}

std::string FormatBound(float bound) {
    char buffer[64];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, bound);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}
}  // namespace

// Text after the number is ignored, and text without a number reads 0: "3x" is 3 and "abc" is 0.
float CvarFloat(const std::string& text) { return ParseNumber(text).value_or(0.0f); }

int CvarInt(const std::string& text) { return CvarIntOf(CvarFloat(text)); }

int CvarIntOf(float value) {
    // Clamped before the cast, since converting a float outside int's range is undefined; 3e9
    // gives 2147483647.
    if (value >= 2147483647.0f) return 2147483647;
    // The lowest int is written as -2147483647 - 1, since 2147483648 is no int literal.
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<int>(value);
}

// "-0" and "0.0" are false.
bool CvarBool(const std::string& text) { return CvarFloat(text) != 0.0f; }

// Registration and lookup

void CvarRegistry::setPersistenceFile(std::filesystem::path file) {
    persistenceFile_ = std::move(file);
    // Switching files reloads the saved values; variables already registered keep the values they
    // have.
    loadPersistent();
}

CvarId CvarRegistry::registerCvar(Owner owner, CvarDefinition definition) {
    // The new definition is dropped entirely: its range, default and persistence do not apply.
    if (const CvarId existing = find(definition.name); existing != 0) return existing;
    Cvar cvar;
    // Ids start at 1 because 0 means "no variable" for find and get.
    cvar.id = cvars_.size() + 1;
    cvar.owner = owner;
    // A ranged variable whose default is not a number keeps that default as written.
    cvar.value = inRange(definition, definition.defaultValue).value_or(definition.defaultValue);
    if (definition.persistent) {
        if (auto saved = savedValues_.find(definition.name); saved != savedValues_.end()) {
            if (auto value = inRange(definition, saved->second)) {
                cvar.value = *value;
            } else {
                report(persistenceFile_.filename().string() + ": " + definition.name + " \"" +
                       Garage::OneLine(saved->second) + "\" is not a number: skipped, the default " +
                       cvar.value + " stands");
                // Erasing the refused value means the next save leaves it out of the file.
                savedValues_.erase(saved);
            }
        }
    }
    // number is set together with value, here and in set.
    cvar.number = CvarFloat(cvar.value);
    cvar.definition = std::move(definition);
    cvars_.push_back(std::move(cvar));
    return cvars_.back().id;
}

// A linear search by exact name; 0 when none matches.
CvarId CvarRegistry::find(const std::string& name) const {
    for (const Cvar& cvar : cvars_)
        if (cvar.definition.name == name) return cvar.id;
    return 0;
}

const Cvar* CvarRegistry::get(CvarId id) const {
    // Pointers into cvars_ stay valid only until a registration grows the vector.
    return id >= 1 && id <= cvars_.size() ? &cvars_[id - 1] : nullptr;
}

std::vector<const Cvar*> CvarRegistry::all() const {
    std::vector<const Cvar*> list;
    for (const Cvar& cvar : cvars_) list.push_back(&cvar);
    return list;
}

// Handlers and changes

void CvarRegistry::addHandler(Owner owner, CvarId id, ChangeHandler handler) {
    // A handler for an unknown id is not kept.
    if (get(id) != nullptr) handlers_[id].push_back({owner, std::move(handler)});
}

void CvarRegistry::removeHandlersOf(Owner owner) {
    for (auto& [id, list] : handlers_)
        std::erase_if(list, [owner](const Handler& h) { return h.owner == owner; });
}

bool CvarRegistry::set(CvarId id, const std::string& value) {
    if (get(id) == nullptr) return false;
    Cvar& cvar = cvars_[id - 1];
    // The stored value may be the bound instead of the given text: with a minimum of 1, "0.2" is
    // stored as "1".
    std::optional<std::string> newValue = inRange(cvar.definition, value);
    if (!newValue) {
        report(cvar.definition.name + ": \"" + Garage::OneLine(value) + "\" is not a number; it stays " + cvar.value);
        return false;
    }
    std::string oldValue = cvar.value;
    // The check compares text, so "1.0" against a stored "1" counts as a change.
    if (*newValue == cvar.value) {
        // With SameValue::Call it goes on to the handlers, and oldValue equals the current value.
        if (sameValue_ == SameValue::Ignore) return true;
    } else {
        cvar.value = std::move(*newValue);
        cvar.number = CvarFloat(cvar.value);
        if (cvar.definition.persistent) {
            savedValues_[cvar.definition.name] = cvar.value;
            // Each change of a persistent variable rewrites the whole file.
            savePersistent();
        }
    }
    // A copy: a handler may attach further handlers while we call them.
    auto it = handlers_.find(id);
    if (it == handlers_.end()) return true;
    const std::vector<Handler> toCall = it->second;
    // Handlers get the old text and read the new value through get; a set inside a handler runs
    // its own handlers before it returns.
    for (const Handler& h : toCall) h.handler(oldValue, id);
    return true;
}

// Ranges: a number outside the range becomes the bound it passed; a variable
// with a range keeps nothing but a finite number, since text or infinity
// would read as 0 or as a number no range allows.
std::optional<std::string> CvarRegistry::inRange(const CvarDefinition& definition, const std::string& value) const {
    // With ranges off or no bounds, any text passes, numbers or not.
    if (!rangesEnforced_ || (!definition.hasMin && !definition.hasMax)) return value;
    // whole refuses trailing text, so "5abc" is no value for a ranged variable.
    const auto number = ParseNumber(value, true);
    if (!number) return std::nullopt;
    if (definition.hasMin && *number < definition.min) return FormatBound(definition.min);
    if (definition.hasMax && *number > definition.max) return FormatBound(definition.max);
    return value;
}

std::optional<std::string> CvarRegistry::clampNote(CvarId id, const std::string& value) const {
    const Cvar* cvar = get(id);
    if (cvar == nullptr || !rangesEnforced_) return std::nullopt;
    const CvarDefinition& definition = cvar->definition;
    const auto number = ParseNumber(value, true);
    if (!number) return std::nullopt;
    const auto note = [&](const char* side, float bound) {
        const std::string text = FormatBound(bound);
        // With a maximum of 20 and "500" given, this yields "NAME: 500 is above 20; it is 20".
        return definition.name + ": " + FormatBound(*number) + " is " + side + " " + text + "; it is " + text;
    };
    if (definition.hasMin && *number < definition.min) return note("below", definition.min);
    if (definition.hasMax && *number > definition.max) return note("above", definition.max);
    return std::nullopt;
}

void CvarRegistry::report(const std::string& text) const {
    if (onError) onError(text);
}

// Persistence: one line per variable, `name "value"`, rewritten on every change.

void CvarRegistry::loadPersistent() {
    savedValues_.clear();
    if (persistenceFile_.empty()) return;
    std::ifstream in(persistenceFile_);
    std::string line;
    // Lines are counted from 1 for the report.
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (auto saved = ParseSavedLine(line)) {
            savedValues_[saved->first] = saved->second;
        } else if (!SplitWords(line).empty()) {
            report(persistenceFile_.filename().string() + " line " + std::to_string(number) +
                   " is not NAME \"VALUE\": skipped");
        }
    }
}

// The new file is written whole beside the old one and replaces it only when
// every write, the flush and the close succeeded: a full disk keeps the old one.
void CvarRegistry::savePersistent() const {
    if (persistenceFile_.empty()) return;
    std::error_code error;
    // An error here is not reported itself; the open or the rename then fails and reaches report
    // below.
    std::filesystem::create_directories(persistenceFile_.parent_path(), error);
    // With settings.cfg, the new text goes to settings.cfg.tmp first.
    const auto temporary = std::filesystem::path(persistenceFile_).concat(".tmp");
    bool written = false;
    {
        std::ofstream out(temporary, std::ios::trunc);
        if (out) {
            for (const auto& [name, value] : savedValues_) out << name << " \"" << value << "\"\n";
            out.flush();
            out.close();
            // fail() also covers a failed write or flush before the close.
            written = !out.fail();
        }
    }
    // std::filesystem::rename replaces an existing target, so the old file is swapped out in one
    // step.
    if (written) std::filesystem::rename(temporary, persistenceFile_, error);
    if (written && !error) return;
    // Removing the temporary file keeps a half-written copy from staying beside the old one.
    std::filesystem::remove(temporary, error);
    report("cannot save " + Garage::OneLine(persistenceFile_.string()) +
           " (disk full or not writable): the settings saved before are kept, this change lasts until the host quits");
}

}  // namespace emu
