// The bare Engine.IO server of the conformance program (/engine.io/: every message echoed to its sender),
// spoken to with raw HTTP requests, WebSockets and TCP sockets: handshake, both transports, upgrade,
// heartbeat, payload limits, binary messages and closing.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import net from "node:net";
import { after, before, describe, test } from "node:test";
import { WebSocket } from "ws";
import { startConformance, until } from "./helpers.mjs";

let server;
before(async () => {
  server = await startConformance();
});
after(async () => {
  await server.stop();
});

const RS = "\x1e";
const endpoint = (query) => `${server.url}/engine.io/?EIO=4&${query}`;

async function handshake() {
  const res = await fetch(endpoint("transport=polling"));
  const body = await res.text();
  assert.equal(body[0], "0", body);
  return JSON.parse(body.slice(1));
}

async function poll(sid) {
  const res = await fetch(endpoint(`transport=polling&sid=${sid}`));
  return { status: res.status, body: await res.text() };
}

async function post(sid, body) {
  const res = await fetch(endpoint(`transport=polling&sid=${sid}`), { method: "POST", body });
  return { status: res.status, body: await res.text() };
}

// Polls until the packets other than pings add up to `count`. Pings are answered while the next poll is
// already on its way, as a client does.
async function pollPackets(sid, count) {
  const packets = [];
  const pongs = [];
  while (packets.length < count) {
    const { status, body } = await poll(sid);
    assert.equal(status, 200, body);
    for (const packet of body.split(RS)) {
      if (packet === "2") pongs.push(post(sid, "3"));
      else packets.push(packet);
    }
  }
  await Promise.all(pongs);
  return packets;
}

// A WebSocket that records what arrives and answers the server's pings unless told not to.
function openSocket(query, { answerPings = true } = {}) {
  const ws = new WebSocket(`ws://127.0.0.1:${server.port}/engine.io/?EIO=4&${query}`);
  const messages = [];
  ws.on("message", (data, binary) => {
    const message = binary ? [...data] : data.toString();
    if (message === "2" && answerPings) ws.send("3");
    else messages.push(message);
  });
  const opened = new Promise((resolve, reject) => {
    ws.once("open", resolve);
    ws.once("error", reject);
  });
  const closed = new Promise((resolve) => ws.once("close", resolve));
  return { ws, messages, opened, closed };
}

describe("handshake", () => {
  test("opens a polling session with the settings and answers any origin", async () => {
    const res = await fetch(endpoint("transport=polling"), { headers: { origin: "http://other.test" } });
    assert.equal(res.status, 200);
    assert.equal(res.headers.get("access-control-allow-origin"), "http://other.test");
    const open = JSON.parse((await res.text()).slice(1));
    assert.match(open.sid, /^[\w-]{20}$/);
    assert.deepEqual(
      [open.upgrades, open.pingInterval, open.pingTimeout, open.maxPayload],
      [["websocket"], 300, 200, 1000000],
    );
  });

  test("opens a WebSocket session directly, with no upgrades", async () => {
    const { ws, messages, opened } = openSocket("transport=websocket");
    await opened;
    await until(() => messages.length, 3000, "open packet");
    const open = JSON.parse(messages[0].slice(1));
    assert.equal(messages[0][0], "0");
    assert.deepEqual(open.upgrades, []);
    ws.close();
  });

  const refused = [
    ["no protocol version", "/engine.io/?transport=polling", 5],
    ["protocol version 3", "/engine.io/?EIO=3&transport=polling", 5],
    ["an unknown transport", "/engine.io/?EIO=4&transport=carrier-pigeon", 0],
    ["an unknown session", "/engine.io/?EIO=4&transport=polling&sid=nobody", 1],
  ];
  for (const [what, path, code] of refused) {
    test(`refuses ${what}`, async () => {
      const res = await fetch(`${server.url}${path}`);
      assert.equal(res.status, 400);
      assert.equal((await res.json()).code, code);
    });
  }
});

