#pragma once
// The host's console variables: values kept as text, ranges enforced, change
// handlers called synchronously, persistent values kept in a file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace emu {

using CvarId = std::uint64_t;
using Owner = std::uint64_t;

struct CvarDefinition {
    std::string name;
    std::string defaultValue;
    std::string description;
    bool listed = true;
    bool hasMin = false;
    float min = 0;
    bool hasMax = false;
    float max = 0;
    bool persistent = false;
};

struct Cvar {
    CvarId id = 0;
    Owner owner = 0;
    CvarDefinition definition;
    std::string value;
    float number = 0;  // CvarFloat(value), set with it
};

// Conversions of a value's text, as every variable reads it:
//  float: the text parsed as a decimal number, 0 when it is not one;
//  int:   the float truncated toward zero ("2.9" → 2, "-0.5" → 0);
//  bool:  true when the float is not 0 ("1", "0.5", "-2" are true; "0", "", "abc" false).
float CvarFloat(const std::string& text);
int CvarInt(const std::string& text);
bool CvarBool(const std::string& text);
// The int of a float value, as CvarInt reads it.
int CvarIntOf(float value);

// What the host does when a variable is set to the value it already holds:
// nothing (Ignore), or call its change handlers all the same (Call).
enum class SameValue { Ignore, Call };

class CvarRegistry {
public:
    using ChangeHandler = std::function<void(const std::string& oldValue, CvarId)>;

    // Where refused values and failed saves are reported, one line each.
    std::function<void(const std::string&)> onError;

    void setSameValue(SameValue mode) { sameValue_ = mode; }
    // Off: values are kept as typed, as by a host that does not enforce ranges (tests of the plugin).
    void setRangesEnforced(bool enforced) { rangesEnforced_ = enforced; }

    // Persistent values are kept in this file; empty: nothing is kept. A line
    // that is not `name "value"` is reported and skipped.
    void setPersistenceFile(std::filesystem::path file);

    // A second registration of a name keeps the first variable and its value.
    CvarId registerCvar(Owner owner, CvarDefinition definition);
    CvarId find(const std::string& name) const;
    const Cvar* get(CvarId id) const;
    std::vector<const Cvar*> all() const;

    void addHandler(Owner owner, CvarId id, ChangeHandler handler);
    // Forgets the handlers a plugin attached (its variables and values stay).
    void removeHandlersOf(Owner owner);

    // Sets the value, clamped into the variable's range; a variable with a range
    // refuses a value that is not a finite number (reported; false). A value
    // equal to the current one is no change (unless SameValue::Call); a change
    // calls every handler with the old text before this returns, also when it
    // happens inside another handler.
    bool set(CvarId id, const std::string& value);
    // What the range made of a value given to the variable ("takeOver_resolution: 500 is above 20; it
    // is 20"); nothing when the value stands as given or is no number.
    std::optional<std::string> clampNote(CvarId id, const std::string& value) const;

private:
    struct Handler {
        Owner owner;
        ChangeHandler handler;
    };
    std::optional<std::string> inRange(const CvarDefinition& definition, const std::string& value) const;
    void report(const std::string& text) const;
    void loadPersistent();
    void savePersistent() const;

    std::vector<Cvar> cvars_;  // id = index + 1
    std::map<CvarId, std::vector<Handler>> handlers_;
    std::filesystem::path persistenceFile_;
    std::map<std::string, std::string> savedValues_;
    SameValue sameValue_ = SameValue::Ignore;
    bool rangesEnforced_ = true;
};

}  // namespace emu
