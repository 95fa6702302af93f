local t0 = os.clock()
local s
for j = 1, 5000 do
  s = ''
  for i = 1, 100 do s = s .. 'xy' end
end
io.write(string.format("%.4f\n", os.clock() - t0))
