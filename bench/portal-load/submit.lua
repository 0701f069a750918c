-- SPDX-License-Identifier: GPL-3.0-or-later
-- wrk: every request is a game's score submission, taken in turn from the bodies that
-- load.py wrote into bodies.lua (one per account and score, so no two are the same retry).
local bodies = dofile(os.getenv("TANKRUSCH_LOAD_BODIES"))
local next_body = 0

wrk.method = "POST"
wrk.headers["Content-Type"] = "application/x-www-form-urlencoded"
wrk.headers["User-Agent"] = "ZureVazu"

function setup(thread)
  thread:set("first", math.random(#bodies))
end

function init(args)
  next_body = first
end

function request()
  next_body = next_body % #bodies + 1
  return wrk.format(nil, nil, nil, bodies[next_body])
end
