// A bounded soak: a mixed workload for SOAK_SECONDS (default 600) against
//   (a) one server on SQLite, (b) one server on PostgreSQL, (c) three servers behind nginx on
//   PostgreSQL and Redis (rate limits on, raised so that the load is not refused),
// and what held. wrk drives the HTTP mix (bench/soak/mix.lua: reads, writes, study actions, sign-ins,
// several students with their own sessions) while Socket.IO clients chat in study rooms, spread over
// every process in (c). Checks, each printed and failing the run when broken:
//   - no 5xx, no unexpected 4xx, no socket errors (429s are counted apart);
//   - no lost writes: every deck and focus session the servers acknowledged is read back afterwards,
//     under its owner's account;
//   - every chat message reaches every member of its room;
//   - flat memory: each server's RSS, sampled every few seconds, grows little after the warm-up;
//   - every server is still running and stops cleanly.
// Throughput and latency per configuration, and (c) against (b) as ratios.
// Settings: SOAK_SECONDS, SOAK_CONNECTIONS (wrk connections, default 16), SOAK_CONFIGS (a comma list
// of sqlite, postgres, cluster; default all three), TAVREL_SERVER_BIN.
// Run by bench/soak.sh (which builds the server first).
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { TavrelServer, connect, connected } from "../../tests/realtime/helpers.mjs";
import { Cluster, startService } from "../../tests/deploy/cluster.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const seconds = positive("SOAK_SECONDS", 600);
const connections = positive("SOAK_CONNECTIONS", 16);
const configs = (process.env.SOAK_CONFIGS ?? "sqlite,postgres,cluster").split(",").map((c) => c.trim());
const password = "Secret-password-1";
const students = 8;
const roomSize = 4;
const chatEveryMs = 1000;
const sampleEveryMs = 5000;
const warmUpMs = Math.min(60, seconds / 4) * 1000;
// Memory may settle at a higher level after the warm-up (caches, pools); growth beyond both bounds
// over the rest of the run is a leak.
const growthBoundMiB = 64;
const growthBoundShare = 0.5;
// Servers run on a shared 2-core machine: limits on the real-time side stay well above what the
// chat sends, and the rate limits of (c) above what wrk can send.
const unlimited = { RATE_LIMIT_PER_MINUTE: "1000000000", RATE_LIMIT_STRICT_PER_MINUTE: "1000000000" };

