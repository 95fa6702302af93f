local a, s = {}, 0
for i = 1, 1000 do a[i] = i end
for k = 1, 500 do
  for i = 1, 1000 do s = s + a[i] end
end
