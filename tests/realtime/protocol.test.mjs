// Engine.IO 4 / Socket.IO 5 as the conformance server speaks it, over every transport, with the real client
// library and with raw requests for what the library never sends.
import assert from "node:assert/strict";
import { after, before, describe, test } from "node:test";
import { WebSocket } from "ws";
import { TRANSPORTS, connect, connected, next, sleep, startConformance, until } from "./helpers.mjs";

let server;
before(async () => {
  server = await startConformance();
});
after(async () => {
  await server.stop();
});

const endpoint = (query) => `${server.url}/socket.io/?${query}`;
const RS = "\x1e";

async function handshake() {
  const res = await fetch(endpoint("EIO=4&transport=polling"));
  const body = await res.text();
  assert.equal(body[0], "0");
  return JSON.parse(body.slice(1));
}

async function poll(sid) {
  const res = await fetch(endpoint(`EIO=4&transport=polling&sid=${sid}`));
  return { status: res.status, body: await res.text() };
}

async function send(sid, body) {
  const res = await fetch(endpoint(`EIO=4&transport=polling&sid=${sid}`), { method: "POST", body });
  return { status: res.status, body: await res.text() };
}

for (const [name, transports] of Object.entries(TRANSPORTS)) {
  describe(`client over ${name}`, () => {
    test("connects, gets its auth back, echoes events with binary arguments and acks", async () => {
      const socket = connect(server.url, null, { transports, auth: { token: "123" } });
      const [auth] = await next(socket, "auth");
      assert.deepEqual(auth, { token: "123" });
      const back = next(socket, "message-back");
      socket.emit("message", 1, "2", { 3: [true] }, Buffer.from([1, 2, 3]));
      const [one, two, three, bytes] = await back;
      assert.deepEqual([one, two, three], [1, "2", { 3: [true] }]);
      assert.deepEqual([...bytes], [1, 2, 3]);
      const acked = await new Promise((resolve) =>
        socket.emit("message-with-ack", "a", Buffer.from([9]), (...args) => resolve(args)),
      );
      assert.equal(acked[0], "a");
      assert.deepEqual([...acked[1]], [9]);
      // Heartbeats (300 ms + 200 ms) keep the connection through several rounds.
      await sleep(1200);
      assert.ok(socket.connected);
      assert.equal(socket.io.engine.transport.name, name === "polling" ? "polling" : "websocket");
      socket.close();
    });

    test("joins a second namespace on the same connection", async () => {
      const root = connect(server.url, null, { transports, auth: { a: 1 } });
      await next(root, "auth");
      const custom = root.io.socket("/custom", { auth: { b: 2 } });
      const [auth] = await next(custom, "auth");
      assert.deepEqual(auth, { b: 2 });
      custom.disconnect();
      root.close();
    });
  });
}

test("an unknown namespace is refused with CONNECT_ERROR", async () => {
  const socket = connect(`${server.url}/nowhere`, null);
  const error = await new Promise((resolve) => socket.on("connect_error", resolve));
  assert.equal(error.message, "Invalid namespace");
  socket.close();
});

describe("HTTP errors of the protocol", () => {
  const cases = [
    ["no EIO", "GET", "transport=polling", 400, 5],
    ["a bad EIO", "GET", "EIO=abc&transport=polling", 400, 5],
    ["EIO 3", "GET", "EIO=3&transport=polling", 400, 5],
    ["no transport", "GET", "EIO=4", 400, 0],
    ["an unknown transport", "GET", "EIO=4&transport=abc", 400, 0],
    ["a handshake by POST", "POST", "EIO=4&transport=polling", 400, 2],
    ["a handshake by PUT", "PUT", "EIO=4&transport=polling", 400, 2],
    ["a forged sid (GET)", "GET", "EIO=4&transport=polling&sid=forged", 400, 1],
    ["a forged sid (POST)", "POST", "EIO=4&transport=polling&sid=forged", 400, 1],
  ];
  for (const [what, method, query, status, code] of cases) {
    test(what, async () => {
      const res = await fetch(endpoint(query), { method, body: method === "GET" ? undefined : "40" });
      assert.equal(res.status, status);
      assert.equal((await res.json()).code, code);
    });
  }

  test("the handshake carries the settings, and CORS answers any origin", async () => {
    const res = await fetch(endpoint("EIO=4&transport=polling"), { headers: { origin: "http://elsewhere.test" } });
    assert.equal(res.headers.get("access-control-allow-origin"), "http://elsewhere.test");
    assert.equal(res.headers.get("access-control-allow-credentials"), "true");
    const open = JSON.parse((await res.text()).slice(1));
    assert.match(open.sid, /^[\w-]{20}$/);
    assert.deepEqual(open.upgrades, ["websocket"]);
    assert.equal(open.pingInterval, 300);
    assert.equal(open.pingTimeout, 200);
    assert.equal(open.maxPayload, 1000000);
    const preflight = await fetch(endpoint("EIO=4&transport=polling"), {
      method: "OPTIONS",
      headers: { origin: "http://elsewhere.test", "access-control-request-headers": "x-thing" },
    });
    assert.equal(preflight.status, 204);
    assert.equal(preflight.headers.get("access-control-allow-headers"), "x-thing");
  });
});

