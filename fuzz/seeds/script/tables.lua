local t = {1, "two", {three = 3, [4] = false}, nil}
t.self = t
function update(...)
  local s = 0
  for i = 1, 100 do s = s + i end
  local v = Vector3f.new(1, 2, 3)
  v.__index = nil
  return s, t, v, Vector3f, update
end
