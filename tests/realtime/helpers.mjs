// Starts tavrel-server (or the conformance server) on a free loopback port, makes users and signs them in,
// and opens Socket.IO clients with their session cookie.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import net from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { io } from "socket.io-client";

export const serverBin = path.resolve(process.env.TAVREL_SERVER_BIN ?? "../../build/server/tavrel-server");
export const conformanceBin = path.resolve(
  process.env.TAVREL_CONFORMANCE_BIN ?? "../../build/tests/conformance/tavrel-conformance-server",
);

export async function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
    probe.on("error", reject);
  });
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Resolves when `check` returns a truthy value; fails after `ms`.
export async function until(check, ms = 5000, what = "condition") {
  const end = Date.now() + ms;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(25);
  }
}

async function waitForPort(port, child, ms = 15000) {
  await until(
    () =>
      new Promise((resolve) => {
        if (child.exitCode !== null) throw new Error(`server exited with ${child.exitCode}`);
        const socket = net.connect(port, "127.0.0.1");
        socket.on("connect", () => {
          socket.destroy();
          resolve(true);
        });
        socket.on("error", () => resolve(false));
      }),
    ms,
    `port ${port}`,
  );
}

// A tavrel-server process with its own folder and store (or a shared one passed in `dir`).
export class TavrelServer {
  constructor({ dir, port, env = {} } = {}) {
    this.ownDir = !dir;
    this.dir = dir ?? mkdtempSync(path.join(tmpdir(), "tavrel-rt-"));
    this.port = port;
    this.env = {
      ...process.env,
      SESSION_SECRET: "realtime-test-secret-realtime-test-secret-0123456789",
      DATABASE_URL: `file:${path.join(this.dir, "tavrel.db")}`,
      DESKTOP_ENV_PLATFORM: "1", // no rate limiting between the many test requests
      LOG_LEVEL: "warn",
      BCRYPT_COST: "4", // test accounts need no costly password hashes
      // Pages of this site may use the channel from another origin (the CORS tests); others may not.
      ALLOWED_ORIGINS: "http://elsewhere.test",
      ...env,
    };
    this.output = "";
  }

  get url() {
    return `http://127.0.0.1:${this.port}`;
  }

  async start() {
    this.port ??= await freePort();
    this.child = spawn(serverBin, ["serve", "--host", "127.0.0.1", "--port", String(this.port)], {
      cwd: this.dir,
      env: this.env,
      stdio: ["ignore", "pipe", "pipe"],
    });
    this.child.stdout.on("data", (d) => (this.output += d));
    this.child.stderr.on("data", (d) => (this.output += d));
    this.exited = new Promise((resolve) => this.child.on("exit", (code, signal) => resolve({ code, signal })));
    await waitForPort(this.port, this.child);
    return this;
  }

  // Stops the process; a graceful stop must end cleanly (under the sanitizers: no leak, no error report).
  async stop(signal = "SIGTERM") {
    if (!this.child || this.child.exitCode !== null || this.child.signalCode !== null) return this.exited;
    this.child.kill(signal);
    const exit = await this.exited;
    if (signal === "SIGTERM") assertCleanExit(exit, this.output);
    return exit;
  }

  cleanup() {
    if (this.ownDir) rmSync(this.dir, { recursive: true, force: true });
  }

  // `teacher` (an e-mail) makes that teacher responsible for a new student, as an administrator does.
  async createUser(email, name, role = "STUDENT", password = "Secret-password-1", teacher = undefined) {
    const args = ["create-user", "--email", email, "--name", name, "--role", role];
    if (teacher) args.push("--teacher", teacher);
    const child = spawn(serverBin, args, {
      cwd: this.dir,
      env: this.env,
      stdio: ["pipe", "pipe", "pipe"],
    });
    let out = "";
    child.stdout.on("data", (d) => (out += d));
    child.stderr.on("data", (d) => (out += d));
    child.stdin.end(`${password}\n`);
    const code = await new Promise((resolve) => child.on("exit", resolve));
    if (code !== 0) throw new Error(`create-user failed: ${out}`);
    const user = await this.signIn(email, password);
    return user;
  }

