// Fan-out benchmark: tavrel-server and the npm socket.io server running the same study-room relay, both
// driven by the same C++ load generator (tavrel-realtime-loadgen). For each: idle connections and the
// server's memory per connection; N clients in one room over WebSocket (and over long-polling) with one
// sender: delivered messages per second, the server's CPU seconds per 100k deliveries, and the delivery
// latency of messages paced at 50 per second. Prints the figures and tavrel-server's ratios against the
// npm server of the same run. Loopback only; every run is bounded in count and time.
//
//   node fanout.mjs [--clients 200,2000] [--idle 10000] [--polling 200] [--deliveries 1000000]
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (i % 2 === 0 ? [...pairs, [arg.replace(/^--/, ""), all[i + 1]]] : pairs), []),
);
const CLIENTS = String(args.clients ?? "200,2000").split(",").map(Number);
const IDLE = Number(args.idle ?? 10000);
const POLLING = Number(args.polling ?? 200);
const DELIVERIES = Number(args.deliveries ?? 1000000);
const RATE = 50;
const serverBin = path.resolve(process.env.TAVREL_SERVER_BIN ?? path.join(here, "../../build/server/tavrel-server"));
const loadgenBin = path.resolve(
  process.env.TAVREL_LOADGEN_BIN ?? path.join(here, "../../build/bench/realtime/tavrel-realtime-loadgen"),
);

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer().listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

async function waitForPort(port, ms = 15000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const ok = await new Promise((resolve) => {
      const s = net.connect(port, "127.0.0.1");
      s.on("connect", () => (s.destroy(), resolve(true)));
      s.on("error", () => resolve(false));
    });
    if (ok) return;
    await sleep(50);
  }
  throw new Error(`nothing listens on ${port}`);
}

function stopper(child, cleanup = () => {}) {
  return async () => {
    if (child.exitCode === null) child.kill("SIGTERM");
    if (child.exitCode === null) await new Promise((r) => child.on("exit", r));
    cleanup();
  };
}

// tavrel-server with one signed-in user and one study room; rate limits raised for the sender.
async function startTavrel() {
  const dir = mkdtempSync(path.join(tmpdir(), "tavrel-bench-rt-"));
  const port = await freePort();
  const env = {
    ...process.env,
    SESSION_SECRET: "bench-secret-bench-secret-bench-secret-0123456789",
    DATABASE_URL: `file:${path.join(dir, "bench.db")}`,
    DESKTOP_ENV_PLATFORM: "1",
    LOG_LEVEL: "warn",
    REALTIME_MAX_CONNECTIONS_PER_ADDRESS: String(IDLE + Math.max(...CLIENTS, POLLING) + 100),
    REALTIME_EVENT_RATE: "100000000",
    REALTIME_EVENT_BURST: "100000000",
  };
  const create = spawn(serverBin, ["create-user", "--email", "bench@example.test", "--name", "Bench"], { cwd: dir, env });
  create.stdin.end("Bench-password-1\n");
  await new Promise((r) => create.on("exit", r));
  const child = spawn(serverBin, ["serve", "--host", "127.0.0.1", "--port", String(port)], { cwd: dir, env, stdio: "ignore" });
  await waitForPort(port);
  const url = `http://127.0.0.1:${port}`;
  const csrf = await fetch(`${url}/api/auth/csrf`);
  const { csrfToken } = await csrf.json();
  const jar = csrf.headers.getSetCookie().map((c) => c.split(";")[0]).join("; ");
  const login = await fetch(`${url}/api/auth/callback/credentials`, {
    method: "POST",
    headers: { "content-type": "application/x-www-form-urlencoded", cookie: jar },
    body: new URLSearchParams({ email: "bench@example.test", password: "Bench-password-1", csrfToken, json: "true" }),
    redirect: "manual",
  });
  const cookie = [jar, ...login.headers.getSetCookie().map((c) => c.split(";")[0])].join("; ");
  const room = await (
    await fetch(`${url}/api/study-rooms`, {
      method: "POST",
      headers: { cookie, "content-type": "application/json" },
      body: JSON.stringify({ name: "Bench", maxParticipants: 10 }),
    })
  ).json();
  return {
    name: "tavrel-server",
    port,
    pid: child.pid,
    room: room.room.id,
    cookie,
    stop: stopper(child, () => rmSync(dir, { recursive: true, force: true })),
  };
}

