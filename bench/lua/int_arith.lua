local t0 = os.clock()
local s = 0
for i = 1, 2000000 do s = s + (i & 7) * 3 - 1 end
io.write(string.format("%.4f\n", os.clock() - t0))
