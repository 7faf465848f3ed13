// The portal as deployed: three server processes behind nginx, sharing one PostgreSQL and one Redis.
// What one process learns, the others know.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, before, test } from "node:test";
import { connect, connected, next, until } from "../realtime/helpers.mjs";
import { Cluster, requestFrom } from "./cluster.mjs";

let cluster;
let teacher;
let students;

before(async () => {
  cluster = await new Cluster().start();
  const [first] = cluster.servers;
  teacher = await first.createUser("teacher@cluster.test", "Tia", "TEACHER");
  students = [];
  for (const name of ["Ana", "Bor", "Cai", "Dan"]) {
    students.push(await first.createUser(`${name.toLowerCase()}@cluster.test`, name));
  }
});

after(async () => {
  await cluster?.stop();
});

test("a sign-in through nginx holds on every process", async () => {
  const ana = await cluster.signIn("ana@cluster.test");
  for (const server of cluster.servers) {
    const session = await server.api("GET", "/api/auth/session", ana);
    assert.equal(session.body?.user?.id, ana.id, `process on port ${server.port}`);
  }
});

test("a study-room message sent through nginx reaches members on every process", async () => {
  const [ana, ...members] = students;
  const room = (await cluster.api("POST", "/api/study-rooms", ana, { name: "Cluster room", maxParticipants: 10 }))
    .body.room;
  assert.ok(room?.id);

  // One member on each process, connected to it directly; each later join is seen by the earlier
  // members, so the processes' event links are known to be up before the message goes out.
  const sockets = [];
  for (const [i, member] of members.entries()) {
    const socket = await connected(connect(cluster.servers[i].url, member, { transports: ["websocket"] }));
    const seen = sockets.map((s) => next(s, "user-joined-room", (e) => e.user?.id === member.id));
    const joined = await socket.timeout(5000).emitWithAck("join-study-room", { roomId: room.id });
    assert.equal(joined.ok, true);
    await Promise.all(seen);
    sockets.push(socket);
  }

  // The sender comes through nginx, over a WebSocket upgrade.
  const sender = await connected(connect(cluster.url, ana, { transports: ["websocket"] }));
  const seen = sockets.map((s) => next(s, "user-joined-room", (e) => e.user?.id === ana.id));
  assert.equal((await sender.timeout(5000).emitWithAck("join-study-room", { roomId: room.id })).ok, true);
  await Promise.all(seen);

  const arrivals = sockets.map((s) => next(s, "message-received", (e) => e.message?.content === "hello, all"));
  sender.emit("send-room-message", { roomId: room.id, message: "hello, all" });
  await Promise.all(arrivals);
  for (const s of [sender, ...sockets]) s.close();
});

