local t0 = os.clock()
local x = 0.0
for i = 1, 1000000 do x = x * 0.999 + i / 3.0 end
io.write(string.format("%.4f\n", os.clock() - t0))
