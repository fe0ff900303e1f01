LOGINFO("start")
local ok, err = pcall(LOGWARN, 5)
print(tostring(ok))
local t = setmetatable({}, {__index = function() error({}) end})
function update() return t.x end
local m = pcall(require, "missing.module")
ruvoReqire("none.lua")
getLocaleString("window_name", "no_such_key")
error(42)