test("long-polling sessions stay on the process that opened them", async () => {
  const bor = students[1];
  const nodes = new Set();
  // Several sessions in a row: nginx opens them on different processes, and every later request of a
  // session must find its process again.
  for (let i = 0; i < 4; i++) {
    const base = `${cluster.url}/socket.io/?EIO=4&transport=polling`;
    const open = await fetch(base, { headers: { cookie: bor.cookie } });
    assert.equal(open.status, 200);
    const { sid } = JSON.parse((await open.text()).slice(1));
    const pin = open.headers
      .getSetCookie()
      .map((c) => c.split(";")[0])
      .find((c) => c.startsWith("tavrel_node="));
    assert.match(pin ?? "", /^tavrel_node=\d$/);
    nodes.add(pin);
    const cookie = `${bor.cookie}; ${pin}`;
    const sent = await fetch(`${base}&sid=${sid}`, { method: "POST", headers: { cookie }, body: "40" });
    assert.equal(sent.status, 200, `namespace join of session ${i}`);
    const reply = await fetch(`${base}&sid=${sid}`, { headers: { cookie } });
    assert.equal(reply.status, 200);
    assert.match(await reply.text(), /^40\{"sid":/);
    await fetch(`${base}&sid=${sid}`, { method: "POST", headers: { cookie }, body: "1" });
  }
  assert.ok(nodes.size > 1, `sessions were opened on ${[...nodes].join(", ")}`);
});

test("rate limits are shared by the processes", async () => {
  // A client of its own address: the strict limit (10 a minute) counts its requests on every process.
  const address = "127.0.0.77";
  const statuses = [];
  for (let i = 0; i < 11; i++) statuses.push((await requestFrom(address, `${cluster.url}/api/users/me`)).status);
  assert.ok(
    statuses.slice(0, 10).every((s) => s !== 429),
    `first ten: ${statuses}`,
  );
  assert.equal(statuses[10], 429);
  // Another client is not held back by it.
  assert.notEqual((await requestFrom("127.0.0.78", `${cluster.url}/api/users/me`)).status, 429);
});

test("a write on any process refreshes the cached answers of all", async () => {
  const cai = students[2];
  const titles = async (server) =>
    (await server.api("GET", "/api/courses", cai)).body.map((course) => course.title).sort();
  // Each process renders and keeps the student's list.
  const before = await Promise.all(cluster.servers.map(titles));
  for (const list of before) assert.deepEqual(list, before[0]);

  // The write comes through nginx as a page of the portal sends it.
  const created = await cluster.api(
    "POST",
    "/api/courses",
    teacher,
    { title: "Written once, seen everywhere" },
    { origin: cluster.url },
  );
  assert.equal(created.status, 201);

  for (const server of cluster.servers) {
    assert.ok((await titles(server)).includes("Written once, seen everywhere"), `process on port ${server.port}`);
  }
});

// One sign-in attempt through nginx from its own client address; returns the answer's status and url.
async function attemptSignIn(email, password, from = "127.0.0.80") {
  const csrf = await requestFrom(from, `${cluster.url}/api/auth/csrf`);
  const cookie = (csrf.headers["set-cookie"] ?? []).map((c) => c.split(";")[0]).join("; ");
  const form = new URLSearchParams({ email, password, csrfToken: JSON.parse(csrf.body).csrfToken, json: "true" });
  const answer = await requestFrom(from, `${cluster.url}/api/auth/callback/credentials`, {
    method: "POST",
    headers: { cookie, "content-type": "application/x-www-form-urlencoded" },
    body: form.toString(),
  });
  return { status: answer.status, url: JSON.parse(answer.body).url };
}

test("failed sign-ins of an account are counted across the processes", async () => {
  // Five failures from one address, spread by nginx over the three processes, make that address wait on
  // all of them; the owner still signs in from elsewhere.
  for (let i = 0; i < 5; i++) {
    assert.match((await attemptSignIn("dan@cluster.test", "wrong-password")).url, /error=CredentialsSignin/);
  }
  for (let i = 0; i < 3; i++) {
    const throttled = await attemptSignIn("dan@cluster.test", "Secret-password-1");
    assert.equal(throttled.status, 429);
    assert.match(throttled.url, /error=TooManyAttempts&code=throttled&retryAfter=\d+/);
  }
  const elsewhere = await attemptSignIn("dan@cluster.test", "Secret-password-1", "127.0.0.81");
  assert.equal(elsewhere.status, 200);
  assert.doesNotMatch(elsewhere.url, /error=/);
});

test("a user connected to one process is online on every process", async () => {
  const bor = students[1];
  assert.equal((await cluster.api("PUT", "/api/mentoring/mentors/me", bor, { subjects: ["Physics"] })).status, 200);
  const onlineOn = async (server) =>
    (await server.api("GET", "/api/mentoring/mentors", students[0])).body.mentors.find((m) => m.id === bor.id)
      ?.isOnline;
  const [first, ...others] = cluster.servers;
  for (const server of others) assert.equal(await onlineOn(server), false);

  const socket = await connected(connect(first.url, bor, { transports: ["websocket"] }));
  for (const server of others) await until(() => onlineOn(server), 5000, `online on port ${server.port}`);
  socket.close();
  for (const server of others) await until(async () => !(await onlineOn(server)), 5000, `offline on port ${server.port}`);
});

test("study actions one student sends at once are all recorded", async () => {
  const cai = students[2];
  const sessions = async () =>
    JSON.parse((await requestFrom("127.0.2.250", `${cluster.url}/api/focus/sessions`, { headers: { cookie: cai.cookie } })).body);
  const before = (await sessions()).length;
  // Rounds of simultaneous focus sessions, half of them with an Idempotency-Key, spread by nginx over the
  // processes; each from its own client address, so that the rate limit stays out of the way.
  const statuses = [];
  for (let round = 0; round < 3; round++) {
    const answers = await Promise.all(
      Array.from({ length: 12 }, (_, i) =>
        requestFrom(`127.0.2.${round * 12 + i + 1}`, `${cluster.url}/api/focus/sessions`, {
          method: "POST",
          headers: {
            cookie: cai.cookie,
            "content-type": "application/json",
            ...(i % 2 ? { "idempotency-key": `at-once-${round}-${i}` } : {}),
          },
          body: JSON.stringify({ duration: 25 }),
        }),
      ),
    );
    statuses.push(...answers.map((a) => a.status));
  }
  assert.deepEqual(statuses.filter((status) => status !== 201), []);
  assert.equal((await sessions()).length, before + 36);
});

// Last: it stops the database for a moment.
test("while the database is away, signed-in visitors get a clear 503, and every process recovers", async () => {
  const ana = students[0];
  execFileSync(cluster.postgres.script, ["halt"], { env: cluster.postgres.env });
  try {
    for (const route of ["/api/courses", "/api/auth/session", "/api/study-rooms"]) {
      const answer = await cluster.api("GET", route, ana);
      assert.equal(answer.status, 503, route);
      assert.equal(answer.body.error, "The database is unreachable, please try again in a moment");
    }
  } finally {
    execFileSync(cluster.postgres.script, ["resume"], { env: cluster.postgres.env });
  }
  for (const server of cluster.servers) {
    await until(async () => (await server.api("GET", "/api/courses", ana)).status === 200, 30000, `port ${server.port}`);
  }
});