  // Signs in over HTTP; returns { id, name, cookie, csrfToken, csrfCookie }.
  async signIn(email, password) {
    const csrf = await fetch(`${this.url}/api/auth/csrf`);
    const { csrfToken } = await csrf.json();
    const jar = cookiesOf(csrf);
    const form = new URLSearchParams({ email, password, csrfToken, json: "true" });
    const res = await fetch(`${this.url}/api/auth/callback/credentials`, {
      method: "POST",
      headers: { "content-type": "application/x-www-form-urlencoded", cookie: jar },
      body: form,
      redirect: "manual",
    });
    const cookie = [jar, cookiesOf(res)].filter(Boolean).join("; ");
    const session = await (await fetch(`${this.url}/api/auth/session`, { headers: { cookie } })).json();
    if (!session?.user?.id) throw new Error(`sign-in failed for ${email}: ${res.status}`);
    // The CSRF token and its cookie come along for callers that send the token or sign in again.
    return { id: session.user.id, name: session.user.name, cookie, csrfToken, csrfCookie: jar };
  }

  async api(method, route, user, body, headers = {}) {
    const res = await fetch(`${this.url}${route}`, {
      method,
      headers: { cookie: user?.cookie ?? "", "content-type": "application/json", ...headers },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await res.text();
    let json;
    try {
      json = JSON.parse(text);
    } catch {
      json = undefined;
    }
    return { status: res.status, body: json };
  }
}

function assertCleanExit({ code, signal }, output) {
  if (code === 0 && !/Sanitizer/.test(output)) return;
  throw new Error(`server did not stop cleanly (code ${code}, signal ${signal}):\n${output.slice(-4000)}`);
}

function cookiesOf(res) {
  return res.headers
    .getSetCookie()
    .map((c) => c.split(";")[0])
    .join("; ");
}

// A Socket.IO client signed in as `user` (or anonymous), with automatic reconnection off by default.
export function connect(url, user, { auth, ...options } = {}) {
  return io(url, {
    forceNew: true,
    reconnection: false,
    extraHeaders: user ? { cookie: user.cookie } : {},
    auth: auth ?? (user ? { userId: user.id } : {}),
    ...options,
  });
}

export function connected(socket, ms = 5000) {
  return new Promise((resolve, reject) => {
    if (socket.connected) return resolve(socket);
    const timer = setTimeout(() => reject(new Error("no connection")), ms);
    socket.once("connect", () => {
      clearTimeout(timer);
      resolve(socket);
    });
    socket.once("connect_error", (e) => {
      clearTimeout(timer);
      reject(e);
    });
  });
}

// The next `event` on the socket (its arguments), optionally the first that passes `match`.
export function next(socket, event, match = () => true, ms = 5000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => {
      socket.off(event, handler);
      reject(new Error(`no ${event} within ${ms} ms`));
    }, ms);
    function handler(...args) {
      if (!match(...args)) return;
      clearTimeout(timer);
      socket.off(event, handler);
      resolve(args);
    }
    socket.on(event, handler);
  });
}

// Collects every `event` received, for checks that something did NOT arrive.
export function record(socket, event) {
  const seen = [];
  socket.on(event, (...args) => seen.push(args));
  return seen;
}

// A round trip through the server on each socket in turn (a review the server refuses at once, with
// no other effect). The server handles a socket's packets in order and writes to it in order, so
// once a socket's answer is back, everything the server sent that socket before has arrived, and
// everything its earlier packets caused has been sent: "nothing arrived" then needs no waiting.
export async function fence(...sockets) {
  for (const socket of sockets) {
    const answer = await socket.timeout(5000).emitWithAck("submit-peer-review", "fence");
    if (answer?.ok !== false) throw new Error(`unexpected fence answer ${JSON.stringify(answer)}`);
  }
}

export const TRANSPORTS = {
  polling: ["polling"],
  websocket: ["websocket"],
  upgrade: ["polling", "websocket"],
};

// The conformance server on a free port.
export async function startConformance() {
  const port = await freePort();
  const child = spawn(conformanceBin, ["--port", String(port)], { stdio: ["ignore", "pipe", "pipe"] });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal })));
  await waitForPort(port, child);
  return {
    url: `http://127.0.0.1:${port}`,
    port,
    child,
    stop: async () => {
      if (child.exitCode === null) child.kill("SIGTERM");
      assertCleanExit(await exited, output);
    },
  };
}

// Runs SQL on a server's SQLite store with the sqlite3 program (test set-up only).
export async function sql(server, statement) {
  const file = server.env.DATABASE_URL.replace(/^file:/, "");
  const child = spawn("sqlite3", ["-cmd", ".timeout 5000", file, statement], { stdio: ["ignore", "pipe", "pipe"] });
  let out = "";
  let err = "";
  child.stdout.on("data", (d) => (out += d));
  child.stderr.on("data", (d) => (err += d));
  const code = await new Promise((resolve) => child.on("exit", resolve));
  if (code !== 0) throw new Error(`sqlite3 failed: ${err}`);
  return out.trim();
}
