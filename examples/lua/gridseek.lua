-- The binding for LuaJIT: the library's two exports, 寻路 (path search) and
-- 寻矿 (ore search), declared through the FFI, and their result records
-- decoded and copied.
--
--   local gridseek = require("gridseek")
--   local lib = gridseek.load()                  -- or gridseek.load("path/to/libgridseek.so.0")
--   local cells = lib.find_path(map, 1, 1, 39, 29) -- {{x = 1, y = 1}, ...} or nil
--   local hit = lib.find_ore(map, 1, 1)            -- {cell = {x, y}, direction, side, ore = {x, y}} or nil
--
-- map is a Lua string holding the bytes of a BMP file.
--
--   Linux (.so):          UTF-8 names, the platform's default convention (cdecl)
--   32-bit Windows DLL:   GBK names, __stdcall
--   64-bit Windows DLL:   GBK names, the one x64 convention
local ffi = require("ffi")

local windows = ffi.os == "Windows"
-- The names as the library spells them, written as bytes so that the file's
-- own encoding does not matter.
local path_name = windows and "\209\176\194\183" or "\229\175\187\232\183\175" -- 寻路: GBK D1 B0 C2 B7, UTF-8
local ore_name = windows and "\209\176\191\243" or "\229\175\187\231\159\191" -- 寻矿: GBK D1 B0 BF F3, UTF-8
local convention = (windows and ffi.arch == "x86") and "__stdcall" or ""

-- ASCII names for the FFI, redirected to the exports by asm("...").
ffi.cdef(string.format([[
void %s gridseek_find_path(intptr_t *p, intptr_t *q, int32_t startX, int32_t startY,
                           int32_t goalX, int32_t goalY) asm("%s");
void %s gridseek_find_ore(intptr_t *p, intptr_t *q, int32_t x, int32_t y) asm("%s");
]], convention, path_name, convention, ore_name))

local M = {}

M.sides = { "lower left", "below", "lower right", "right", "upper right", "above", "upper left", "left" }
local step_x = { -1, 0, 1, 1, 1, 0, -1, -1 }
local step_y = { 1, 1, 1, 0, -1, -1, -1, 0 }

-- The library named by GRIDSEEK_LIBRARY, or else the loader's usual search
-- for libgridseek.so.0 (Linux) or gridseek.dll (Windows).
function M.default_library_name()
  local chosen = os.getenv("GRIDSEEK_LIBRARY")
  if chosen and chosen ~= "" then return chosen end
  return windows and "gridseek.dll" or "libgridseek.so.0"
end

-- A 16-bit little-endian word, signed: the low 16 bits of a coordinate.
local function word(record, at)
  local value = record:byte(at) + 256 * record:byte(at + 1)
  return value >= 32768 and value - 65536 or value
end

-- Loads the library; raises an error naming the library when it does not
-- load or lacks an export.
function M.load(name)
  name = name or M.default_library_name()
  local ok, lib = pcall(ffi.load, name)
  if not ok then error("cannot load " .. name .. ": " .. tostring(lib), 0) end
  if not pcall(function() return lib.gridseek_find_path end) then error(name .. " has no export 寻路", 0) end
  if not pcall(function() return lib.gridseek_find_ore end) then error(name .. " has no export 寻矿", 0) end

  local p = ffi.new("intptr_t[1]")
  local q = ffi.new("intptr_t[1]")

  -- One call: the map goes in through p (address) and q (byte count), the
  -- result comes back through them. The result belongs to the library and
  -- the next call replaces it, so it is copied into a Lua string at once.
  -- The cast points into map itself, which stays referenced through the call;
  -- calling through lib keeps the library loaded as long as the binding is.
  local function ask(map, export, ...)
    p[0] = ffi.cast("intptr_t", ffi.cast("const char *", map))
    q[0] = #map
    lib[export](p, q, ...)
    local address, count = p[0], tonumber(q[0])
    if address == 0 and count == 0 then return nil end
    if address == 0 or count <= 0 then
      error(string.format("malformed result: address %s, %d bytes", tostring(address), count), 0)
    end
    return ffi.string(ffi.cast("const char *", address), count)
  end

  local binding = { library_name = name }

  -- The path from start to goal, both included, as {x = ..., y = ...}
  -- cells; nil when the goal cannot be reached.
  function binding.find_path(map, start_x, start_y, goal_x, goal_y)
    local record = ask(map, "gridseek_find_path", start_x, start_y, goal_x, goal_y)
    if record == nil then return nil end
    if #record < 8 or #record % 4 ~= 0 then
      error("malformed path record: " .. #record .. " bytes", 0)
    end
    local cells = {}
    for at = 1, #record, 4 do
      cells[#cells + 1] = { x = word(record, at), y = word(record, at + 2) }
    end
    return cells
  end

  -- The flooded cell next to the nearest ore, the direction code 1 to 8 of
  -- the black pixel, its side in words and its cell; nil when the flood runs
  -- out.
  function binding.find_ore(map, x, y)
    local record = ask(map, "gridseek_find_ore", x, y)
    if record == nil then return nil end
    if #record ~= 6 then error("malformed ore record: " .. #record .. " bytes", 0) end
    local direction = word(record, 5)
    if direction < 1 or direction > 8 then error("malformed ore record: direction " .. direction, 0) end
    local cell = { x = word(record, 1), y = word(record, 3) }
    return {
      cell = cell,
      direction = direction,
      side = M.sides[direction],
      ore = { x = cell.x + step_x[direction], y = cell.y + step_y[direction] },
    }
  end

  return binding
end

return M
