local s
for j = 1, 5000 do
  s = ''
  for i = 1, 100 do s = s .. 'xy' end
end
