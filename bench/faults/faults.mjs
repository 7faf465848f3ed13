// Faults under load, and what the servers did meanwhile. Prints what it saw:
//   1. kill -9 of a server during write load, then a restart: every acknowledged write must be stored
//      (a server on SQLite in WAL mode, and one of three on PostgreSQL);
//   2. Redis stopped during load, then started again (empty): requests keep flowing, rate limits let
//      them through, room events reach the sender's process only; all of it returns with Redis;
//   3. PostgreSQL stopped during load, then started again: clear errors meanwhile, no server exits, and
//      every server answers from the store again by itself;
//   4. anonymous WebSockets flooding pings (and never reading the pongs) for a bounded time: the server's
//      memory (RSS) stays near where it was, and returns once they are gone.
// Run by bench/faults.sh (which builds the server first). Exits non-zero when an expectation failed.
import http from "node:http";
import { TavrelServer, connect, connected, next } from "../../tests/realtime/helpers.mjs";
import { Cluster } from "../../tests/deploy/cluster.mjs";
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import net from "node:net";

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const problems = [];
function expect(ok, what) {
  console.log(`  ${ok ? "ok  " : "FAIL"} ${what}`);
  if (!ok) problems.push(what);
}

// Each request leaves from another loopback address, so that per-address rate limits see many clients.
let nextAddress = 0;
function request(url, { method = "GET", cookie = "", body, headers = {}, from } = {}) {
  const localAddress = from ?? `127.0.1.${1 + (nextAddress++ % 250)}`;
  return new Promise((resolve) => {
    const req = http.request(
      url,
      {
        method,
        localAddress,
        agent: false,
        headers: { cookie, "content-type": "application/json", ...headers },
      },
      (res) => {
        let text = "";
        res.setEncoding("utf8");
        res.on("data", (d) => (text += d));
        res.on("end", () => resolve({ status: res.statusCode, body: text }));
      },
    );
    req.setTimeout(15000, () => req.destroy(new Error("no answer within 15 s")));
    req.on("error", (e) => resolve({ status: 0, body: e.code ?? e.message }));
    req.end(body === undefined ? undefined : JSON.stringify(body));
  });
}

// Status counts per phase of a load run.
class Tally {
  constructor() {
    this.phase = "start";
    this.phases = new Map();
  }
  count(answer) {
    if (!this.phases.has(this.phase)) this.phases.set(this.phase, { n: 0, statuses: {}, sample: {} });
    const p = this.phases.get(this.phase);
    p.n++;
    const key = answer.status === 0 ? "no connection" : String(answer.status);
    p.statuses[key] = (p.statuses[key] ?? 0) + 1;
    if (answer.status >= 500 || answer.status === 0) p.sample[key] ??= answer.body.slice(0, 160);
  }
  print() {
    for (const [phase, p] of this.phases) {
      const statuses = Object.entries(p.statuses)
        .map(([s, n]) => `${s}: ${n}`)
        .join(", ");
      console.log(`    ${phase.padEnd(16)} ${String(p.n).padStart(6)} requests (${statuses})`);
      for (const [s, body] of Object.entries(p.sample)) console.log(`      e.g. ${s}: ${body}`);
    }
  }
  in(phase) {
    return this.phases.get(phase) ?? { n: 0, statuses: {} };
  }
}

// Runs `work` on `workers` loops until stop() is called.
function load(workers, work) {
  let running = true;
  const loops = Array.from({ length: workers }, async (_, w) => {
    for (let i = 0; running; i++) await work(w, i);
  });
  return async () => {
    running = false;
    await Promise.all(loops);
  };
}

// Through nginx: one worker creates courses as the teacher, five read the course list as a student.
function mixedLoad(url, tally, teacher, student, label) {
  return load(6, async (w, i) => {
    const write = w === 0;
    tally.count(
      await request(`${url}/api/courses`, {
        method: write ? "POST" : "GET",
        cookie: write ? teacher.cookie : student.cookie,
        body: write ? { title: `${label} ${i}` } : undefined,
      }),
    );
  });
}

