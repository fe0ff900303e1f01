// The Building and Transport script classes.
#include "bindings/entity_classes.h"

namespace grv {

void registerBuildingClass(const Diluculum::LuaVariable& variable) {
    BuildingClass::registerClass(variable);
}

void registerTransportClass(const Diluculum::LuaVariable& variable) {
    TransportClass::registerClass(variable);
}

} // namespace grv
