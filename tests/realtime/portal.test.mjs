// The portal's events and the study-room endpoints on the real tavrel-server, with the real client library.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { TRANSPORTS, TavrelServer, connect, connected, next, record, sleep, sql, until } from "./helpers.mjs";

let server;
let ana;
let bor;
let cene;

before(async () => {
  server = await new TavrelServer().start();
  ana = await server.createUser("ana@example.test", "Ana Novak");
  bor = await server.createUser("bor@example.test", "Bor Kranjc");
  cene = await server.createUser("cene@example.test", "Cene Zupan");
});
after(async () => {
  await server.stop();
  server.cleanup();
});

const roomClient = (user, options = {}) =>
  connect(server.url, user, { auth: { userId: user.id, userName: user.name }, ...options });

async function createRoom(user, body = {}) {
  const res = await server.api("POST", "/api/study-rooms", user, {
    name: `Učilnica ${user.name}`,
    description: "Skupno učenje v realnem času",
    subject: "Splošno",
    maxParticipants: 10,
    ...body,
  });
  assert.equal(res.status, 201, JSON.stringify(res.body));
  return res.body.room;
}

describe("signing in on the channel", () => {
  test("a connection without a session is refused", async () => {
    const socket = connect(server.url, null, { auth: { userId: ana.id } });
    const error = await new Promise((resolve) => socket.on("connect_error", resolve));
    assert.equal(error.message, "Unauthorized");
    socket.close();
  });

  test("a claimed userId that is not the session's is refused", async () => {
    const socket = connect(server.url, bor, { auth: { userId: ana.id } });
    const error = await new Promise((resolve) => socket.on("connect_error", resolve));
    assert.equal(error.message, "Forbidden");
    socket.close();
  });

  for (const [name, transports] of Object.entries(TRANSPORTS)) {
    test(`signs in by the session cookie over ${name}`, async () => {
      const room = await createRoom(ana);
      const socket = await connected(roomClient(ana, { transports }));
      const echoed = next(socket, "message-received");
      const ack = await socket.timeout(5000).emitWithAck("join-study-room", { roomId: room.id, userId: ana.id });
      assert.equal(ack.ok, true);
      socket.emit("send-room-message", { roomId: room.id, message: `over ${name}`, userId: ana.id });
      const [{ message }] = await echoed;
      assert.equal(message.content, `over ${name}`);
      socket.close();
    });
  }
});

describe("study-room endpoints", () => {
  test("refuse callers without a session", async () => {
    assert.equal((await server.api("GET", "/api/study-rooms")).status, 401);
    assert.equal((await server.api("POST", "/api/study-rooms", null, { name: "x" })).status, 401);
    assert.equal((await server.api("POST", "/api/study-rooms/x/join", null, {})).status, 401);
  });

  test("create answers the stored room, and the list shows it with its counts", async () => {
    const room = await createRoom(bor, { name: "  Fizika skupaj  " });
    assert.equal(room.name, "Fizika skupaj");
    assert.equal(room.createdBy, bor.id);
    assert.equal(room.currentParticipants, 0);
    assert.deepEqual(room.participants, []);
    assert.equal(room.isActive, true);
    assert.match(room.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/);
    const list = await server.api("GET", "/api/study-rooms", ana);
    assert.equal(list.status, 200);
    assert.ok(list.body.rooms.some((r) => r.id === room.id && r.maxParticipants === 10));
  });

  const invalid = [
    ["no name", { name: "   " }],
    ["a name that is no text", { name: 42 }],
    ["a name too long", { name: "x".repeat(101) }],
    ["one participant", { maxParticipants: 1 }],
    ["a fractional maximum", { maxParticipants: 2.5 }],
    ["a maximum as text", { maxParticipants: "10" }],
  ];
  for (const [what, body] of invalid) {
    test(`create refuses ${what}`, async () => {
      const res = await server.api("POST", "/api/study-rooms", ana, { name: "Room", ...body });
      assert.equal(res.status, 400);
      assert.ok(res.body.error);
    });
  }

  test("join takes the session's user whatever the body claims, and refuses a full room", async () => {
    const room = await createRoom(ana, { maxParticipants: 2 });
    const joined = await server.api("POST", `/api/study-rooms/${room.id}/join`, bor, { userId: cene.id });
    assert.equal(joined.status, 200);
    assert.deepEqual(
      joined.body.room.participants.map((p) => [p.id, p.role]),
      [[bor.id, "participant"]],
    );
    assert.equal((await server.api("POST", `/api/study-rooms/${room.id}/join`, bor, {})).status, 200);
    assert.equal((await server.api("POST", `/api/study-rooms/${room.id}/join`, ana, {})).status, 200);
    const full = await server.api("POST", `/api/study-rooms/${room.id}/join`, cene, { userId: cene.id });
    assert.equal(full.status, 409);
    assert.equal((await server.api("POST", "/api/study-rooms/missing/join", cene, {})).status, 404);
  });
});

