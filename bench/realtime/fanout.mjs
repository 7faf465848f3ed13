// Fan-out benchmark: N clients in one study room, one sender; messages delivered per second and delivery
// latency percentiles; then connections held and peak server RSS for M idle connections. Runs the same
// scenario against tavrel-server and against the npm socket.io server running the same relay, and prints
// the ratio. Loopback only; every loop is bounded in count and time.
//
//   node fanout.mjs [--clients 200] [--messages 2000] [--idle 2000]
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { io } from "socket.io-client";

const here = path.dirname(fileURLToPath(import.meta.url));
const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (i % 2 === 0 ? [...pairs, [arg.replace(/^--/, ""), all[i + 1]]] : pairs), []),
);
const CLIENTS = Number(args.clients ?? 200);
const MESSAGES = Number(args.messages ?? 2000);
const PACED = Number(args.paced ?? 200);
const IDLE = Number(args.idle ?? 2000);
const serverBin = path.resolve(process.env.TAVREL_SERVER_BIN ?? path.join(here, "../../build/server/tavrel-server"));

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

function peakRssMiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const kb = Number(/VmHWM:\s+(\d+)/.exec(status)?.[1] ?? 0);
  return kb / 1024;
}

function rssMiB(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  return Number(/VmRSS:\s+(\d+)/.exec(status)?.[1] ?? 0) / 1024;
}

// tavrel-server with one signed-in user and one study room.
async function startTavrel() {
  const dir = mkdtempSync(path.join(tmpdir(), "tavrel-bench-rt-"));
  const port = await freePort();
  const env = {
    ...process.env,
    SESSION_SECRET: "bench-secret-bench-secret-bench-secret-0123456789",
    DATABASE_URL: `file:${path.join(dir, "bench.db")}`,
    DESKTOP_ENV_PLATFORM: "1",
    LOG_LEVEL: "warn",
    REALTIME_MAX_CONNECTIONS_PER_ADDRESS: String(IDLE + CLIENTS + 100),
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
    name: "tavrel-server (C++)",
    url,
    pid: child.pid,
    roomId: room.room.id,
    options: { extraHeaders: { cookie }, auth: { userName: "Bench" } },
    stop: async () => {
      child.kill("SIGTERM");
      await new Promise((r) => child.on("exit", r));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}

async function startNodeRelay() {
  const port = await freePort();
  const child = spawn(process.execPath, [path.join(here, "node-relay.mjs"), String(port)], { stdio: "ignore" });
  await waitForPort(port);
  return {
    name: "socket.io (Node)",
    url: `http://127.0.0.1:${port}`,
    pid: child.pid,
    roomId: "bench-room",
    options: {},
    stop: async () => {
      child.kill("SIGTERM");
      await new Promise((r) => child.on("exit", r));
    },
  };
}

function open(target, extra = {}) {
  return io(target.url, { forceNew: true, reconnection: false, transports: ["websocket"], ...target.options, ...extra });
}

async function connectAll(target, count) {
  const sockets = [];
  for (let i = 0; i < count; i += 100) {
    const batch = Array.from({ length: Math.min(100, count - i) }, () => open(target));
    await Promise.all(
      batch.map(
        (s) =>
          new Promise((resolve, reject) => {
            const timer = setTimeout(() => reject(new Error("connect time-out")), 30000);
            s.once("connect", () => (clearTimeout(timer), resolve()));
            s.once("connect_error", (e) => (clearTimeout(timer), reject(e)));
          }),
      ),
    );
    sockets.push(...batch);
  }
  return sockets;
}

function percentile(sorted, p) {
  if (!sorted.length) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

async function fanout(target) {
  const receivers = await connectAll(target, CLIENTS);
  await Promise.all(receivers.map((s) => s.timeout(10000).emitWithAck("join-study-room", { roomId: target.roomId })));
  const sender = (await connectAll(target, 1))[0];
  await sender.timeout(10000).emitWithAck("join-study-room", { roomId: target.roomId });
  let delivered = 0;
  let latencies = [];
  const onMessage = ({ message }) => {
    delivered++;
    const sent = Number(message.content.slice(2));
    latencies.push(performance.now() + performance.timeOrigin - sent);
  };
  for (const s of receivers) s.on("message-received", onMessage);
  const stamp = () => `t:${performance.now() + performance.timeOrigin}`;

  // Throughput: every message at once, time until all deliveries arrive (or 60 s pass).
  const expected = MESSAGES * CLIENTS;
  const started = performance.now();
  for (let i = 0; i < MESSAGES; i++) sender.emit("send-room-message", { roomId: target.roomId, message: stamp() });
  const deadline = started + 60000;
  while (delivered < expected && performance.now() < deadline) await sleep(5);
  const seconds = (performance.now() - started) / 1000;
  const throughput = { delivered, expected, perSecond: delivered / seconds };

  // Latency: messages paced at 50 per second, so queues stay short.
  await sleep(500);
  delivered = 0;
  latencies = [];
  for (let i = 0; i < PACED; i++) {
    sender.emit("send-room-message", { roomId: target.roomId, message: stamp() });
    await sleep(20);
  }
  const end = performance.now() + 10000;
  while (delivered < PACED * CLIENTS && performance.now() < end) await sleep(5);
  latencies.sort((a, b) => a - b);
  const latency = { p50: percentile(latencies, 50), p90: percentile(latencies, 90), p99: percentile(latencies, 99), max: latencies.at(-1) };
  for (const s of [...receivers, sender]) s.close();
  return { throughput, latency };
}

async function idle(target) {
  const before = rssMiB(target.pid);
  const sockets = await connectAll(target, IDLE);
  await sleep(1000);
  const held = sockets.filter((s) => s.connected).length;
  const peak = peakRssMiB(target.pid);
  for (const s of sockets) s.close();
  return { held, before, peak };
}

const f = (n, digits = 1) => (Number.isFinite(n) ? n.toFixed(digits) : "n/a");
const results = [];
for (const start of [startTavrel, startNodeRelay]) {
  const target = await start();
  try {
    const idleRun = await idle(target); // first, so the peak is that of the idle connections alone
    const run = await fanout(target);
    results.push({ name: target.name, ...run, idle: idleRun });
    console.log(`${target.name}
  fan-out: ${CLIENTS} clients, ${MESSAGES} messages: ${run.throughput.delivered}/${run.throughput.expected} delivered, ${f(run.throughput.perSecond, 0)} messages/s
  latency (${PACED} messages at 50/s): p50 ${f(run.latency.p50)} ms, p90 ${f(run.latency.p90)} ms, p99 ${f(run.latency.p99)} ms, max ${f(run.latency.max)} ms
  idle: ${idleRun.held}/${IDLE} connections held, RSS ${f(idleRun.before)} MiB before, peak ${f(idleRun.peak)} MiB`);
  } finally {
    await target.stop();
  }
}
const [cpp, node] = results;
console.log(`ratio tavrel-server / socket.io:
  delivered per second: ${f(cpp.throughput.perSecond / node.throughput.perSecond, 2)}x
  p50 latency: ${f(cpp.latency.p50 / node.latency.p50, 2)}x, p99 latency: ${f(cpp.latency.p99 / node.latency.p99, 2)}x (lower is better)
  peak RSS with ${IDLE} idle connections: ${f(cpp.idle.peak / node.idle.peak, 2)}x (lower is better)`);
process.exit(0);
