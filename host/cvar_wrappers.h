#pragma once
// The host's console: variables, commands and the log, as a plugin sees them.

#include <string>

#include "host/export.h"
#include "host/host_interface.h"

class GARAGE_HOST_API CVarWrapper {
public:
    CVarWrapper() = default;
    explicit CVarWrapper(Garage::ObjectId id, Garage::OwnerId owner = 0) : id(id), owner(owner) {}
    bool IsNull() const { return id == 0 || Garage::host() == nullptr; }

    // The handler runs after every change of the value, before the setter returns.
    void addOnValueChanged(Garage::CvarChangedHandler handler);
    std::string getStringValue() const;
    bool getBoolValue() const;
    int getIntValue() const;
    float getFloatValue() const;
    void setValue(int value);
    void setValue(float value);
    void setValue(const std::string& value);

    Garage::ObjectId id = 0;
    Garage::OwnerId owner = 0;
};

class GARAGE_HOST_API CVarManagerWrapper {
public:
    explicit CVarManagerWrapper(Garage::OwnerId owner) : owner(owner) {}

    CVarWrapper registerCvar(const std::string& name, const std::string& defaultValue,
                             const std::string& description = "", bool listed = true, bool hasMin = false,
                             float min = 0, bool hasMax = false, float max = 0, bool persistent = false);
    CVarWrapper getCvar(const std::string& name);
    // Runs a console line as if typed; lines run in the order they are issued.
    void executeCommand(const std::string& line, bool log = true);
    void log(const std::string& text);

    Garage::OwnerId owner;
};
