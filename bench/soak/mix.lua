-- The soak's HTTP mix for wrk: each request is one signed-in student (picked at random) doing one thing
-- (picked by weight): reads, writes whose ids are kept, study actions and sign-ins.
-- Settings (environment):
--   SOAK_USERS    file of students, one a line: email, password, cookies, CSRF token, CSRF cookie, card id
--                 (tab-separated)
--   SOAK_OUT      prefix of the files written: <prefix>acks-<thread> (every acknowledged write:
--                 kind, id, owner) and <prefix>summary.json (statuses, requests sent per action, latency)

local users = {}
local threads = {}

local function load_users()
  local list = {}
  for line in io.lines(os.getenv("SOAK_USERS")) do
    local email, password, cookie, csrf, csrf_cookie, card = line:match("^([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)\t([^\t]*)$")
    if email then
      list[#list + 1] = { email = email, password = password, cookie = cookie, csrf = csrf, csrf_cookie = csrf_cookie, card = card }
    end
  end
  assert(#list > 0, "no users in " .. tostring(os.getenv("SOAK_USERS")))
  return list
end

local function form_escape(text)
  return (text:gsub("[^%w%-%._~]", function(c) return string.format("%%%02X", c:byte()) end))
end

local function api(user, method, path, body)
  return wrk.format(method, path, {
    ["Cookie"] = user.cookie,
    ["Content-Type"] = "application/json",
    ["X-CSRF-Token"] = user.csrf,
  }, body)
end

local serial = 0
local thread_id = 0

-- Name, weight, request maker.
local actions = {
  { "read courses", 14, function(u) return api(u, "GET", "/api/courses") end },
  { "read materials", 14, function(u) return api(u, "GET", "/api/materials") end },
  { "read gamification", 10, function(u) return api(u, "GET", "/api/students/gamification") end },
  { "read progress", 8, function(u) return api(u, "GET", "/api/analytics/progress") end },
  { "read profile", 6, function(u) return api(u, "GET", "/api/students/profile") end },
  { "read session", 6, function(u) return api(u, "GET", "/api/auth/session") end },
  { "read due cards", 6, function(u) return api(u, "GET", "/api/flashcards/review") end },
  { "write deck", 10, function(u)
      serial = serial + 1
      return api(u, "POST", "/api/flashcards/decks",
        string.format('{"title":"soak deck %d-%d","subject":"Soak"}', thread_id, serial))
    end },
  { "write focus session", 10, function(u)
      return api(u, "POST", "/api/focus/sessions", '{"duration":25,"musicType":"lofi","pomodoroCycles":1}')
    end },
  { "review card", 10, function(u)
      return api(u, "POST", "/api/flashcards/review", string.format('{"flashcardId":"%s","quality":4}', u.card))
    end },
  { "sign in", 2, function(u)
      return wrk.format("POST", "/api/auth/callback/credentials", {
        ["Cookie"] = u.csrf_cookie,
        ["Content-Type"] = "application/x-www-form-urlencoded",
      }, "email=" .. form_escape(u.email) .. "&password=" .. form_escape(u.password) ..
         "&csrfToken=" .. form_escape(u.csrf) .. "&json=true")
    end },
}
local total_weight = 0
for _, a in ipairs(actions) do total_weight = total_weight + a[2] end

function setup(thread)
  thread:set("id", #threads + 1)
  threads[#threads + 1] = thread
end

local acks
statuses = {}
sent = {}
samples = {}

function init(args)
  users = load_users()
  thread_id = id
  math.randomseed(id * 7919 + os.time())
  acks = assert(io.open(os.getenv("SOAK_OUT") .. "acks-" .. id, "w"))
  acks:setvbuf("line") -- wrk never closes a thread's files: every line must reach the disk at once
end

function request()
  local user = users[math.random(#users)]
  local pick = math.random(total_weight)
  for _, a in ipairs(actions) do
    pick = pick - a[2]
    if pick <= 0 then
      sent[a[1]] = (sent[a[1]] or 0) + 1
      return a[3](user)
    end
  end
end

function response(status, headers, body)
  statuses[status] = (statuses[status] or 0) + 1
  if status == 201 then
    local id = body:match('"id":"([^"]+)"')
    if body:find('"cardCount"', 1, true) then
      acks:write("deck\t", id, "\t", body:match('"studentId":"([^"]+)"'), "\n")
    elseif body:find('"pomodoroCycles"', 1, true) then
      acks:write("focus\t", id, "\t", body:match('"userId":"([^"]+)"'), "\n")
    end
  elseif status >= 400 and status ~= 429 and #samples < 5 then
    samples[#samples + 1] = status .. " " .. body:sub(1, 200)
  end
end

local function json_string(text)
  return '"' .. text:gsub('[%c"\\]', function(c) return string.format("\\u%04x", c:byte()) end) .. '"'
end

local function json_counts(t)
  local parts = {}
  for k, v in pairs(t) do parts[#parts + 1] = json_string(tostring(k)) .. ":" .. v end
  return "{" .. table.concat(parts, ",") .. "}"
end

function done(summary, latency, requests)
  local all_statuses, all_sent, all_samples = {}, {}, {}
  for _, thread in ipairs(threads) do
    for k, v in pairs(thread:get("statuses")) do all_statuses[k] = (all_statuses[k] or 0) + v end
    for k, v in pairs(thread:get("sent")) do all_sent[k] = (all_sent[k] or 0) + v end
    for _, s in ipairs(thread:get("samples")) do all_samples[#all_samples + 1] = json_string(s) end
  end
  local e = summary.errors
  local out = assert(io.open(os.getenv("SOAK_OUT") .. "summary.json", "w"))
  out:write(string.format(
    '{"requests":%d,"durationUs":%d,"statuses":%s,"sent":%s,"samples":[%s],' ..
    '"socketErrors":{"connect":%d,"read":%d,"write":%d,"timeout":%d},' ..
    '"latencyUs":{"p50":%d,"p90":%d,"p99":%d,"p999":%d,"max":%d,"mean":%d}}\n',
    summary.requests, summary.duration, json_counts(all_statuses), json_counts(all_sent),
    table.concat(all_samples, ","), e.connect, e.read, e.write, e.timeout,
    latency:percentile(50), latency:percentile(90), latency:percentile(99), latency:percentile(99.9),
    latency.max, latency.mean))
  out:close()
end
