-- Writes a generated Lua program of about LINES lines to OUT, for the peer compiler of the
-- benchmark: lua5.4 lua_workload.lua SEED LINES OUT
--
-- The program has the shape of the generated programs that treva compiles: many global
-- functions with parameters and locals, assignments of arithmetic over locals, globals,
-- fields and literals, calls, if/else, while and repeat blocks, string and number
-- literals. The same seed gives the same program.

local here = arg[0]:match("(.*/)") or "./"
local seed, lines, out, random = dofile(here .. "workload_arguments.lua")(
  "lua5.4 lua_workload.lua SEED LINES OUT")

local words = {"lvl", "cnt", "gain", "door", "lamp", "tmr", "own", "size",
               "col", "lim", "rat", "spot", "tot", "note", "room", "sens"}
local function name(prefix, n) return words[n % #words + 1] .. prefix .. n end

local globalCount = math.max(64, lines // 40)
local functionCount = math.max(8, lines // 36)
local fieldCount = 48

local buffer, written = {}, 0
local function line(indent, text)
  buffer[#buffer + 1] = string.rep("  ", indent) .. text .. "\n"
  written = written + 1
end

for g = 0, globalCount - 1 do
  local kind = g % 3
  if kind == 0 then line(0, name("g", g) .. " = " .. random(100))
  elseif kind == 1 then line(0, name("g", g) .. " = \"" .. words[g % #words + 1] .. " " .. g .. "\"")
  else line(0, name("g", g) .. " = {}") end
end

local function number()
  local choice = random(4)
  if choice == 0 then return tostring(random(100)) end
  if choice == 1 then return tostring(random(100)) .. ".5" end
  if choice == 2 then return "0." .. tostring(random(100)) end
  return tostring(random(1000))
end

local function operand(locals)
  local choice = random(8)
  if choice <= 2 then return locals[random(#locals) + 1] end
  if choice <= 4 then return number() end
  if choice == 5 then return name("g", random(globalCount // 3) * 3) end
  if choice == 6 then return name("g", random(globalCount // 3) * 3 + 2) .. "." .. name("f", random(fieldCount)) end
  return name("fn", random(functionCount)) .. "(" .. locals[random(#locals) + 1] .. ", " .. number() .. ")"
end

local operators = {" + ", " - ", " * ", " / "}
local function expression(locals)
  local text = operand(locals)
  for _ = 1, random(2) do text = text .. operators[random(#operators) + 1] .. operand(locals) end
  return text
end

local function statements(locals, indent, budget)
  while budget > 0 do
    local choice = random(10)
    if choice <= 4 then
      line(indent, locals[random(#locals) + 1] .. " = " .. expression(locals))
      budget = budget - 1
    elseif choice == 5 then
      line(indent, name("g", random(globalCount // 3) * 3 + 2) .. "." .. name("f", random(fieldCount)) .. " = " .. expression(locals))
      budget = budget - 1
    elseif choice == 6 then
      line(indent, name("fn", random(functionCount)) .. "(" .. expression(locals) .. ", \"" .. words[random(#words) + 1] .. "\")")
      budget = budget - 1
    elseif choice == 7 and indent < 4 then
      line(indent, "if " .. expression(locals) .. " < " .. operand(locals) .. " then")
      local inner = 1 + random(4)
      statements(locals, indent + 1, inner)
      line(indent, "else")
      statements(locals, indent + 1, 1 + random(2))
      line(indent, "end")
      budget = budget - inner - 3
    elseif choice == 8 and indent < 4 then
      line(indent, "while " .. locals[random(#locals) + 1] .. " > " .. number() .. " do")
      local inner = 1 + random(4)
      statements(locals, indent + 1, inner)
      line(indent, "end")
      budget = budget - inner - 2
    elseif indent < 4 then
      line(indent, "repeat")
      local inner = 1 + random(4)
      statements(locals, indent + 1, inner)
      line(indent, "until " .. locals[random(#locals) + 1] .. " >= " .. number())
      budget = budget - inner - 2
    end
  end
end

local f = 0
while written < lines do
  local params, locals = {}, {}
  for p = 1, random(4) do params[p] = name("p", f * 10 + p); locals[#locals + 1] = params[p] end
  line(0, "function " .. name("fn", f % functionCount) .. "(" .. table.concat(params, ", ") .. ")")
  local own = {}
  for l = 1, 1 + random(4) do own[l] = name("v", f * 10 + l); locals[#locals + 1] = own[l] end
  line(1, "local " .. table.concat(own, ", ") .. " = " .. number())
  statements(locals, 1, 20 + random(24))
  line(1, "return " .. locals[random(#locals) + 1])
  line(0, "end")
  line(0, "")
  f = f + 1
end

local file = assert(io.open(out, "wb"))
file:write(table.concat(buffer))
file:close()
