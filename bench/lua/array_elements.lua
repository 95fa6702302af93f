local t0 = os.clock()
local a, s = {}, 0
for i = 1, 1000 do a[i] = i end
for k = 1, 2000 do
  for i = 1, 1000 do s = s + a[i] end
end
io.write(string.format("%.4f\n", os.clock() - t0))
