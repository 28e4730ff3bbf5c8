#pragma once
// Game events plugins hook by name. A handler may unhook (its own event or
// any other) while the event is being raised: it is not called afterwards.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace emu {

// What a second hook of the same event by the same plugin does.
enum class SecondHook {
    Add,      // both callbacks run at each occurrence
    Replace,  // the new callback takes the place of the old one
};

class EventHooks {
public:
    using Handler = std::function<void(std::string)>;

    explicit EventHooks(SecondHook mode = SecondHook::Add) : mode_(mode) {}
    void setMode(SecondHook mode) { mode_ = mode; }
    SecondHook mode() const { return mode_; }

    void hook(std::uint64_t owner, const std::string& eventName, Handler handler);
    // Removes every callback of that plugin for the event.
    void unhook(std::uint64_t owner, const std::string& eventName);
    void unhookAllOf(std::uint64_t owner);

    void raise(const std::string& eventName);

    int count(const std::string& eventName) const;
    int count(std::uint64_t owner, const std::string& eventName) const;

private:
    struct Hook {
        std::uint64_t owner;
        Handler handler;
        bool hooked = true;
    };
    SecondHook mode_;
    std::map<std::string, std::vector<std::shared_ptr<Hook>>> hooks_;
};

}  // namespace emu
