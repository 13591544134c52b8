-- What the two workload scripts of the benchmark share: their three arguments (a seed, a
-- size and the output file) and a fixed pseudo-random sequence, so that the same seed gives
-- the same workload.
--
--   local seed, size, out, random = dofile(dir .. "workload_arguments.lua")(USAGE)

return function(usage)
  local seed, size, out = tonumber(arg[1]), tonumber(arg[2]), arg[3]
  if not seed or not size or not out then
    io.stderr:write("usage: " .. usage .. "\n")
    os.exit(2)
  end
  local state = seed
  local function random(n) -- 0 .. n-1, a fixed linear congruential sequence
    state = (state * 6364136223846793005 + 1442695040888963407) & 0x7fffffffffffffff
    return (state >> 33) % n
  end
  return seed, size, out, random
end
