-- Writes a generated WebAssembly text module of FUNCTIONS functions to OUT, for the
-- peer disassembler of the benchmark: lua5.4 wat_workload.lua SEED FUNCTIONS OUT
--
-- The module has the shape of a decompiled program image: many functions with
-- parameters and locals, assignments of arithmetic over locals, globals and constants,
-- calls, if/else and loops. wat2wasm turns it into the binary module that is timed.
-- The same seed gives the same module.

local here = arg[0]:match("(.*/)") or "./"
local seed, functions, out, random = dofile(here .. "workload_arguments.lua")(
  "lua5.4 wat_workload.lua SEED FUNCTIONS OUT")

local globalCount = 256
local buffer = {}
local function emit(text) buffer[#buffer + 1] = text end

local paramCounts = {}
for f = 0, functions - 1 do paramCounts[f] = random(4) end

emit("(module\n")
for g = 0, globalCount - 1 do
  emit(string.format("  (global $g%d (mut f32) (f32.const %d.5))\n", g, g))
end

local function constant()
  local choice = random(3)
  if choice == 0 then return string.format("(f32.const %d)", random(100)) end
  if choice == 1 then return string.format("(f32.const %d.5)", random(100)) end
  return string.format("(f32.const 0.%d)", random(100))
end

local function operand(localCount)
  local choice = random(6)
  if choice <= 2 then return string.format("(local.get %d)", random(localCount)) end
  if choice == 3 then return constant() end
  if choice == 4 then return string.format("(global.get $g%d)", random(globalCount)) end
  local callee = random(functions)
  local args = {}
  for a = 1, paramCounts[callee] do args[a] = string.format("(local.get %d)", random(localCount)) end
  return string.format("(call $f%d %s)", callee, table.concat(args, " "))
end

local operators = {"f32.add", "f32.sub", "f32.mul", "f32.div"}
local function expression(localCount)
  local text = operand(localCount)
  for _ = 1, random(3) do
    text = string.format("(%s %s %s)", operators[random(#operators) + 1], text, operand(localCount))
  end
  return text
end

local function statements(localCount, indent, budget)
  local pad = string.rep("  ", indent)
  while budget > 0 do
    local choice = random(10)
    if choice <= 4 then
      emit(string.format("%s(local.set %d %s)\n", pad, random(localCount), expression(localCount)))
      budget = budget - 1
    elseif choice == 5 then
      emit(string.format("%s(global.set $g%d %s)\n", pad, random(globalCount), expression(localCount)))
      budget = budget - 1
    elseif choice == 6 then
      local callee = random(functions)
      local args = {}
      for a = 1, paramCounts[callee] do args[a] = expression(localCount) end
      emit(string.format("%s(drop (call $f%d %s))\n", pad, callee, table.concat(args, " ")))
      budget = budget - 1
    elseif choice <= 8 and indent < 5 then
      emit(string.format("%s(if (f32.lt %s %s)\n%s  (then\n", pad, expression(localCount), operand(localCount), pad))
      local inner = 1 + random(4)
      statements(localCount, indent + 2, inner)
      emit(pad .. "  )\n" .. pad .. "  (else\n")
      statements(localCount, indent + 2, 1 + random(2))
      emit(pad .. "  ))\n")
      budget = budget - inner - 2
    elseif indent < 5 then
      local counter = random(localCount)
      emit(string.format("%s(block (loop\n%s  (br_if 1 (f32.ge (local.get %d) %s))\n", pad, pad, counter, constant()))
      local inner = 1 + random(4)
      statements(localCount, indent + 1, inner)
      emit(string.format("%s  (local.set %d (f32.add (local.get %d) (f32.const 1)))\n%s  (br 0)))\n",
                         pad, counter, counter, pad))
      budget = budget - inner - 2
    end
  end
end

for f = 0, functions - 1 do
  local params = paramCounts[f]
  local locals = 1 + random(4)
  emit(string.format("  (func $f%d", f))
  if params > 0 then emit(" (param" .. string.rep(" f32", params) .. ")") end
  emit(" (result f32)\n    (local" .. string.rep(" f32", locals) .. ")\n")
  statements(params + locals, 2, 20 + random(24))
  emit(string.format("    (local.get %d))\n", random(params + locals)))
end
emit("  (export \"main\" (func $f0)))\n")

local file = assert(io.open(out, "wb"))
file:write(table.concat(buffer))
file:close()
