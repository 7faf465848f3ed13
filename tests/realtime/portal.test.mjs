// The portal's events and the study-room endpoints on the real tavrel-server, with the real client library.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { readFileSync } from "node:fs";
import { TRANSPORTS, TavrelServer, connect, connected, fence, next, record, sql, until } from "./helpers.mjs";

let server;
let ana;
let bor;
let cene;

// Few connections per address, so the connect/disconnect test can show that every session went away.
const MAX_CONNECTIONS = 60;

before(async () => {
  server = await new TavrelServer({ env: { REALTIME_MAX_CONNECTIONS_PER_ADDRESS: String(MAX_CONNECTIONS) } }).start();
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

// Posts a sign-out form (of this session, or "everywhere") with the user's cookies and CSRF token.
async function signOut(user, path = "/api/auth/signout") {
  const res = await fetch(`${server.url}${path}`, {
    method: "POST",
    headers: { "content-type": "application/x-www-form-urlencoded", cookie: user.cookie },
    body: new URLSearchParams({ csrfToken: user.csrfToken, json: "true" }),
  });
  assert.equal(res.status, 200);
}

test("connections close when their session ends, and only theirs", async () => {
  await server.createUser("dora@example.test", "Dora");
  const laptop = await server.signIn("dora@example.test", "Secret-password-1");
  const phone = await server.signIn("dora@example.test", "Secret-password-1");
  const onLaptop = await connected(connect(server.url, laptop));
  const onPhone = await connected(connect(server.url, phone));
  const laptopClosed = new Promise((resolve) => onLaptop.on("disconnect", resolve));
  await signOut(laptop);
  assert.equal(await laptopClosed, "io server disconnect");
  // The phone's session goes on, and so does its connection.
  await fence(onPhone);
  assert.equal(onPhone.connected, true);
  // The ended session cannot connect again.
  const again = connect(server.url, laptop);
  assert.equal((await new Promise((resolve) => again.on("connect_error", resolve))).message, "Unauthorized");
  again.close();
  // Signing out everywhere closes every connection of the account.
  const phoneClosed = new Promise((resolve) => onPhone.on("disconnect", resolve));
  await signOut(phone, "/api/auth/signout/everywhere");
  assert.equal(await phoneClosed, "io server disconnect");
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
    await fence(watcher, b);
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

  test("a seat taken over HTTP is announced when the student's connection arrives, and freed when it goes", async () => {
    const room = await createRoom(ana);
    const a = await connected(roomClient(ana));
    await a.timeout(5000).emitWithAck("join-study-room", { roomId: room.id });
    assert.equal((await server.api("POST", `/api/study-rooms/${room.id}/join`, bor, {})).status, 200);
    const b = await connected(roomClient(bor));
    const joinedSeen = next(a, "user-joined-room", (e) => e.user.id === bor.id);
    assert.equal((await b.timeout(5000).emitWithAck("join-study-room", { roomId: room.id })).ok, true);
    assert.equal((await joinedSeen)[0].roomId, room.id);
    const leftSeen = next(a, "user-left-room", (e) => e.userId === bor.id);
    b.close();
    await leftSeen;
    const stored = (await server.api("GET", "/api/study-rooms", ana)).body.rooms.find((r) => r.id === room.id);
    assert.deepEqual(stored.participants.map((p) => p.id), [ana.id]);
    a.close();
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

const canvasClient = (user) => connect(server.url, user, { auth: { userId: user.id, groupId: "general" } });

describe("shared canvas", () => {
  test("presence with colours, operations to the others only, and the bare id on leaving", async () => {
    const a = await connected(canvasClient(ana));
    const b = await connected(canvasClient(bor));
    const canvasId = "default-canvas"; // the community canvas, open to everyone signed in
    const ownOps = record(a, "drawing-operation");
    const ownCursor = record(a, "cursor-update");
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

    // The pointer moves the sender's marker for the others; a malformed position goes nowhere.
    const cursor = next(b, "cursor-update");
    a.emit("cursor-move", { x: "far", y: 1 });
    a.emit("cursor-move", { x: 1e12, y: 1 });
    a.emit("cursor-move", { x: 120.5, y: 80 });
    const [moved] = await cursor;
    assert.deepEqual(moved, { userId: ana.id, cursor: { x: 120.5, y: 80 } });

    const left = next(a, "user-left-canvas");
    b.close();
    assert.deepEqual(await left, [bor.id]);
    await fence(a);
    assert.deepEqual(ownOps, []);
    assert.deepEqual(ownCursor, []);

    // The same user gets the same colour next time.
    const again = await connected(canvasClient(bor));
    const seenAgain = next(a, "user-joined-canvas");
    await again.timeout(5000).emitWithAck("join-canvas", { canvasId, userId: bor.id, userName: "User" });
    assert.equal((await seenAgain)[0].color, borSeen.color);
    again.close();
    a.close();
  });

  test("a group's canvas is for its members only; a canvas of no group for no one", async () => {
    const now = Date.now();
    await sql(
      server,
      `INSERT INTO study_groups (id, name, description, subject, teacher_id, created_at) VALUES ('g-canvas', 'G', NULL, '', '${ana.id}', ${now});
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
    // A canvas of no group is closed to everyone, as over HTTP.
    const unknown = await outsider.timeout(5000).emitWithAck("join-canvas", { canvasId: "no-such-canvas" });
    assert.deepEqual(unknown, { ok: false, error: "Forbidden" });
    outsider.emit("drawing-operation", { id: "x", type: "add", object: {} });
    await fence(outsider, a);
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
      `INSERT INTO study_groups (id, name, description, subject, teacher_id, created_at) VALUES ('g-presence', 'G', NULL, '', '${cene.id}', ${now});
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
    await fence(outsider);
    const left = next(a, "user-left", (e) => e.groupId === "g-presence");
    b.close();
    assert.deepEqual((await left)[0], { groupId: "g-presence", userId: bor.id });
    assert.deepEqual(outsiderHeard, []);
    a.close();
    outsider.close();
  });
});

test("a member removed from a group stops hearing it without reconnecting", async () => {
  await sql(
    server,
    `INSERT INTO study_groups (id, name, description, subject, teacher_id, created_at) VALUES ('g-removal', 'G', NULL, '', '${cene.id}', ${Date.now()});
     INSERT INTO group_members (id, group_id, student_id) VALUES ('gm-r-1', 'g-removal', '${ana.id}'), ('gm-r-2', 'g-removal', '${bor.id}');`,
  );
  const a = await connected(connect(server.url, ana));
  const b = await connected(connect(server.url, bor));
  let c;
  try {
    const heardByB = record(b, "user-joined");
    await sql(server, "DELETE FROM group_members WHERE id = 'gm-r-2'");
    const heardByA = next(a, "user-joined", (e) => e.groupId === "g-removal" && e.userId === cene.id);
    c = await connected(connect(server.url, cene));
    await heardByA;
    // A round trip on b's connection lets anything sent to it arrive first.
    await b.timeout(5000).emitWithAck("submit-peer-review", "not a review");
    assert.deepEqual(heardByB.filter(([e]) => e.groupId === "g-removal"), []);
  } finally {
    for (const s of [a, b, c]) s?.close();
  }
});

test("a polling member that stops polling is dropped once its queue passes the byte limit", async () => {
  // A group canvas of its own, so the flood reaches no other test's clients.
  const now = Date.now();
  const canvasId = `canvas-flood-${now}`;
  await sql(
    server,
    `INSERT INTO study_groups (id, name, description, subject, teacher_id, created_at) VALUES ('g-flood', 'G', NULL, '', '${ana.id}', ${now});
     INSERT INTO group_members (id, group_id, student_id) VALUES ('gm-flood-1', 'g-flood', '${bor.id}');
     INSERT INTO shared_canvases (id, group_id, title, created_at, updated_at) VALUES ('${canvasId}', 'g-flood', 'T', ${now}, ${now});`,
  );
  const headers = { cookie: bor.cookie };
  const base = `${server.url}/socket.io/?EIO=4&transport=polling`;
  const { sid } = JSON.parse((await (await fetch(base, { headers })).text()).slice(1));
  const url = `${base}&sid=${sid}`;
  const send = (body) => fetch(url, { method: "POST", headers, body }).then((r) => r.text());
  let received = "";
  const pollFor = (what) =>
    until(async () => {
      received += await (await fetch(url, { headers })).text();
      return received.includes(what);
    }, 10000, what);
  await send("40");
  await pollFor("40{");
  await send(`421["join-canvas",{"canvasId":"${canvasId}"}]`);
  await pollFor('431[{"ok":true}]');

  const drawer = await connected(canvasClient(ana));
  try {
    await drawer.timeout(5000).emitWithAck("join-canvas", { canvasId });
    // 18 operations of about 1 MB: more than the 16 MB one connection may have waiting.
    const object = { type: "path", data: "x".repeat(990000) };
    for (let i = 0; i < 18; i++) drawer.emit("drawing-operation", { id: `op-${i}`, type: "add", object });
    // The drawer's events are handled in order, so after this answer every operation was passed on.
    await drawer.timeout(10000).emitWithAck("submit-peer-review", "not a review");
    const res = await fetch(url, { headers });
    assert.equal(res.status, 400);
    assert.equal((await res.json()).message, "Session ID unknown");
  } finally {
    drawer.close();
  }
});

describe("peer review", () => {
  test("a review is stored as the session user's and announced; own work, a second review and bad ones are refused", async () => {
    const shared = await server.api("POST", "/api/peer-review/submissions", ana, {
      title: "Esej o Prešernu",
      type: "essay",
      content: "Besedilo eseja",
    });
    assert.equal(shared.status, 201);
    const submissionId = shared.body.submission.id;
    const viewer = await connected(connect(server.url, ana));
    const reviewer = await connected(connect(server.url, bor));
    const announced = next(viewer, "peer-review-submitted");
    const ack = await reviewer.timeout(5000).emitWithAck("submit-peer-review", {
      submissionId,
      rating: 4,
      comments: "Lepo napisano.",
      strengths: ["Jasno", "  ", "Zgradba"],
      improvements: ["Več virov"],
      isAnonymous: true,
    });
    assert.equal(ack.ok, true);
    assert.equal(ack.review.reviewerId, bor.id);
    assert.deepEqual((await announced)[0], { submissionId, reviewId: ack.review.id, rating: 4 });
    const stored = await sql(server, `SELECT reviewer_id, rating, comments, is_anonymous FROM peer_reviews WHERE submission_id = '${submissionId}'`);
    assert.equal(stored, `${bor.id}|4|Lepo napisano.|1`);

    // The author sees the review but not who wrote it; the writer sees their own name.
    const [forAuthor] = (await server.api("GET", "/api/peer-review/submissions", ana)).body.submissions.filter((s) => s.id === submissionId);
    assert.equal(forAuthor.status, "reviewing");
    assert.equal(forAuthor.reviewCount, 1);
    assert.equal(forAuthor.averageRating, 4);
    const [seen] = forAuthor.reviews;
    assert.deepEqual([seen.reviewerId, seen.reviewerName, seen.strengths, seen.improvements], [null, "Anonymous", ["Jasno", "Zgradba"], ["Več virov"]]);
    assert.ok(!JSON.stringify(forAuthor).includes(bor.id));
    const [forWriter] = (await server.api("GET", "/api/peer-review/submissions", bor)).body.submissions.filter((s) => s.id === submissionId);
    assert.equal(forWriter.reviews[0].reviewerId, bor.id);

    const heard = record(viewer, "peer-review-submitted");
    for (const [who, bad, error] of [
      [viewer, { submissionId, rating: 5 }, "You cannot review your own submission"],
      [reviewer, { submissionId, rating: 5 }, "You have already reviewed this submission"],
      [reviewer, { submissionId: "no-such-work", rating: 3 }, "Submission not found"],
      [reviewer, { submissionId, rating: 7 }, "Invalid review"],
      [reviewer, { submissionId, rating: 2.5 }, "Invalid review"],
      [reviewer, { submissionId: "", rating: 3 }, "Invalid review"],
      [reviewer, { submissionId, rating: "5" }, "Invalid review"],
      [reviewer, { submissionId, rating: 3, comments: "x".repeat(5001) }, "Invalid review"],
      [reviewer, { submissionId, rating: 3, strengths: "not a list" }, "Invalid review"],
      [reviewer, { submissionId, rating: 3, isAnonymous: "yes" }, "Invalid review"],
      [reviewer, "not an object", "Invalid review"],
    ]) {
      assert.deepEqual(await who.timeout(5000).emitWithAck("submit-peer-review", bad), { ok: false, error });
    }
    await fence(viewer);
    assert.deepEqual(heard, []);
    viewer.close();
    reviewer.close();
  });
});

test("a connection shared by a page's screens hears a list only while it watches it", async () => {
  const shared = await connected(connect(server.url, cene, { auth: { userId: cene.id, watchOnly: "1" } }));
  const reviews = record(shared, "peer-review-submitted");
  const rooms = record(shared, "room-updated");
  const submissionOf = async (title) => {
    const res = await server.api("POST", "/api/peer-review/submissions", ana, { title, type: "essay", content: "Besedilo" });
    assert.equal(res.status, 201);
    return res.body.submission.id;
  };
  const reviewer = await connected(connect(server.url, bor));
  const reviewAndFence = async (title) => {
    const ack = await reviewer.timeout(5000).emitWithAck("submit-peer-review", { submissionId: await submissionOf(title), rating: 3 });
    assert.equal(ack.ok, true);
    await fence(shared);
  };
  // A seat taken in a new room: the list's watchers hear the room's new count.
  const seats = [];
  const takeSeat = async () => {
    const room = await createRoom(bor);
    const seat = await connected(roomClient(bor));
    seats.push(seat);
    seat.emit("join-study-room", { roomId: room.id, userId: bor.id, userName: bor.name });
    return room.id;
  };
  const heardRoom = (id) => rooms.some(([room]) => room.id === id);

  // Nothing by the handshake alone; unknown topics are dropped and the connection goes on.
  for (const bad of [undefined, "peer-review", { topic: "everything" }, { topic: 7 }]) shared.emit("watch", bad);
  await reviewAndFence("Prvi");
  await takeSeat();
  await fence(...seats, shared);
  assert.equal(reviews.length, 0);

  shared.emit("watch", { topic: "peer-review" });
  shared.emit("watch", { topic: "study-rooms" });
  await reviewAndFence("Drugi");
  assert.equal(reviews.length, 1);
  const watchedRoom = await takeSeat();
  await until(() => heardRoom(watchedRoom), 5000, "the watched list's update");

  shared.emit("unwatch", { topic: "peer-review" });
  shared.emit("unwatch", { topic: "study-rooms" });
  await reviewAndFence("Tretji");
  const afterUnwatch = await takeSeat();
  await fence(...seats, shared);
  assert.equal(reviews.length, 1);
  assert.ok(!heardRoom(afterUnwatch));
  for (const seat of seats) seat.close();
  shared.close();
  reviewer.close();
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

const residentMiB = (pid) => Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;

// Opens `count` connections at once; those refused because closed ones are still being let go are tried
// again. Fails when the server keeps refusing (sessions that never went away).
async function holdAtOnce(count, ms = 15000) {
  const held = [];
  try {
    await until(async () => {
      const attempt = Array.from({ length: count - held.length }, () => connect(server.url, ana, { transports: ["websocket"] }));
      const results = await Promise.allSettled(attempt.map((s) => connected(s, 10000)));
      results.forEach((r, i) => (r.status === "fulfilled" ? held.push(attempt[i]) : attempt[i].close()));
      return held.length === count;
    }, ms, `${count} connections at once`);
  } finally {
    for (const s of held) s.close();
  }
}

test("thousands of connect/disconnect cycles leave the server serving, its sessions and memory back down", async () => {
  const cycle = async (cycles) => {
    const batch = 40;
    for (let done = 0; done < cycles; done += batch) {
      await Promise.all(
        Array.from({ length: batch }, async (_, i) => {
          const socket = connect(server.url, ana, { transports: [i % 2 ? "websocket" : "polling"] });
          try {
            await connected(socket, 20000);
          } finally {
            socket.close();
          }
        }),
      );
    }
  };
  await cycle(200); // warms the allocator and the store's caches
  await holdAtOnce(MAX_CONNECTIONS);
  const before = residentMiB(server.child.pid);
  await cycle(2000);
  // Every session was let go: the address may hold its whole allowance at once again.
  await holdAtOnce(MAX_CONNECTIONS);
  const grown = residentMiB(server.child.pid) - before;
  // Under the sanitizers memory is held back on purpose; LeakSanitizer checks it when the server stops.
  if (!process.env.ASAN_OPTIONS) assert.ok(grown < 24, `resident memory grew by ${grown.toFixed(1)} MiB`);

  const socket = await connected(roomClient(ana));
  try {
    const room = await createRoom(ana);
    assert.equal((await socket.timeout(5000).emitWithAck("join-study-room", { roomId: room.id })).ok, true);
  } finally {
    socket.close();
  }
});

test("the client reconnects after a server restart", async () => {
  const restartable = await new TavrelServer().start();
  let socket;
  try {
    const user = await restartable.createUser("eva@example.test", "Eva");
    socket = connect(restartable.url, user, {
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
    // The connection starts on long-polling; the upgrade to WebSocket follows when it follows.
    const engine = socket.io.engine;
    if (engine.transport.name !== "websocket") await new Promise((resolve) => engine.once("upgrade", resolve));
    assert.equal(engine.transport.name, "websocket");
  } finally {
    socket?.close();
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
