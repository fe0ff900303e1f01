// The binding kit's types, forward-declared for the core value types whose script methods name
// them; the kit (lua/) defines them and script/ defines those methods.
#pragma once

#include <vector>

namespace Diluculum {
class LuaValue;
class LuaVariable;
using LuaValueList = std::vector<LuaValue>;
} // namespace Diluculum
