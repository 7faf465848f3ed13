// Two tavrel-server processes sharing one store and one Redis server: room events cross between them, the
// presence lists agree, and a process that dies takes its users out of the lists.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import { TavrelServer, connect, connected, next } from "./helpers.mjs";

const redisScript = path.resolve(process.env.TAVREL_REDIS_SCRIPT ?? "../services/redis.sh");
const redisEnv = { ...process.env, TAVREL_SERVICE_INSTANCE: `realtime-${process.pid}` };
let dir;
let redisUrl;
let one;
let two;

before(async () => {
  redisUrl = execFileSync(redisScript, ["start"], { env: redisEnv, encoding: "utf8" }).trim();
  dir = mkdtempSync(path.join(tmpdir(), "tavrel-rt-pair-"));
  // A short heartbeat, so a dead process is noticed within a few seconds; long enough that a busy machine
  // does not time out a living connection while a test waits for the server to close it.
  const env = { REDIS_URL: redisUrl, REALTIME_PING_INTERVAL: "1000", REALTIME_PING_TIMEOUT: "2500" };
  one = await new TavrelServer({ dir, env }).start();
  two = await new TavrelServer({ dir, env }).start();
});

after(async () => {
  await one?.stop();
  await two?.stop();
  execFileSync(redisScript, ["stop"], { env: redisEnv });
  if (dir) rmSync(dir, { recursive: true, force: true });
});

test("signing out on one process closes the session's connections on the other", async () => {
  await one.createUser("cene@pair.test", "Cene");
  const session = await one.signIn("cene@pair.test", "Secret-password-1");
  const onTwo = await connected(connect(two.url, session));
  const closed = new Promise((resolve) => onTwo.on("disconnect", resolve));
  const res = await fetch(`${one.url}/api/auth/signout`, {
    method: "POST",
    headers: { "content-type": "application/x-www-form-urlencoded", cookie: session.cookie },
    body: new URLSearchParams({ csrfToken: session.csrfToken, json: "true" }),
  });
  assert.equal(res.status, 200);
  assert.equal(await closed, "io server disconnect");
});

test("events cross processes and a dead process leaves the lists", async () => {
  const anaOnOne = await one.createUser("ana@pair.test", "Ana");
  await two.createUser("bor@pair.test", "Bor");
  const borOnTwo = await two.signIn("bor@pair.test", "Secret-password-1");

  const a = await connected(connect(one.url, anaOnOne, { auth: { userId: anaOnOne.id, userName: "Ana" } }));
  const b = await connected(connect(two.url, borOnTwo, { auth: { userId: borOnTwo.id, userName: "Bor" } }));
  const room = (await one.api("POST", "/api/study-rooms", anaOnOne, { name: "Pair", maxParticipants: 10 })).body.room;

  // A room update made on one process reaches a list watcher on the other.
  const listed = next(b, "room-updated", (r) => r.id === room.id && r.currentParticipants === 1);
  a.emit("join-study-room", { roomId: room.id });
  await listed;

  const joined = next(a, "user-joined-room");
  b.emit("join-study-room", { roomId: room.id });
  assert.equal((await joined)[0].user.id, borOnTwo.id);

  const chat = next(a, "message-received");
  b.emit("send-room-message", { roomId: room.id, message: "from the other process" });
  assert.equal((await chat)[0].message.content, "from the other process");

  // Canvas presence is shared: the joiner on process two is told about the user on process one.
  const ca = await connected(connect(one.url, anaOnOne, { auth: { userId: anaOnOne.id, groupId: "general" } }));
  const cb = await connected(connect(two.url, borOnTwo, { auth: { userId: borOnTwo.id, groupId: "general" } }));
  const borSeen = next(ca, "user-joined-canvas");
  await ca.timeout(5000).emitWithAck("join-canvas", { canvasId: "default-canvas" });
  const anaSeen = next(cb, "user-joined-canvas");
  cb.emit("join-canvas", { canvasId: "default-canvas" });
  assert.equal((await anaSeen)[0].id, anaOnOne.id);
  assert.equal((await borSeen)[0].id, borOnTwo.id);
  const op = next(ca, "drawing-operation");
  cb.emit("drawing-operation", { id: "op", type: "add", object: { left: 1 }, timestamp: 1 });
  assert.equal((await op)[0].userId, borOnTwo.id);

  // Process two dies without a word; its users leave the lists within the heartbeat time-out.
  const leftRoom = next(a, "user-left-room", (e) => e.userId === borOnTwo.id, 15000);
  const leftCanvas = next(ca, "user-left-canvas", (id) => id === borOnTwo.id, 15000);
  const emptied = next(a, "room-updated", (r) => r.id === room.id && r.currentParticipants === 1, 15000);
  await two.stop("SIGKILL");
  await leftRoom;
  await leftCanvas;
  await emptied;
  const list = await one.api("GET", "/api/study-rooms", anaOnOne);
  assert.deepEqual(
    list.body.rooms.find((r) => r.id === room.id).participants.map((p) => p.id),
    [anaOnOne.id],
  );
  for (const s of [a, b, ca, cb]) s.close();
});
