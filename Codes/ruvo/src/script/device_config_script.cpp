// The DeviceConfig script class: registered by no script state; its methods report nothing.
#include "core/device_config.h"

#include "lua/lua_class.h"

namespace ruvo {

using Diluculum::LuaValueList;

namespace {

// Exposes DeviceConfig to Lua through Diluculum's ScriptClass template. The binding supplies the
// class name and fills the method table, and registerLuaClass hands the target Lua variable to the
// template. The script methods share no state here: each ignores its arguments and returns an
// empty value list.
struct DeviceConfigBinding {
    using Object = DeviceConfig;
    static constexpr const char* className = "DeviceConfig";
    static void addMethods(Diluculum::LuaValueMap& table);
};

using DeviceConfigClass = Diluculum::ScriptClass<DeviceConfigBinding>;

// Defined outside the struct because the body uses DeviceConfigClass, whose alias needs the
// binding declared first.
void DeviceConfigBinding::addMethods(Diluculum::LuaValueMap& table) {
    // The member pointer is a template argument, fixed at compile time; the string is the name
    // scripts call, so changing it breaks them.
    DeviceConfigClass::addMethod<&DeviceConfig::luaGetScreenSize>(table, "getScreenSize");
    DeviceConfigClass::addMethod<&DeviceConfig::luaGetDeviceType>(table, "getDeviceType");
    DeviceConfigClass::addMethod<&DeviceConfig::luaGetTextureProperty>(table, "getTextureProperty");
    DeviceConfigClass::addMethod<&DeviceConfig::luaGetVideoMemoryProperty>(
        table, "getVideoMemoryProperty");
    DeviceConfigClass::addMethod<&DeviceConfig::luaGetSampleGraphicProperty>(
        table, "getSampleGraphicProperty");
}

} // namespace

LuaValueList DeviceConfig::luaGetScreenSize(const LuaValueList&) {
    return {};
}

LuaValueList DeviceConfig::luaGetDeviceType(const LuaValueList&) {
    return {};
}

LuaValueList DeviceConfig::luaGetTextureProperty(const LuaValueList&) {
    return {};
}

LuaValueList DeviceConfig::luaGetVideoMemoryProperty(const LuaValueList&) {
    return {};
}

LuaValueList DeviceConfig::luaGetSampleGraphicProperty(const LuaValueList&) {
    return {};
}

void DeviceConfig::registerLuaClass(const Diluculum::LuaVariable& variable) {
    DeviceConfigClass::registerClass(variable);
}

} // namespace ruvo
