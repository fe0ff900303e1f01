// The Creature script class, so far without methods.
#include "bindings/creature_class.h"

namespace grv {

void CreatureBinding::addMethods(Diluculum::LuaValueMap&) {}

Creature* CreatureBinding::construct(const Diluculum::LuaValueList& arguments) {
    if (arguments.size() != 1)
        throw Diluculum::LuaError("Creature::Creature() Exactly one parameter was expected.");
    (void)arguments[0].asNumber();
    throw Diluculum::LuaError("Creature::Creature() Scripts cannot make creatures yet.");
}

void registerCreatureClass(const Diluculum::LuaVariable& variable) {
    CreatureClass::registerClass(variable);
}

} // namespace grv
