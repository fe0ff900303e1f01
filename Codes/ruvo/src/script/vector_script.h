// The script class "Vector3f" over ruvo::Vector3f, for native code that hands points to scripts
// or reads points from them:
//
//   Vector3fClass::pushCopy(state, position);           // a new Vector3f owning a copy
//   Diluculum::LuaValue point = Vector3fClass::byCopy(position);   // the same, as a result value
//   const Vector3f* target = Vector3fClass::objectFrom(arguments[0]);  // throws unless a live
//                                                                      // Vector3f
//
// Points always go to scripts by copy: a script never holds a native vector.
#pragma once

#include "core/vector.h"
#include "lua/lua_class.h"

namespace ruvo {

struct Vector3fBinding {
    using Object = Vector3f;
    static constexpr const char* className = "Vector3f";
    static void addMethods(Diluculum::LuaValueMap& table);
};

using Vector3fClass = Diluculum::ScriptClass<Vector3fBinding>;

} // namespace ruvo
