local n = 0
for i = 1, 300000 do n = n + string.len(tostring(i)) end
