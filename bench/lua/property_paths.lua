-- Element properties sit behind a lookup, as in the engine: each read walks
-- the path through tables whose fields are reached by name.
local t0 = os.clock()
local zordb = { ROOM = { DOOR = { X = 5 } } }
local s = 0
for i = 1, 1000000 do s = s + zordb["ROOM"]["DOOR"]["X"] end
io.write(string.format("%.4f\n", os.clock() - t0))