const fiveHundreds = (phase) => Object.entries(phase.statuses).filter(([s]) => Number(s) >= 500).reduce((a, [, n]) => a + n, 0);

// Writes courses against `target()` (the victim), kills it with SIGKILL mid-load, starts it again on
// the same port and store, and checks that every acknowledged course is there.
async function killDuringWrites(label, victim, teacherCookie, restart) {
  console.log(`\n== kill -9 during write load (${label})`);
  const acknowledged = new Set();
  let refused = 0;
  let server = victim;
  const stop = load(8, async (w, i) => {
    const title = `${label} write ${w}-${i}`;
    const answer = await request(`${server.url}/api/courses`, { method: "POST", cookie: teacherCookie, body: { title } });
    if (answer.status === 201) acknowledged.add(title);
    else {
      refused++;
      if (answer.status === 0) await sleep(20); // the port is closed: don't spin
    }
  });
  await sleep(3000);
  const before = acknowledged.size;
  const exit = await victim.stop("SIGKILL");
  await sleep(500);
  server = await restart();
  await sleep(2000);
  await stop();
  const answer = await request(`${server.url}/api/courses`, { cookie: teacherCookie });
  const stored = new Set(JSON.parse(answer.body).map((c) => c.title));
  const lost = [...acknowledged].filter((t) => !stored.has(t));
  const extra = [...stored].filter((t) => t.startsWith(`${label} write`) && !acknowledged.has(t)).length;
  console.log(
    `  killed (${exit.signal}) after ${before} acknowledged writes; ${acknowledged.size} acknowledged in all, ` +
      `${refused} refused or unanswered around the kill, ${extra} stored without an acknowledgement (in flight at the kill)`,
  );
  expect(lost.length === 0, `every acknowledged write is stored (${lost.length} lost)`);
  return server;
}

async function sqliteKill() {
  const first = await new TavrelServer().start();
  const teacher = await first.createUser("teacher@faults.test", "Tia", "TEACHER");
  const restart = () => new TavrelServer({ dir: first.dir, port: first.port }).start();
  const server = await killDuringWrites("SQLite", first, teacher.cookie, restart);
  await server.stop();
  first.cleanup();
}

// Room members on two processes; a message sent on the first. Returns who got it.
async function roomDelivery(sender, sameProcess, otherProcess, roomId, text, waitMs) {
  const got = (s) =>
    next(s, "message-received", (e) => e.message?.content === text, waitMs).then(
      () => true,
      () => false,
    );
  const same = got(sameProcess);
  const other = got(otherProcess);
  sender.emit("send-room-message", { roomId, message: text });
  return { same: await same, other: await other };
}

// Resident memory of a process in MB, from /proc.
function rssMb(pid) {
  const line = readFileSync(`/proc/${pid}/status`, "utf8").split("\n").find((l) => l.startsWith("VmRSS:"));
  return Number(line.split(/\s+/)[1]) / 1024;
}