async function startNodeRelay() {
  const port = await freePort();
  const child = spawn(process.execPath, [path.join(here, "node-relay.mjs"), String(port)], { stdio: "ignore" });
  await waitForPort(port);
  return { name: "npm socket.io", port, pid: child.pid, room: "bench-room", cookie: "", stop: stopper(child) };
}

// One run of the load generator; its JSON line.
async function loadgen(target, options) {
  const argv = ["--port", String(target.port), "--server-pid", String(target.pid), "--room", target.room];
  if (target.cookie) argv.push("--cookie", target.cookie);
  for (const [key, value] of Object.entries(options)) argv.push(`--${key}`, String(value));
  const child = spawn(loadgenBin, argv, { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  let err = "";
  child.stdout.on("data", (d) => (out += d));
  child.stderr.on("data", (d) => (err += d));
  const code = await new Promise((r) => child.on("exit", r));
  const line = out.trim().split("\n").pop();
  if (!line) throw new Error(`load generator failed (${code}): ${err}`);
  const result = JSON.parse(line);
  if (code !== 0) result.error = err.trim() || "incomplete";
  return result;
}

const f = (n, digits = 1) => (Number.isFinite(n) ? n.toFixed(digits) : "n/a");
// A count of 0 leaves its run out (e.g. --polling 0 for WebSocket figures only).
const runs = [
  ...CLIENTS.map((clients) => ({ label: `${clients} clients, WebSocket`, transport: "websocket", clients })),
  { label: `${POLLING} clients, long-polling`, transport: "polling", clients: POLLING },
].filter((run) => run.clients > 0);
const results = {};
for (const start of [startTavrel, startNodeRelay]) {
  const target = await start();
  const mine = (results[target.name] = {});
  try {
    // Idle first, so the memory figure is that of the idle connections alone.
    if (IDLE > 0) {
      mine.idle = await loadgen(target, { mode: "idle", clients: IDLE, auth: "{}" });
      console.log(
        `${target.name}: ${mine.idle.held}/${IDLE} idle connections held, ${f(mine.idle.kib_per_connection, 2)} KiB each`,
      );
    }
    for (const run of runs) {
      const messages = Math.max(50, Math.ceil(DELIVERIES / run.clients));
      const paced = Math.max(20, Math.min(200, Math.ceil(100000 / run.clients)));
      const r = await loadgen(target, { transport: run.transport, clients: run.clients, messages, rate: RATE, paced, auth: "{}" });
      mine[run.label] = r;
      console.log(
        `${target.name}: ${run.label}: ${r.delivered}/${r.expected} delivered, ${f(r.delivered_per_second, 0)} msg/s, ` +
          `${f(r.cpu_seconds_per_100k, 3)} CPU s per 100k; at ${RATE}/s: p50 ${f(r.p50_ms, 2)} ms, p90 ${f(r.p90_ms, 2)} ms, ` +
          `p99 ${f(r.p99_ms, 2)} ms, max ${f(r.max_ms, 2)} ms${r.error ? ` (${r.error})` : ""}`,
      );
    }
  } finally {
    await target.stop();
  }
}
const cpp = results["tavrel-server"];
const node = results["npm socket.io"];
console.log("\ntavrel-server against the npm socket.io server (same generator, same run):");
for (const run of runs) {
  const a = cpp[run.label];
  const b = node[run.label];
  console.log(
    `  ${run.label}: ${f(a.delivered_per_second / b.delivered_per_second, 2)}x delivered msg/s, ` +
      `${f(a.cpu_seconds_per_100k / b.cpu_seconds_per_100k, 2)}x CPU per delivered message (lower is better), ` +
      `p99 ${f(a.p99_ms, 2)} ms against ${f(b.p99_ms, 2)} ms`,
  );
}
if (IDLE > 0) {
  console.log(
    `  ${IDLE} idle connections: ${f(cpp.idle.kib_per_connection, 2)} KiB each against ${f(node.idle.kib_per_connection, 2)} KiB`,
  );
}
process.exit(0);