describe("long-polling", () => {
  test("batches the CONNECT answer and the first event in one poll", async () => {
    const { sid } = await handshake();
    assert.deepEqual(await send(sid, "40"), { status: 200, body: "ok" });
    await sleep(100);
    const { body } = await poll(sid);
    const packets = body.split(RS);
    assert.match(packets[0], /^40\{"sid":"[\w-]{20}"\}$/);
    assert.equal(packets[1], '42["auth",{}]');
  });

  test("sends pings and closes a session that does not answer them", async () => {
    const { sid } = await handshake();
    await send(sid, "40");
    await poll(sid); // the CONNECT answer
    assert.equal((await poll(sid)).body, "2");
    await sleep(700);
    const after = await poll(sid);
    assert.equal(after.status, 400);
  });

  test("a client that answers pings stays", async () => {
    const { sid } = await handshake();
    await send(sid, "40");
    for (let i = 0; i < 4; i++) {
      const { body } = await poll(sid);
      if (body.includes("2")) await send(sid, "3");
    }
    assert.equal((await send(sid, "3")).status, 200);
  });

  test("closes a connection that never joins a namespace", async () => {
    const { sid } = await handshake();
    const started = Date.now();
    let last;
    await until(async () => {
      last = await poll(sid);
      if (last.body === "2") await send(sid, "3");
      return last.status === 400 || last.body === "1";
    }, 4000, "the connect time-out");
    assert.ok(Date.now() - started >= 900);
  });

  test("a malformed Socket.IO packet closes the connection", async () => {
    const { sid } = await handshake();
    await send(sid, "40");
    await poll(sid);
    await send(sid, '42["unfinished"');
    assert.equal((await poll(sid)).status, 400);
  });

  test("a malformed Engine.IO payload is refused and closes the session", async () => {
    const { sid } = await handshake();
    assert.equal((await send(sid, "9nonsense")).status, 400);
    assert.equal((await poll(sid)).status, 400);
  });

  test("two polls at once end the session", async () => {
    const { sid } = await handshake();
    const first = poll(sid);
    await sleep(50);
    const second = await poll(sid);
    assert.equal(second.status, 400);
    assert.equal((await first).body, "1");
  });

  test("a payload over maxPayload is refused and closes the session", async () => {
    const { sid } = await handshake();
    const res = await send(sid, `4${"x".repeat(1000001)}`);
    assert.ok(res.status === 413 || res.status === 400, `status ${res.status}`);
    assert.equal((await poll(sid)).status, 400);
  });
});

describe("WebSocket", () => {
  function open(query = "EIO=4&transport=websocket") {
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}/socket.io/?${query}`);
    const messages = [];
    ws.on("message", (data, binary) => messages.push(binary ? data : data.toString()));
    const closed = new Promise((resolve) => ws.on("close", resolve));
    return { ws, messages, closed };
  }

  test("opens with the handshake and no upgrades, then serves Socket.IO", async () => {
    const { ws, messages } = open();
    await until(() => messages.length >= 1, 3000, "open packet");
    const openPacket = JSON.parse(messages[0].slice(1));
    assert.deepEqual(openPacket.upgrades, []);
    ws.send("40");
    await until(() => messages.some((m) => m.startsWith("40{")), 3000, "CONNECT answer");
    ws.send('42["message","hi"]');
    await until(() => messages.includes('42["message-back","hi"]'), 3000, "echo");
    ws.close();
  });

  const closingInputs = [
    ["garbage text", "\u0000garbage"],
    ["a frame over maxPayload", `4${"y".repeat(1000001)}`],
    ["a malformed Socket.IO packet", "42[oops"],
    ["a binary attachment nobody announced", Buffer.from([1, 2, 3])],
  ];
  for (const [what, frame] of closingInputs) {
    test(`closes on ${what}`, async () => {
      const { ws, messages, closed } = open();
      await until(() => messages.length >= 1, 3000, "open packet");
      ws.send("40");
      await until(() => messages.some((m) => typeof m === "string" && m.startsWith("40{")), 3000, "CONNECT answer");
      ws.send(frame);
      await closed;
    });
  }

  test("refuses an upgrade for a forged sid", async () => {
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}/socket.io/?EIO=4&transport=websocket&sid=forged`);
    const status = await new Promise((resolve) => {
      ws.on("unexpected-response", (_req, res) => resolve(res.statusCode));
      ws.on("open", () => resolve("opened"));
    });
    assert.equal(status, 400);
  });

  test("a client that stops answering pings is dropped while the others stay served", async () => {
    const healthy = connect(server.url, null, { transports: ["websocket"] });
    await connected(healthy);
    const { ws, messages, closed } = open();
    await until(() => messages.length >= 1, 3000, "open packet");
    ws.send("40");
    const started = Date.now();
    await closed; // never answers "2"
    assert.ok(Date.now() - started < 2000);
    const back = next(healthy, "message-back");
    healthy.emit("message", "still here");
    assert.deepEqual(await back, ["still here"]);
    healthy.close();
  });
});
