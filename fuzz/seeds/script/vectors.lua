local a = Vector3f.new()
local b = Vector3f.new()
a:setX(1.5) a:setY(-2) a:setZ(3)
b:setX(4)
printf("d=%d x=%s %5.2x %%", a:distance(a, b), "v", 255)
b:delete()
function update(dt, name)
  LOGWARN("update " .. name)
  return a:getX() + dt
end
