local t0 = os.clock()
local n = 0
for i = 1, 300000 do n = n + string.len(tostring(i)) end
io.write(string.format("%.4f\n", os.clock() - t0))