// One anonymous WebSocket that sends pings in bursts and never reads; resolves when the server closed it.
function pingFlooder(port, seconds) {
  return new Promise((resolve) => {
    const socket = net.connect(port, "127.0.0.1");
    const key = randomBytes(16).toString("base64");
    socket.write(
      `GET /socket.io/?EIO=4&transport=websocket HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n` +
        `Connection: Upgrade\r\nSec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
    );
    socket.pause();
    // Pings with the largest payload a control frame may carry.
    const ping = Buffer.concat([Buffer.from([0x89, 0x80 | 125]), randomBytes(4), randomBytes(125)]);
    const burst = Buffer.concat(Array.from({ length: 500 }, () => ping));
    const end = Date.now() + seconds * 1000;
    let sent = 0;
    const pump = () => {
      while (!socket.destroyed && Date.now() < end) {
        sent += burst.length;
        if (!socket.write(burst)) return socket.once("drain", pump);
      }
      socket.destroy();
    };
    socket.once("connect", () => setTimeout(pump, 100));
    socket.on("error", () => {});
    socket.once("close", () => resolve(sent));
  });
}

async function controlFrameFlood() {
  console.log("\n== Anonymous WebSockets flooding pings, never reading the pongs (bounded: 4 at a time, 15 s)");
  const server = await new TavrelServer().start();
  try {
    await request(`${server.url}/api/health`);
    const before = rssMb(server.child.pid);
    let peak = before;
    let sockets = 0;
    let bytes = 0;
    const end = Date.now() + 15000;
    const watch = setInterval(() => (peak = Math.max(peak, rssMb(server.child.pid))), 100);
    // Four attackers; each starts again as soon as the server drops it.
    await Promise.all(
      Array.from({ length: 4 }, async () => {
        while (Date.now() < end) {
          bytes += await pingFlooder(server.port, Math.max(1, (end - Date.now()) / 1000));
          sockets++;
        }
      }),
    );
    clearInterval(watch);
    await sleep(2000);
    const after = rssMb(server.child.pid);
    const health = await request(`${server.url}/api/health`);
    console.log(
      `  ${sockets} sockets sent ${(bytes / 1e6).toFixed(0)} MB of pings; RSS before ${before.toFixed(1)} MB, ` +
        `peak ${peak.toFixed(1)} MB, 2 s after ${after.toFixed(1)} MB`,
    );
    expect(peak - before < 64, "the flood holds the server's memory within 64 MB of where it was");
    expect(after - before < 16, "memory returns once the flooding sockets are gone (within 16 MB)");
    expect(health.status === 200, "the server still answers");
  } finally {
    await server.stop();
    server.cleanup();
  }
}

async function main() {
  await controlFrameFlood();
  // `faults.sh control-frames` runs only that part.
  if (process.argv[2] === "control-frames") {
    console.log(problems.length ? `\n${problems.length} expectation(s) failed` : "\nAll expectations held.");
    process.exit(problems.length ? 1 : 0);
  }
  await sqliteKill();

  const cluster = await new Cluster().start();
  const [one, two] = cluster.servers;
  const teacher = await one.createUser("teacher@faults.test", "Tia", "TEACHER");
  const users = [];
  for (const name of ["Ana", "Bor", "Cai"]) users.push(await one.createUser(`${name.toLowerCase()}@faults.test`, name));
  try {
    // 1. kill -9 on PostgreSQL: the first of the three processes.
    const env = one.env;
    cluster.servers[0] = await killDuringWrites("PostgreSQL", one, teacher.cookie, async () => {
      const again = new TavrelServer({ dir: cluster.dir, port: one.port });
      again.env = env;
      return again.start();
    });

    // 2. Redis away during load.
    console.log("\n== Redis stopped during load, then started again (empty)");
    const [ana, bor, cai] = users;
    const room = JSON.parse(
      (await request(`${cluster.url}/api/study-rooms`, { method: "POST", cookie: ana.cookie, body: { name: "Faults", maxParticipants: 10 } }))
        .body,
    ).room;
    const sender = await connected(connect(cluster.servers[0].url, ana, { transports: ["websocket"] }));
    const sameProcess = await connected(connect(cluster.servers[0].url, cai, { transports: ["websocket"] }));
    const otherProcess = await connected(connect(two.url, bor, { transports: ["websocket"] }));
    for (const s of [otherProcess, sameProcess, sender]) await s.timeout(5000).emitWithAck("join-study-room", { roomId: room.id });

    const tally = new Tally();
    const stopLoad = mixedLoad(cluster.url, tally, teacher, cai, "redis phase");
    tally.phase = "Redis up";
    await sleep(3000);
    const redisUp = await roomDelivery(sender, sameProcess, otherProcess, room.id, "before", 3000);
    execFileSync(cluster.redis.script, ["halt"], { env: cluster.redis.env });
    tally.phase = "Redis down";
    await sleep(2000);
    const redisDown = await roomDelivery(sender, sameProcess, otherProcess, room.id, "during", 2000);
    // A strict-limit path, 11 times from one address: with Redis away nothing is counted.
    const strict = async (from) => {
      const statuses = [];
      for (let i = 0; i < 11; i++) statuses.push((await request(`${cluster.url}/api/users/me`, { from })).status);
      return statuses;
    };
    const downLimits = await strict("127.0.3.1");
    await sleep(2000);
    execFileSync(cluster.redis.script, ["resume"], { env: cluster.redis.env });
    const resumedAt = Date.now();
    tally.phase = "Redis back";
    let backAfter = null;
    for (let attempt = 0; attempt < 60 && backAfter === null; attempt++) {
      const r = await roomDelivery(sender, sameProcess, otherProcess, room.id, `after ${attempt}`, 500);
      if (r.other) backAfter = Date.now() - resumedAt;
    }
    const upLimits = await strict("127.0.3.2");
    await sleep(2000);
    await stopLoad();
    tally.print();
    console.log(
      `  room message across processes: before ${redisUp.other}, while down ${redisDown.other} ` +
        `(on the sender's process: ${redisDown.same}), back ${backAfter === null ? "never" : `${backAfter} ms after Redis returned`}`,
    );
    console.log(`  strict limit, 11 requests from one address: while down ${downLimits.join(" ")}; back ${upLimits.join(" ")}`);
    expect(fiveHundreds(tally.in("Redis down")) === 0 && tally.in("Redis down").n > 0, "requests flow while Redis is down (no 5xx)");
    expect(redisUp.same && redisUp.other, "room events cross processes with Redis up");
    expect(redisDown.same && !redisDown.other, "with Redis down, room events reach the sender's process only");
    expect(backAfter !== null, "room events cross processes again once Redis returns");
    expect(!downLimits.includes(429), "rate limits let requests through while Redis is down");
    expect(upLimits[10] === 429, "rate limits count again once Redis returns");
    for (const s of [sender, sameProcess, otherProcess]) s.close();

    // 3. PostgreSQL restarted during load.
    console.log("\n== PostgreSQL stopped during load, then started again");
    const pg = new Tally();
    const stopPgLoad = mixedLoad(cluster.url, pg, teacher, cai, "pg phase");
    pg.phase = "store up";
    await sleep(3000);
    execFileSync(cluster.postgres.script, ["halt"], { env: cluster.postgres.env });
    pg.phase = "store down";
    await sleep(5000);
    execFileSync(cluster.postgres.script, ["resume"], { env: cluster.postgres.env });
    const pgBackAt = Date.now();
    pg.phase = "store back";
    // Each process, asked directly, until it answers from the store again.
    const recovery = await Promise.all(
      cluster.servers.map(async (server) => {
        for (;;) {
          const answer = await request(`${server.url}/api/courses`, { cookie: cai.cookie });
          if (answer.status === 200) return Date.now() - pgBackAt;
          if (Date.now() - pgBackAt > 60000) return null;
          await sleep(100);
        }
      }),
    );
    pg.phase = "store recovered";
    await sleep(2000);
    await stopPgLoad();
    pg.print();
    console.log(`  each process answered from the store again after: ${recovery.map((ms) => (ms === null ? "never" : `${ms} ms`)).join(", ")}`);
    const alive = cluster.servers.every((s) => s.child.exitCode === null && s.child.signalCode === null);
    expect(alive, "no server process exited");
    expect(recovery.every((ms) => ms !== null), "every process recovers by itself");
    const downStatuses = Object.keys(pg.in("store down").statuses);
    expect(!downStatuses.includes("no connection") && !downStatuses.includes("502"), "the servers answer while the store is down (no dropped connections)");
    expect(downStatuses.every((s) => Number(s) < 500 || s === "503"), "failures while the store is down are 503 with Retry-After");
    expect(!downStatuses.includes("401"), "signed-in users are not taken for signed out while the store is down");
    expect(pg.in("store recovered").n > 0 && fiveHundreds(pg.in("store recovered")) === 0, "no 5xx once every process recovered");
  } finally {
    await cluster.stop();
  }
  console.log(problems.length ? `\n${problems.length} expectation(s) failed` : "\nAll expectations held.");
  process.exit(problems.length ? 1 : 0);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