describe("echo", () => {
  test("over long-polling, text and binary keep their kind and order", async () => {
    const { sid } = await handshake();
    const [echoes, posted] = await Promise.all([pollPackets(sid, 3), post(sid, `4héllo${RS}bAQID${RS}4`)]);
    assert.deepEqual(posted, { status: 200, body: "ok" });
    assert.deepEqual(echoes, ["4héllo", "bAQID", "4"]);
    await post(sid, "1");
  });

  test("over WebSocket, text frames and binary frames", async () => {
    const { ws, messages, opened } = openSocket("transport=websocket");
    await opened;
    ws.send("4héllo");
    ws.send(Buffer.from([1, 2, 3]));
    await until(() => messages.length >= 3, 3000, "echoes");
    assert.deepEqual(messages.slice(1), ["4héllo", [1, 2, 3]]);
    ws.close();
  });
});

test("upgrade: probe, noop to the waiting poll, then the WebSocket carries the session", async () => {
  const { sid } = await handshake();
  const waiting = poll(sid);
  const { ws, messages, opened } = openSocket(`transport=websocket&sid=${sid}`);
  await opened;
  ws.send("2probe");
  await until(() => messages.includes("3probe"), 3000, "probe answer");
  assert.deepEqual(await waiting, { status: 200, body: "6" });
  ws.send("5");
  ws.send("4after the upgrade");
  await until(() => messages.includes("4after the upgrade"), 3000, "echo over the WebSocket");
  assert.equal((await poll(sid)).status, 400);
  ws.close();
});

describe("heartbeat", () => {
  test("a WebSocket client that answers pings stays through several rounds", async () => {
    const { ws, messages, opened } = openSocket("transport=websocket", { answerPings: false });
    await opened;
    for (let pings = 0; pings < 3; ) {
      await until(() => messages.includes("2"), 3000, "a ping");
      messages.splice(messages.indexOf("2"), 1);
      ws.send("3");
      pings++;
    }
    ws.send("4still here");
    await until(() => messages.includes("4still here"), 3000, "echo");
    ws.close();
  });

  test("a WebSocket client that never answers is closed", async () => {
    const { opened, closed } = openSocket("transport=websocket", { answerPings: false });
    await opened;
    await closed;
  });

  test("pongs nobody asked for do not keep a polling session alive", async () => {
    // The client never polls, so it never sees a ping; its pongs answer nothing.
    const { sid } = await handshake();
    await until(async () => (await post(sid, "3")).status === 400, 10000, "the session to time out");
  });
});

describe("payload limits", () => {
  test("a polling body over maxPayload is refused and ends the session", async () => {
    const { sid } = await handshake();
    const res = await post(sid, `4${"x".repeat(1000001)}`);
    assert.ok(res.status === 413 || res.status === 400, `status ${res.status}`);
    assert.equal((await poll(sid)).status, 400);
  });

  test("a WebSocket message over maxPayload closes the connection; one at the limit is echoed", async () => {
    const { ws, messages, opened, closed } = openSocket("transport=websocket");
    await opened;
    const atLimit = `4${"y".repeat(999999)}`;
    ws.send(atLimit);
    await until(() => messages.includes(atLimit), 10000, "echo at the limit");
    ws.send(Buffer.alloc(1000001));
    await closed;
  });
});

describe("closing", () => {
  test("a close packet over polling releases the waiting poll with a noop", async () => {
    // The poll is sent first, but nothing tells the client when the server holds it: when the close
    // overtakes it, the poll finds the session gone (400) and the round is tried again.
    for (let round = 0; round < 20; round++) {
      const { sid } = await handshake();
      const waiting = poll(sid);
      assert.deepEqual(await post(sid, "1"), { status: 200, body: "ok" });
      const answer = await waiting;
      assert.equal((await poll(sid)).status, 400);
      if (answer.status === 400) continue;
      assert.deepEqual(answer, { status: 200, body: "6" });
      return;
    }
    assert.fail("the close always overtook the poll");
  });

  test("a close packet over WebSocket ends the connection", async () => {
    const { ws, opened, closed } = openSocket("transport=websocket");
    await opened;
    ws.send("1");
    await closed;
  });
});