describe("live study rooms on the channel", () => {
  test("presence, chat and the list stay in step", async () => {
    const room = await createRoom(ana);
    const a = await connected(roomClient(ana));
    const b = await connected(roomClient(bor));
    const watcher = await connected(roomClient(cene));
    const selfJoins = record(b, "user-joined-room");

    let update = next(watcher, "room-updated", (r) => r.id === room.id && r.currentParticipants === 1);
    a.emit("join-study-room", { roomId: room.id, userId: ana.id, userName: ana.name });
    const [first] = await update;
    assert.deepEqual(first.participants.map((p) => [p.id, p.name, p.role]), [[ana.id, ana.name, "host"]]);

    const joinedSeen = next(a, "user-joined-room");
    update = next(watcher, "room-updated", (r) => r.id === room.id && r.currentParticipants === 2);
    b.emit("join-study-room", { roomId: room.id, userId: bor.id, userName: "Someone Else" });
    const [joined] = await joinedSeen;
    assert.equal(joined.roomId, room.id);
    assert.deepEqual([joined.user.id, joined.user.name, joined.user.role], [bor.id, bor.name, "participant"]);
    await update;

    const toA = next(a, "message-received");
    const toB = next(b, "message-received");
    const toWatcher = record(watcher, "message-received");
    b.emit("send-room-message", { roomId: room.id, message: "   ", userId: bor.id });
    b.emit("send-room-message", { roomId: room.id, message: "x".repeat(1001), userId: bor.id });
    watcher.emit("send-room-message", { roomId: room.id, message: "not in the room", userId: cene.id });
    b.emit("send-room-message", { roomId: room.id, message: "  Živjo!  ", userId: ana.id, userName: "Ana" });
    for (const [event] of [await toA, await toB]) {
      assert.equal(event.roomId, room.id);
      assert.equal(event.message.content, "Živjo!");
      assert.equal(event.message.userId, bor.id);
      assert.equal(event.message.userName, bor.name);
      assert.equal(event.message.type, "text");
      assert.ok(event.message.id);
    }
    await sleep(200);
    assert.deepEqual(toWatcher, []);
    assert.deepEqual(selfJoins, []);

    const leftSeen = next(a, "user-left-room");
    update = next(watcher, "room-updated", (r) => r.id === room.id && r.currentParticipants === 1);
    b.emit("leave-study-room", { roomId: room.id });
    assert.deepEqual((await leftSeen)[0], { roomId: room.id, userId: bor.id });
    await update;

    update = next(watcher, "room-updated", (r) => r.id === room.id && r.currentParticipants === 0);
    a.close();
    await update;
    const list = await server.api("GET", "/api/study-rooms", cene);
    const stored = list.body.rooms.find((r) => r.id === room.id);
    assert.equal(stored.currentParticipants, 0);
    b.close();
    watcher.close();
  });

  test("a full room refuses a join over the channel", async () => {
    const room = await createRoom(ana, { maxParticipants: 2 });
    await server.api("POST", `/api/study-rooms/${room.id}/join`, ana, {});
    await server.api("POST", `/api/study-rooms/${room.id}/join`, bor, {});
    const c = await connected(roomClient(cene));
    const ack = await c.timeout(5000).emitWithAck("join-study-room", { roomId: room.id });
    assert.deepEqual(ack, { ok: false, error: "Study room is full" });
    c.close();
  });
});

