-- Asks gridseek both questions about one BMP map and prints the answers.
--
--   luajit example.lua [MAP.bmp [X1 Y1 X2 Y2 [X Y]]]
--
-- The path goes from (X1, Y1) to (X2, Y2), by default (1, 1) to (39, 29); the
-- ore search starts at (X, Y), by default the path's start. The map is by
-- default examples/maps/maze.bmp (from the checkout's root).
--
-- Exit status: 0 both found, 1 no path or no ore reachable, 2 bad command
-- line, 3 the map cannot be read or is not a BMP file, 4 the library does not
-- load, lacks an export or returns a malformed record.
local here = (arg and arg[0] or ""):match("^(.*[/\\])") or "./"
package.path = here .. "?.lua;" .. package.path
local gridseek = require("gridseek")

local usage = "usage: luajit example.lua [MAP.bmp [X1 Y1 X2 Y2 [X Y]]]"

local function fail(status, message)
  io.stderr:write("gridseek example: ", message, "\n")
  os.exit(status)
end

local function int32(text)
  local value = text:match("^[+-]?%d+$") and tonumber(text)
  if not value or value < -2147483648 or value > 2147483647 then
    fail(2, "not a 32-bit integer: " .. text .. "\n" .. usage)
  end
  return value
end

local count = #arg
if count ~= 0 and count ~= 1 and count ~= 5 and count ~= 7 then fail(2, usage) end
local map_name = arg[1] or "examples/maps/maze.bmp"
local start_x, start_y, goal_x, goal_y = 1, 1, 39, 29
if count >= 5 then
  start_x, start_y, goal_x, goal_y = int32(arg[2]), int32(arg[3]), int32(arg[4]), int32(arg[5])
end
local ore_x, ore_y = start_x, start_y
if count == 7 then ore_x, ore_y = int32(arg[6]), int32(arg[7]) end

local file, reason = io.open(map_name, "rb")
if not file then fail(3, "cannot read " .. map_name .. ": " .. reason) end
local map = file:read("*a")
file:close()
if not map then fail(3, "cannot read " .. map_name) end
-- The library reads any bytes (a map that does not decode reads black
-- everywhere); a file that is not even a BMP is refused here.
if map:sub(1, 2) ~= "BM" then fail(3, map_name .. ': not a BMP file (it does not start with "BM")') end

local ok, lib, path, ore = pcall(function()
  local loaded = gridseek.load()
  return loaded, loaded.find_path(map, start_x, start_y, goal_x, goal_y), loaded.find_ore(map, ore_x, ore_y)
end)
if not ok then fail(4, tostring(lib)) end

local function cell_text(cell)
  return "(" .. cell.x .. ", " .. cell.y .. ")"
end

print("library: " .. lib.library_name)
print("map: " .. map_name .. " (" .. #map .. " bytes)")
local question = "(" .. start_x .. ", " .. start_y .. ") to (" .. goal_x .. ", " .. goal_y .. ")"
if path == nil then
  print("no path from " .. question)
else
  print("path from " .. question .. ": " .. #path .. " cells")
  -- The cells eight a line, start first.
  for first = 1, #path, 8 do
    local line = {}
    for i = first, math.min(first + 7, #path) do line[#line + 1] = cell_text(path[i]) end
    print("  " .. table.concat(line, " "))
  end
end
if ore == nil then
  print("no ore reachable from (" .. ore_x .. ", " .. ore_y .. ")")
else
  print("ore next to cell " .. cell_text(ore.cell) .. ": direction " .. ore.direction .. " (" .. ore.side ..
    "), black pixel at " .. cell_text(ore.ore))
end
os.exit((path ~= nil and ore ~= nil) and 0 or 1)