// A raw WebSocket over TCP that sends masked frames and never reads what comes back.
function rawClient(port, path) {
  const socket = net.connect(port, "127.0.0.1");
  const key = randomBytes(16).toString("base64");
  socket.write(
    `GET ${path} HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n` +
      `Sec-WebSocket-Key: ${key}\r\nSec-WebSocket-Version: 13\r\n\r\n`,
  );
  const frame = (text) => {
    const payload = Buffer.from(text);
    const mask = randomBytes(4);
    const header = Buffer.from([0x81, 0xfe, payload.length >> 8, payload.length & 0xff]);
    const header64 = Buffer.alloc(10);
    header64[0] = 0x81;
    header64[1] = 0xff;
    header64.writeBigUInt64BE(BigInt(payload.length), 2);
    for (let i = 0; i < payload.length; i++) payload[i] ^= mask[i & 3];
    return Buffer.concat([payload.length > 0xffff ? header64 : header, mask, payload]);
  };
  return { socket, frame };
}

test("a client that never reads is dropped once its queue is full, and the server stays sound", async () => {
  const { socket, frame } = rawClient(server.port, "/engine.io/?EIO=4&transport=websocket");
  socket.pause(); // never read: the echoes pile up in the server's queue
  const ended = new Promise((resolve) => socket.once("close", resolve));
  socket.on("error", () => {});
  const message = frame(`4${"z".repeat(900000)}`);
  // 40 echoes of 0.9 MB are more than the 16 MB a connection may have waiting plus what the kernel's
  // socket buffers take.
  for (let i = 0; i < 40 && !socket.destroyed; i++) {
    if (socket.write(message)) continue;
    // Either the server takes more, or it has already dropped the client.
    await new Promise((resolve) => {
      socket.once("drain", resolve);
      socket.once("close", resolve);
    });
  }
  // A healthy client is still served meanwhile.
  const { ws, messages, opened } = openSocket("transport=websocket");
  await opened;
  ws.send("4fine");
  await until(() => messages.includes("4fine"), 10000, "echo to the healthy client");
  ws.close();
  socket.resume(); // reads what was sent, then the end the server made
  await until(() => socket.closed, 30000, "the server to drop the client that did not read");
  await ended;
});

// The frames a server sent (unmasked) after the handshake's head: their opcodes and payloads.
function serverFrames(bytes) {
  const frames = [];
  let at = bytes.indexOf("\r\n\r\n") + 4;
  while (at + 2 <= bytes.length) {
    let length = bytes[at + 1] & 0x7f;
    let start = at + 2;
    if (length === 126) {
      length = bytes.readUInt16BE(at + 2);
      start += 2;
    } else if (length === 127) {
      length = Number(bytes.readBigUInt64BE(at + 2));
      start += 8;
    }
    if (start + length > bytes.length) break;
    frames.push({ opcode: bytes[at] & 0x0f, payload: bytes.subarray(start, start + length) });
    at = start + length;
  }
  return frames;
}

test("a client that floods pings is closed with a policy violation, and others are still served", async () => {
  const { socket } = rawClient(server.port, "/engine.io/?EIO=4&transport=websocket");
  const received = [];
  socket.on("data", (chunk) => received.push(chunk));
  socket.on("error", () => {});
  const ended = new Promise((resolve) => socket.once("close", resolve));
  await until(() => Buffer.concat(received).includes("\r\n\r\n"), 10000, "the handshake's answer");
  // 2000 empty pings in one write: far more than the server answers before the client reads a pong.
  const ping = () => Buffer.concat([Buffer.from([0x89, 0x80]), randomBytes(4)]);
  socket.write(Buffer.concat(Array.from({ length: 2000 }, ping)));
  await ended;

  const frames = serverFrames(Buffer.concat(received));
  const pongs = frames.filter((f) => f.opcode === 0xa).length;
  const close = frames.find((f) => f.opcode === 0x8);
  assert.ok(close, "a close frame");
  assert.equal(close.payload.readUInt16BE(0), 1008);
  assert.ok(pongs <= 32, `${pongs} pongs`);

  const { ws, messages, opened } = openSocket("transport=websocket");
  await opened;
  ws.send("4still here");
  await until(() => messages.includes("4still here"), 10000, "echo to another client");
  ws.close();
});
