// The same study-room relay as tavrel-server's, on the npm socket.io server, for comparison.
import { createServer } from "node:http";
import { randomUUID } from "node:crypto";
import { Server } from "socket.io";

const port = Number(process.argv[2] ?? 3100);
const httpServer = createServer();
const io = new Server(httpServer, { maxHttpBufferSize: 1e6, pingInterval: 25000, pingTimeout: 20000 });
io.on("connection", (socket) => {
  socket.on("join-study-room", (payload, ack) => {
    if (typeof payload?.roomId !== "string") return;
    socket.join(`study-room:${payload.roomId}`);
    if (typeof ack === "function") ack({ ok: true });
  });
  socket.on("send-room-message", (payload) => {
    if (typeof payload?.roomId !== "string" || typeof payload.message !== "string") return;
    const content = payload.message.trim();
    if (!content || content.length > 1000) return;
    io.to(`study-room:${payload.roomId}`).emit("message-received", {
      roomId: payload.roomId,
      message: {
        id: randomUUID(),
        userId: "bench",
        userName: "Bench",
        content,
        timestamp: new Date().toISOString(),
        type: "text",
      },
    });
  });
});
httpServer.listen(port, "127.0.0.1", () => console.log(`relay listening on ${port}`));
process.on("SIGTERM", () => process.exit(0));