function positive(name, fallback) {
  const value = Number(process.env[name] ?? fallback);
  if (!Number.isInteger(value) || value < 1) throw new Error(`${name} must be a whole number above 0`);
  return value;
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const problems = [];
function expect(ok, what) {
  console.log(`  ${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) problems.push(what);
}
const mib = (kib) => (kib / 1024).toFixed(1);
const ms = (us) => (us / 1000).toFixed(1);

async function call(base, method, route, user, body) {
  const res = await fetch(`${base}${route}`, {
    method,
    headers: { cookie: user.cookie, "content-type": "application/json", "x-csrf-token": user.csrfToken ?? "" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  if (res.status >= 300) throw new Error(`${method} ${route} answered ${res.status}: ${text.slice(0, 200)}`);
  return JSON.parse(text);
}

// A teacher with two courses of materials, students enrolled in them, each with a deck and a card to
// review; two study rooms. Accounts are made on `admin` (a server process); sign-ins go to `base`.
async function seed(admin, base, label) {
  const signIn = (email) => TavrelServer.prototype.signIn.call({ url: base }, email, password);
  await admin.createUser(`teacher@${label}.soak`, "Tia", "TEACHER", password);
  const teacher = await signIn(`teacher@${label}.soak`);
  const courses = [];
  for (const title of ["Algebra", "Biology"]) {
    const course = await call(base, "POST", "/api/courses", teacher, { title, description: "Soak course" });
    courses.push(course.id ?? course.course?.id);
    for (let m = 0; m < 6; m++) {
      await call(base, "POST", "/api/materials", teacher, {
        title: `${title} ${m + 1}`,
        type: "text",
        content: `Notes on ${title} `.repeat(40),
        courseId: courses.at(-1),
      });
    }
  }
  const users = [];
  for (let i = 0; i < students; i++) {
    const email = `student${i}@${label}.soak`;
    // The teacher is made responsible for the student, so adding them to the courses enrolls them.
    await admin.createUser(email, `Student ${i}`, "STUDENT", password, `teacher@${label}.soak`);
    for (const courseId of courses) await call(base, "POST", "/api/course-members", teacher, { courseId, email });
    const user = { email, ...(await signIn(email)) };
    const deck = await call(base, "POST", "/api/flashcards/decks", user, { title: "Starter", subject: "Soak" });
    const card = await call(base, "POST", `/api/flashcards/decks/${deck.id}/cards`, user, { front: "2+2", back: "4" });
    user.card = card.id;
    users.push(user);
  }
  const rooms = [];
  for (let r = 0; r < students / roomSize; r++) {
    const owner = users[r * roomSize];
    rooms.push((await call(base, "POST", "/api/study-rooms", owner, { name: `Soak room ${r}`, maxParticipants: 10 })).room.id);
  }
  return { users, rooms };
}

// Resolves true once `done()` holds, false once `progress()` has not changed for `stallMs`.
async function untilOrStalled(done, progress, stallMs = 15000) {
  let last = progress();
  let lastChange = Date.now();
  while (!done()) {
    await sleep(100);
    const now = progress();
    if (now !== last) [last, lastChange] = [now, Date.now()];
    else if (Date.now() - lastChange > stallMs) return false;
  }
  return true;
}

// Every student in a room (roomSize to a room), each on the URL `urlFor(i)` picks; once all are in,
// each sends a line every second until stopped. Counts what every member received.
async function startChat(users, rooms, urlFor) {
  const members = [];
  const sentTo = new Map(rooms.map((r) => [r, 0]));
  for (const [i, user] of users.entries()) {
    const socket = await connected(connect(urlFor(i), user, { transports: ["websocket"] }));
    const member = { socket, user, roomId: rooms[Math.floor(i / roomSize)], got: new Set(), duplicates: 0, drops: 0 };
    socket.on("message-received", (e) => {
      if (e.roomId !== member.roomId) return;
      const key = e.message?.content;
      if (member.got.has(key)) member.duplicates++;
      member.got.add(key);
    });
    socket.on("disconnect", () => member.drops++);
    const joined = await socket.timeout(10000).emitWithAck("join-study-room", { roomId: member.roomId });
    if (!joined?.ok) throw new Error(`join-study-room failed: ${JSON.stringify(joined)}`);
    members.push(member);
  }
  const roomOf = (m) => members.filter((o) => o.roomId === m.roomId);
  const received = () => members.reduce((n, m) => n + m.got.size, 0);
  // The links between processes are up once a first line from each member has reached its whole room.
  for (const m of members) m.socket.emit("send-room-message", { roomId: m.roomId, message: `hello ${m.user.id}` });
  const linked = await untilOrStalled(
    () => members.every((m) => roomOf(m).every((o) => m.got.has(`hello ${o.user.id}`))),
    received,
  );
  if (!linked) throw new Error("the first chat lines did not reach every member");
  for (const m of members) m.got.clear();

  const timers = members.map((m, i) => {
    let n = 0;
    return setInterval(() => {
      m.socket.emit("send-room-message", { roomId: m.roomId, message: `line ${i}-${n++}` });
      sentTo.set(m.roomId, sentTo.get(m.roomId) + 1);
    }, chatEveryMs);
  });
  return async function stop() {
    for (const t of timers) clearInterval(t);
    // Each line goes to every member of its room, the sender too.
    const expected = members.reduce((n, m) => n + sentTo.get(m.roomId), 0);
    await untilOrStalled(() => received() >= expected, received);
    const result = {
      sent: [...sentTo.values()].reduce((a, b) => a + b, 0),
      expected,
      delivered: received(),
      duplicates: members.reduce((n, m) => n + m.duplicates, 0),
      drops: members.reduce((n, m) => n + m.drops, 0),
    };
    for (const m of members) m.socket.close();
    return result;
  };
}

function rssKiB(pid) {
  try {
    const line = readFileSync(`/proc/${pid}/status`, "utf8").match(/^VmRSS:\s+(\d+) kB/m);
    return line ? Number(line[1]) : null;
  } catch {
    return null;
  }
}

// RSS of each server every few seconds until stopped; answers the samples per server.
function sampleMemory(servers) {
  const started = Date.now();
  const samples = servers.map(() => []);
  const take = () => servers.forEach((s, i) => samples[i].push({ at: Date.now() - started, kib: rssKiB(s.child.pid) }));
  take();
  const timer = setInterval(take, sampleEveryMs);
  return () => {
    clearInterval(timer);
    take();
    return samples;
  };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

function memoryFigures(samples) {
  const kib = samples.map((s) => s.kib);
  const warm = Math.max(0, samples.findIndex((s) => s.at >= warmUpMs));
  const afterWarmUp = median(kib.slice(warm, warm + 3));
  const end = median(kib.slice(-3));
  return { start: kib[0], afterWarmUp, end, growth: end - afterWarmUp, peak: Math.max(...kib) };
}

function runWrk(base, work) {
  const args = ["-t2", `-c${connections}`, `-d${seconds}s`, "--timeout", "30s", "-s", path.join(here, "mix.lua"), base];
  const child = spawn("wrk", args, {
    env: { ...process.env, SOAK_USERS: path.join(work, "users.tsv"), SOAK_OUT: `${work}/` },
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  return new Promise((resolve) => child.on("exit", (code) => resolve({ code, output })));
}

// Every acknowledged write, read back under its owner's account. Answers counts per kind.
async function readBack(base, users, work) {
  const acks = readdirSync(work)
    .filter((f) => f.startsWith("acks-"))
    .flatMap((f) => readFileSync(path.join(work, f), "utf8").split("\n").filter(Boolean))
    .map((line) => line.split("\t"));
  const byId = new Map(users.map((u) => [u.id, u]));
  const lists = { deck: "/api/flashcards/decks", focus: "/api/focus/sessions" };
  const stored = new Map();
  for (const user of users) {
    for (const [kind, route] of Object.entries(lists)) {
      stored.set(`${kind} ${user.id}`, new Set((await call(base, "GET", route, user)).map((row) => row.id)));
    }
  }
  const counts = { deck: { acknowledged: 0, lost: 0 }, focus: { acknowledged: 0, lost: 0 } };
  for (const [kind, id, owner] of acks) {
    counts[kind].acknowledged++;
    if (!byId.has(owner) || !stored.get(`${kind} ${owner}`).has(id)) counts[kind].lost++;
  }
  return counts;
}

async function soak(label, title, start) {
  console.log(`\n== ${title}: ${seconds} s, ${connections} HTTP connections, ${students} students, chat in ${students / roomSize} rooms`);
  const work = mkdtempSync(path.join(tmpdir(), "tavrel-soak-"));
  const target = await start();
  const result = { label, title };
  try {
    const { users, rooms } = await seed(target.admin, target.base, label);
    writeFileSync(
      path.join(work, "users.tsv"),
      users.map((u) => [u.email, password, u.cookie, u.csrfToken, u.csrfCookie, u.card].join("\t")).join("\n") + "\n",
    );
    const stopChat = await startChat(users, rooms, target.socketUrl);
    const stopSampling = sampleMemory(target.servers);
    const load = [loadavg()[0]];
    const wrk = await runWrk(target.base, work);
    load.push(loadavg()[0]);
    const samples = stopSampling();
    const chat = await stopChat();
    if (wrk.code !== 0) throw new Error(`wrk failed (${wrk.code}):\n${wrk.output}`);
    const figures = JSON.parse(readFileSync(path.join(work, "summary.json"), "utf8"));
    const writes = await readBack(target.base, users, work);
    Object.assign(result, figures, { chat, writes, load });

    const statuses = Object.entries(figures.statuses).sort();
    const count = (test) => statuses.filter(([s]) => test(Number(s))).reduce((n, [, c]) => n + c, 0);
    const seconds_ = figures.durationUs / 1e6;
    result.rps = figures.requests / seconds_;
    console.log(`  ${figures.requests} requests in ${seconds_.toFixed(0)} s: ${result.rps.toFixed(0)}/s`);
    console.log(`  statuses: ${statuses.map(([s, c]) => `${s}: ${c}`).join(", ")}`);
    console.log(`  sent: ${Object.entries(figures.sent).map(([a, c]) => `${a} ${c}`).join(", ")}`);
    const l = figures.latencyUs;
    console.log(`  latency ms: p50 ${ms(l.p50)}, p90 ${ms(l.p90)}, p99 ${ms(l.p99)}, p99.9 ${ms(l.p999)}, max ${ms(l.max)}`);
    for (const s of figures.samples) console.log(`  e.g. ${s}`);
    const e = figures.socketErrors;
    const socketErrors = e.connect + e.read + e.write + e.timeout;
    console.log(`  429 (rate limited, not a fault): ${count((s) => s === 429)}`);
    expect(count((s) => s >= 500) === 0, `no 5xx (${count((s) => s >= 500)})`);
    expect(count((s) => s >= 400 && s < 500 && s !== 429) === 0, `no unexpected 4xx (${count((s) => s >= 400 && s < 500 && s !== 429)})`);
    expect(socketErrors === 0, `no socket errors (connect ${e.connect}, read ${e.read}, write ${e.write}, timeout ${e.timeout})`);
    for (const [kind, c] of Object.entries(writes)) {
      expect(c.acknowledged > 0 && c.lost === 0, `every acknowledged ${kind} write is stored (${c.acknowledged} acknowledged, ${c.lost} lost)`);
    }
    console.log(`  chat: ${chat.sent} lines sent, ${chat.delivered} of ${chat.expected} deliveries, ${chat.duplicates} duplicates, ${chat.drops} disconnects`);
    expect(chat.sent > 0 && chat.delivered === chat.expected && chat.duplicates === 0 && chat.drops === 0, "every chat line reaches every member of its room, once");
    result.memory = samples.map(memoryFigures);
    for (const [i, m] of result.memory.entries()) {
      const bound = Math.max(growthBoundMiB * 1024, growthBoundShare * m.afterWarmUp);
      console.log(
        `  server ${i + 1} RSS MiB: start ${mib(m.start)}, after warm-up ${mib(m.afterWarmUp)}, end ${mib(m.end)}, peak ${mib(m.peak)}; ` +
          `growth after warm-up ${mib(m.growth)} (bound ${mib(bound)})`,
      );
      expect(samples[i].every((s) => s.kib !== null), `server ${i + 1} ran throughout`);
      expect(m.growth <= bound, `server ${i + 1} memory is flat after the warm-up`);
    }
    console.log(`  machine load (1 min average) at start ${load[0].toFixed(2)}, at end ${load[1].toFixed(2)}`);
    // What the servers logged at warning level or above (they run with LOG_LEVEL=warn).
    const logged = target.servers.flatMap((server) =>
      server.output.split("\n").filter((line) => line && !line.startsWith("tavrel-server listening")),
    );
    console.log(`  server log lines (warnings and errors): ${logged.length}`);
    for (const line of logged.slice(0, 8)) console.log(`    ${line.slice(0, 400)}`);
  } catch (e) {
    expect(false, `${title} ran: ${e.message}`);
  } finally {
    try {
      await target.stop();
    } catch (e) {
      expect(false, `${title}: servers stop cleanly (${e.message.slice(0, 2000)})`);
    }
    rmSync(work, { recursive: true, force: true });
  }
  return result;
}

const setUps = {
  sqlite: [
    "(a) one server on SQLite",
    async () => {
      const server = await new TavrelServer().start();
      return {
        admin: server,
        base: server.url,
        servers: [server],
        socketUrl: () => server.url,
        stop: async () => {
          await server.stop();
          server.cleanup();
        },
      };
    },
  ],
  postgres: [
    "(b) one server on PostgreSQL",
    async () => {
      const postgres = startService("postgres", `soak-${process.pid}`);
      const server = await new TavrelServer({ env: { DATABASE_URL: postgres.url } }).start();
      return {
        admin: server,
        base: server.url,
        servers: [server],
        socketUrl: () => server.url,
        stop: async () => {
          try {
            await server.stop();
          } finally {
            server.cleanup();
            postgres.stop();
          }
        },
      };
    },
  ],
  cluster: [
    "(c) three servers behind nginx on PostgreSQL and Redis",
    async () => {
      const cluster = await new Cluster({ serverEnv: unlimited }).start();
      return {
        admin: cluster.servers[0],
        base: cluster.url,
        servers: cluster.servers,
        // The first member of each room comes through nginx; the others straight to each process in turn.
        socketUrl: (i) => (i % roomSize === 0 ? cluster.url : cluster.servers[i % cluster.servers.length].url),
        stop: () => cluster.stop(),
      };
    },
  ],
};

async function main() {
  const unknown = configs.filter((c) => !setUps[c]);
  if (unknown.length) throw new Error(`unknown SOAK_CONFIGS entries: ${unknown.join(", ")}`);
  console.log(`soak: ${seconds} s a configuration; machine load (1 min average) ${loadavg()[0].toFixed(2)}`);
  const results = {};
  for (const name of configs) results[name] = await soak(name, ...setUps[name]);

  console.log("\n== Figures");
  console.log("  configuration                                         req/s    p50 ms   p99 ms   max RSS growth MiB");
  for (const r of Object.values(results)) {
    if (!r.rps) continue;
    const growth = Math.max(...r.memory.map((m) => m.growth));
    console.log(
      `  ${r.title.padEnd(52)} ${r.rps.toFixed(0).padStart(6)} ${ms(r.latencyUs.p50).padStart(9)} ${ms(r.latencyUs.p99).padStart(8)} ${mib(growth).padStart(10)}`,
    );
  }
  const [b, c] = [results.postgres, results.cluster];
  if (b?.rps && c?.rps) {
    console.log(
      `  (c) against (b): throughput ${(c.rps / b.rps).toFixed(2)}x, p50 latency ${(c.latencyUs.p50 / b.latencyUs.p50).toFixed(2)}x, ` +
        `p99 latency ${(c.latencyUs.p99 / b.latencyUs.p99).toFixed(2)}x`,
    );
  }
  console.log(problems.length ? `\n${problems.length} expectation(s) failed` : "\nAll expectations held.");
  process.exit(problems.length ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
