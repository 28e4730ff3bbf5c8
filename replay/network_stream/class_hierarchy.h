#pragma once
// The game's fixed class knowledge: which class an archetype or placed object belongs to, and each
// class's parent. The file's own tables cannot tell either (an archetype's class is not in its name,
// and the net cache ids are field counts, not links).

#include <optional>
#include <string_view>

namespace replay::stream {

// A map-placed object's name reduced to the form the class table knows, e.g.
// "Stadium_P.TheWorld:PersistentLevel.VehiclePickup_Boost_TA_30" -> "TheWorld:PersistentLevel.VehiclePickup_Boost_TA".
// Other names come back unchanged.
std::string_view NormaliseObjectName(std::string_view objectName);

// Class of an archetype, default object or (normalised) map-placed object the game is known to create.
std::optional<std::string_view> KnownClassOfObject(std::string_view normalisedName);

std::optional<std::string_view> ParentClass(std::string_view className);

}  // namespace replay::stream
