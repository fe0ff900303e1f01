// ruvo::DeviceConfig: the engine's record of device properties, held by the device manager, and
// the script class "DeviceConfig" over it (script/device_config_script.cpp). The class exists
// for scripts that would ask for the device's properties, but no script state registers it and
// its methods report nothing.
#pragma once

#include "core/script_types.h"

#include <cstdint>
#include <string>

namespace ruvo {

struct DeviceConfig {
    std::string text;
    std::int32_t deviceType = 0;

    // Each takes the arguments after the object (ignored) and gives no values.
    Diluculum::LuaValueList luaGetScreenSize(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetDeviceType(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetTextureProperty(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetVideoMemoryProperty(const Diluculum::LuaValueList& params);
    Diluculum::LuaValueList luaGetSampleGraphicProperty(const Diluculum::LuaValueList& params);
    // Installs the class in the variable's state and assigns the class table to it.
    static void registerLuaClass(const Diluculum::LuaVariable& variable);
};

} // namespace ruvo