describe("shared canvas", () => {
  const canvasClient = (user) => connect(server.url, user, { auth: { userId: user.id, groupId: "general" } });

  test("presence with colours, operations to the others only, and the bare id on leaving", async () => {
    const a = await connected(canvasClient(ana));
    const b = await connected(canvasClient(bor));
    const canvasId = `canvas-${Date.now()}`;
    const ownOps = record(a, "drawing-operation");
    const announced = next(a, "user-joined-canvas");
    const existing = next(b, "user-joined-canvas");
    assert.deepEqual(await a.timeout(5000).emitWithAck("join-canvas", { canvasId, userId: ana.id, userName: "User" }), {
      ok: true,
    });
    b.emit("join-canvas", { canvasId, userId: bor.id, userName: "User" });
    const [anaSeen] = await existing;
    const [borSeen] = await announced;
    assert.equal(anaSeen.id, ana.id);
    assert.equal(anaSeen.name, ana.name);
    assert.deepEqual(anaSeen.cursor, { x: 0, y: 0 });
    assert.match(anaSeen.color, /^#[0-9a-f]{6}$/);
    assert.equal(borSeen.id, bor.id);

    const op = next(b, "drawing-operation");
    a.emit("drawing-operation", {
      id: "op-1",
      type: "add",
      object: { type: "rect", left: 10 },
      userId: bor.id,
      timestamp: 1700000000000,
    });
    a.emit("drawing-operation", { id: "op-2", type: "explode", object: {} });
    const [received] = await op;
    assert.deepEqual(received, {
      id: "op-1",
      type: "add",
      object: { type: "rect", left: 10 },
      userId: ana.id,
      timestamp: 1700000000000,
    });

    const left = next(a, "user-left-canvas");
    b.close();
    assert.deepEqual(await left, [bor.id]);
    await sleep(100);
    assert.deepEqual(ownOps, []);

    // The same user gets the same colour next time.
    const again = await connected(canvasClient(bor));
    const seenAgain = next(a, "user-joined-canvas");
    await again.timeout(5000).emitWithAck("join-canvas", { canvasId, userId: bor.id, userName: "User" });
    assert.equal((await seenAgain)[0].color, borSeen.color);
    again.close();
    a.close();
  });

  test("a group's canvas is for its members only", async () => {
    const now = Date.now();
    await sql(
      server,
      `INSERT INTO study_groups (id, name, description, teacher_id, created_at) VALUES ('g-canvas', 'G', NULL, '${ana.id}', ${now});
       INSERT INTO group_members (id, group_id, student_id) VALUES ('gm-canvas-1', 'g-canvas', '${bor.id}');
       INSERT INTO shared_canvases (id, group_id, title, created_at, updated_at) VALUES ('c-private', 'g-canvas', 'T', ${now}, ${now});`,
    );
    const a = await connected(canvasClient(ana));
    const b = await connected(canvasClient(bor));
    const outsider = await connected(canvasClient(cene));
    await a.timeout(5000).emitWithAck("join-canvas", { canvasId: "c-private" });
    const borSeen = next(a, "user-joined-canvas");
    b.emit("join-canvas", { canvasId: "c-private" });
    assert.equal((await borSeen)[0].id, bor.id);
    const seenByA = record(a, "user-joined-canvas");
    const opsSeenByA = record(a, "drawing-operation");
    const refused = await outsider.timeout(5000).emitWithAck("join-canvas", { canvasId: "c-private" });
    assert.deepEqual(refused, { ok: false, error: "Forbidden" });
    outsider.emit("drawing-operation", { id: "x", type: "add", object: {} });
    await sleep(300);
    assert.deepEqual(seenByA, []);
    assert.deepEqual(opsSeenByA, []);
    for (const s of [a, b, outsider]) s.close();
  });
});

describe("study-group presence", () => {
  test("members hear who comes and goes; others hear nothing", async () => {
    const now = Date.now();
    await sql(
      server,
      `INSERT INTO study_groups (id, name, description, teacher_id, created_at) VALUES ('g-presence', 'G', NULL, '${cene.id}', ${now});
       INSERT INTO group_members (id, group_id, student_id) VALUES ('gm-p-1', 'g-presence', '${ana.id}'), ('gm-p-2', 'g-presence', '${bor.id}');`,
    );
    const outsiderUser = await server.createUser("dana@example.test", "Dana");
    const a = await connected(connect(server.url, ana));
    const outsider = await connected(connect(server.url, outsiderUser));
    const outsiderHeard = record(outsider, "user-joined");
    const joined = next(a, "user-joined", (e) => e.groupId === "g-presence");
    const b = await connected(connect(server.url, bor));
    assert.deepEqual((await joined)[0], {
      groupId: "g-presence",
      userId: bor.id,
      user: { id: bor.id, name: bor.name },
    });
    await sleep(200);
    const left = next(a, "user-left", (e) => e.groupId === "g-presence");
    b.close();
    assert.deepEqual((await left)[0], { groupId: "g-presence", userId: bor.id });
    assert.deepEqual(outsiderHeard, []);
    a.close();
    outsider.close();
  });
});

describe("peer review", () => {
  test("a valid review is stored as the session user's and announced; a bad one is dropped", async () => {
    const viewer = await connected(connect(server.url, ana));
    const reviewer = await connected(connect(server.url, bor));
    const announced = next(viewer, "peer-review-submitted");
    const ack = await reviewer
      .timeout(5000)
      .emitWithAck("submit-peer-review", { submissionId: "sub-1", rating: 4, comments: "Lepo napisano." });
    assert.equal(ack.ok, true);
    assert.equal(ack.review.reviewerId, bor.id);
    assert.equal((await announced)[0].submissionId, "sub-1");
    const stored = await sql(server, "SELECT reviewer_id, rating, comments FROM peer_reviews WHERE submission_id = 'sub-1'");
    assert.equal(stored, `${bor.id}|4|Lepo napisano.`);

    const heard = record(viewer, "peer-review-submitted");
    for (const bad of [
      { submissionId: "sub-1", rating: 7 },
      { submissionId: "sub-1", rating: 2.5 },
      { submissionId: "", rating: 3 },
      { submissionId: "sub-1", rating: "5" },
      { submissionId: "sub-1", rating: 3, comments: "x".repeat(5001) },
      "not an object",
    ]) {
      const refused = await reviewer.timeout(5000).emitWithAck("submit-peer-review", bad);
      assert.equal(refused.ok, false);
    }
    await sleep(200);
    assert.deepEqual(heard, []);
    viewer.close();
    reviewer.close();
  });
});

test("malformed payloads of every event are dropped and the connection keeps working", async () => {
  const socket = await connected(roomClient(ana));
  const junk = [undefined, null, 42, "text", [], { roomId: 5 }, { roomId: "x".repeat(5000) }, { canvasId: {} }];
  for (const event of ["join-study-room", "leave-study-room", "send-room-message", "join-canvas", "drawing-operation", "submit-peer-review", "unknown-event"]) {
    for (const payload of junk) socket.emit(event, payload);
  }
  const room = await createRoom(ana);
  const ack = await socket.timeout(5000).emitWithAck("join-study-room", { roomId: room.id });
  assert.equal(ack.ok, true);
  socket.close();
});

test("thousands of connect/disconnect cycles leave the server serving", async () => {
  const cycles = 2000;
  const batch = 40;
  for (let done = 0; done < cycles; done += batch) {
    await Promise.all(
      Array.from({ length: batch }, async (_, i) => {
        const socket = connect(server.url, ana, { transports: [i % 2 ? "websocket" : "polling"] });
        await connected(socket, 20000);
        socket.close();
      }),
    );
  }
  const socket = await connected(roomClient(ana));
  const room = await createRoom(ana);
  assert.equal((await socket.timeout(5000).emitWithAck("join-study-room", { roomId: room.id })).ok, true);
  socket.close();
});

test("the client reconnects after a server restart", async () => {
  const restartable = await new TavrelServer().start();
  try {
    const user = await restartable.createUser("eva@example.test", "Eva");
    const socket = connect(restartable.url, user, {
      reconnection: true,
      reconnectionDelay: 100,
      reconnectionDelayMax: 500,
    });
    await connected(socket);
    const disconnected = new Promise((resolve) => socket.once("disconnect", resolve));
    await restartable.stop();
    await disconnected;
    const reconnected = new Promise((resolve) => socket.once("connect", resolve));
    await restartable.start();
    await reconnected;
    assert.equal(socket.io.engine.transport.name, "websocket");
    socket.close();
  } finally {
    await restartable.stop();
    restartable.cleanup();
  }
});

test("one client address may hold only so many connections", async () => {
  const limited = await new TavrelServer({ env: { REALTIME_MAX_CONNECTIONS_PER_ADDRESS: "3" } }).start();
  try {
    const user = await limited.createUser("fran@example.test", "Fran");
    const held = [];
    for (let i = 0; i < 3; i++) held.push(await connected(connect(limited.url, user, { transports: ["websocket"] })));
    const refused = connect(limited.url, user, { transports: ["websocket"] });
    await assert.rejects(connected(refused));
    refused.close();
    held.pop().close();
    await until(async () => {
      const retry = connect(limited.url, user, { transports: ["websocket"] });
      try {
        await connected(retry, 2000);
        held.push(retry);
        return true;
      } catch {
        retry.close();
        return false;
      }
    }, 10000, "a freed slot");
    for (const s of held) s.close();
  } finally {
    await limited.stop();
    limited.cleanup();
  }
});
