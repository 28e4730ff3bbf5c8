#include "emulator/events/event_hooks.h"

#include <algorithm>

namespace emu {

void EventHooks::hook(std::uint64_t owner, const std::string& eventName, Handler handler) {
    auto& list = hooks_[eventName];
    if (mode_ == SecondHook::Replace) {
        for (auto& h : list) {
            if (h->owner == owner && h->hooked) {
                // The old callback is out; the new one runs from the next occurrence.
                h->hooked = false;
            }
        }
        std::erase_if(list, [](const auto& h) { return !h->hooked; });
    }
    list.push_back(std::make_shared<Hook>(Hook{owner, std::move(handler)}));
}

void EventHooks::unhook(std::uint64_t owner, const std::string& eventName) {
    auto found = hooks_.find(eventName);
    if (found == hooks_.end()) return;
    for (auto& h : found->second)
        if (h->owner == owner) h->hooked = false;
    std::erase_if(found->second, [](const auto& h) { return !h->hooked; });
}

void EventHooks::unhookAllOf(std::uint64_t owner) {
    for (auto& [name, list] : hooks_) {
        for (auto& h : list)
            if (h->owner == owner) h->hooked = false;
        std::erase_if(list, [](const auto& h) { return !h->hooked; });
    }
}

void EventHooks::raise(const std::string& eventName) {
    auto found = hooks_.find(eventName);
    if (found == hooks_.end() || found->second.empty()) return;
    // Callbacks hooked while the event is raised wait for its next occurrence;
    // the shared pointers keep a callback alive while it runs, even if unhooked.
    const std::vector<std::shared_ptr<Hook>> toCall = found->second;
    for (const auto& h : toCall)
        if (h->hooked) h->handler(eventName);
}

int EventHooks::count(const std::string& eventName) const {
    auto found = hooks_.find(eventName);
    return found == hooks_.end() ? 0 : static_cast<int>(found->second.size());
}

int EventHooks::count(std::uint64_t owner, const std::string& eventName) const {
    auto found = hooks_.find(eventName);
    if (found == hooks_.end()) return 0;
    return static_cast<int>(
        std::count_if(found->second.begin(), found->second.end(), [owner](const auto& h) { return h->owner == owner; }));
}

}  // namespace emu
