// The Creature script class, so far without methods.
#include "bindings/creature_class.h"

namespace grv {

void CreatureBinding::addMethods(Diluculum::LuaValueMap&) {}

void registerCreatureClass(const Diluculum::LuaVariable& variable) {
    CreatureClass::registerClass(variable);
}

} // namespace grv
