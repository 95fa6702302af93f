-- Element properties sit behind a lookup, as in the engine: each read walks
-- the path through tables whose fields are reached by name.
local zordb = { ROOM = { DOOR = { X = 5 } } }
local s = 0
for i = 1, 300000 do s = s + zordb["ROOM"]["DOOR"]["X"] end
