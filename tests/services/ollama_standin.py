#!/usr/bin/env python3
"""A stand-in for a local Ollama server, for tests. Python 3 standard library only.

Speaks Ollama's wire format on loopback:
  GET  /api/tags         the model list
  POST /api/pull         a model download, streamed as newline-delimited JSON progress lines
  GET  /v1/models        the OpenAI-compatible model list (the key is demanded as for completions)
  GET  /api/version      {"version": ...}
  POST /api/chat         chat, whole ("stream": false) or newline-delimited JSON (the default)
  POST /api/generate     completion of a prompt, whole or streamed the same way
  POST /api/embeddings   a deterministic vector for a prompt
  POST /v1/chat/completions  the OpenAI-compatible form, whole or as server-sent events; with
                         --api-key it demands "Authorization: Bearer <key>"
and, for tests to inspect what reached it:
  GET  /_standin/requests     every request body received so far (JSON list of {path, body})

Replies are deterministic: "Reply from <model> to <n> messages: <last content>" for chat,
"Reply from <model>: <prompt>" for generate. Streams send the reply word by word.

Special models (always listed):
  standin-slow     waits --slow-seconds before answering (for time-out tests)
  standin-error    answers 500 {"error": "..."}
  standin-garbage  answers 200 with a body that is not JSON
  standin-split    streams "Čaša čaja" cut awkwardly: a line across two writes, a "č" split between
                   writes, several lines in one write; keeps the connection open after the done line
                   until the client closes it
  standin-midfail  streams one piece, then an {"error": ...} line
  standin-drip     streams a piece every --drip-seconds until the client goes away (for at most five
                   minutes), then records {"path": "/api/chat", "body": "aborted"}
  standin-quiz     answers a JSON quiz wrapped in a sentence

Start: ollama_standin.py [--port 0] [--models a,b] [--api-key KEY] [--slow-seconds 30]
It prints "listening on 127.0.0.1:<port>" once it accepts connections, and stops on SIGTERM or
when its standard input closes (with --stop-on-stdin-close).
"""

import argparse
import hashlib
import json
import signal
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

SPECIAL_MODELS = ["standin-slow", "standin-error", "standin-garbage", "standin-split", "standin-midfail",
                  "standin-drip", "standin-quiz"]
QUIZ = {"title": "Fotosinteza", "questions": [
    {"question": "Kaj rastline potrebujejo za fotosintezo?",
     "options": ["Svetlobo", "Temo", "Sol", "Pesek"], "correctAnswer": 0},
    {"question": "Kje poteka fotosinteza?",
     "options": ["V koreninah", "V kloroplastih"], "correctAnswer": 1}]}
DEFAULT_MODELS = ["llama2", "llama2:latest", "mistral:7b", "nomic-embed-text"]
CREATED_AT = "2024-01-01T00:00:00.000000Z"


def model_entry(name):
    digest = hashlib.sha256(name.encode()).hexdigest()
    return {
        "name": name,
        "model": name,
        "modified_at": CREATED_AT,
        "size": 3825819519,
        "digest": digest,
        "details": {
            "format": "gguf",
            "family": "llama",
            "families": ["llama"],
            "parameter_size": "7B",
            "quantization_level": "Q4_0",
        },
    }


def chat_reply(model, messages):
    last = ""
    if isinstance(messages, list) and messages and isinstance(messages[-1], dict):
        content = messages[-1].get("content")
        last = content if isinstance(content, str) else json.dumps(content)
    count = len(messages) if isinstance(messages, list) else 0
    return f"Reply from {model} to {count} messages: {last}"


def pieces(text):
    """The reply cut into word-sized pieces that join back to the whole text."""
    words = text.split(" ")
    return [w if i == len(words) - 1 else w + " " for i, w in enumerate(words)]


def embedding(prompt, size=8):
    digest = hashlib.sha256(prompt.encode()).digest()
    return [round((b - 128) / 128.0, 6) for b in digest[:size]]


class StandIn(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "ollama-standin/1.0"

    def log_message(self, fmt, *args):  # keep test output quiet
        pass

    # --- plumbing -------------------------------------------------------------------------
    def send_json(self, status, value):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def start_chunked(self, content_type):
        self.send_response(200)
        self.send_header("Content-Type", content_type)
        self.send_header("Transfer-Encoding", "chunked")
        self.end_headers()

    def chunk(self, data):
        if isinstance(data, str):
            data = data.encode()
        self.wfile.write(b"%x\r\n%s\r\n" % (len(data), data))
        self.wfile.flush()

    def end_chunked(self):
        self.wfile.write(b"0\r\n\r\n")
        self.wfile.flush()

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length) if length > 0 else b""
        self.server.record(self.path, raw)
        try:
            return json.loads(raw or b"null")
        except ValueError:
            return None

    def known(self, model):
        # As Ollama: a name without a tag means its ":latest".
        return model in self.server.models or (":" not in model and model + ":latest" in self.server.models)

    def special(self, model):
        """Answers the special models' behaviours; returns True when it answered."""
        if model == "standin-slow":
            time.sleep(self.server.slow_seconds)
            return False
        if model == "standin-error":
            self.send_json(500, {"error": "the stand-in was asked to fail"})
            return True
        if model == "standin-garbage":
            body = b"this is not json"
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return True
        return False

    # --- routes ---------------------------------------------------------------------------
    def do_GET(self):
        if self.path == "/api/tags":
            self.send_json(200, {"models": [model_entry(m) for m in self.server.models]})
        elif self.path == "/api/version":
            self.send_json(200, {"version": "0.0.0-standin"})
        elif self.path == "/v1/models":
            if self.refuse_key():
                return
            self.send_json(200, {"object": "list", "data": [
                {"id": m, "object": "model", "owned_by": "standin"} for m in self.server.models]})
        elif self.path == "/_standin/requests":
            with self.server.lock:
                self.send_json(200, list(self.server.requests))
        elif self.path == "/":
            body = b"Ollama is running"
            self.send_response(200)
            self.send_header("Content-Type", "text/plain")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        else:
            self.send_json(404, {"error": "not found"})

    def do_POST(self):
        body = self.read_body()
        if not isinstance(body, dict):
            self.send_json(400, {"error": "invalid request body"})
            return
        if self.path == "/api/chat":
            self.chat(body)
        elif self.path == "/api/generate":
            self.generate(body)
        elif self.path == "/api/pull":
            self.pull(body)
        elif self.path in ("/api/embeddings", "/api/embed"):
            self.embeddings(body)
        elif self.path == "/v1/chat/completions":
            self.completions(body)
        else:
            self.send_json(404, {"error": "not found"})

    def listed_model(self, body):
        """The request's model when listed and not answered by a special behaviour; else None."""
        model = body.get("model")
        if not isinstance(model, str) or not self.known(model):
            self.send_json(404, {"error": f"model '{model}' not found, try pulling it first"})
            return None
        return None if self.special(model) else model

    def chat(self, body):
        model = self.listed_model(body)
        if model is None:
            return
        messages = body.get("messages")
        if not isinstance(messages, list):
            self.send_json(400, {"error": "messages must be a list"})
            return
        if model == "standin-quiz":
            text = "Here is your quiz: " + json.dumps(QUIZ) + " Good luck!"
        else:
            text = chat_reply(model, messages)
        streamed = body.get("stream", True) is not False
        if streamed and model in ("standin-split", "standin-midfail", "standin-drip"):
            self.scripted_stream(model)
            return
        if not streamed:
            self.send_json(200, {
                "model": model, "created_at": CREATED_AT,
                "message": {"role": "assistant", "content": text},
                "done_reason": "stop", "done": True,
                "total_duration": 1000, "eval_count": len(pieces(text)),
            })
            return
        self.start_chunked("application/x-ndjson")
        for piece in pieces(text):
            self.chunk(json.dumps({"model": model, "created_at": CREATED_AT,
                                   "message": {"role": "assistant", "content": piece},
                                   "done": False}) + "\n")
        self.chunk(json.dumps({"model": model, "created_at": CREATED_AT,
                               "message": {"role": "assistant", "content": ""},
                               "done_reason": "stop", "done": True}) + "\n")
        self.end_chunked()

    def scripted_stream(self, model):
        def line(content, done=False):
            return json.dumps({"model": model, "message": {"role": "assistant", "content": content},
                               "done": done}, ensure_ascii=False) + "\n"
        self.start_chunked("application/x-ndjson")
        if model == "standin-split":
            first, second = line("Čaša "), line("\u010daja")  # the second spelled with its own "č"
            raw = (first + second).encode()
            cut = len(first.encode()) + second.encode().index("\u010d".encode()) + 1  # inside "č"
            self.chunk(raw[:10])             # a line across two writes
            self.chunk(raw[10:cut])          # ... and a "č" split between writes
            self.chunk(raw[cut:] + line("", True).encode() + line("ignored after done").encode())
            try:  # held open after done: the reader must stop by itself
                while self.rfile.read(1):
                    pass
            except OSError:
                pass
            return
        if model == "standin-midfail":
            self.chunk(line("Začetek "))
            self.chunk(json.dumps({"error": "the model stopped unexpectedly"}) + "\n")
            self.end_chunked()
            return
        try:
            # Until the client goes away, however long a busy machine takes to notice: a fixed
            # count would end the answer normally before a slow cancel and nothing would be recorded.
            pieces = max(100, int(300 / max(self.server.drip_seconds, 0.001)))
            for i in range(pieces):
                self.chunk(line(f"kos{i} "))
                time.sleep(self.server.drip_seconds)
            self.chunk(line("", True))
            self.end_chunked()
        except OSError:
            self.server.record("/api/chat", b'"aborted"')

    def pull(self, body):
        name = body.get("name") or body.get("model")
        if not isinstance(name, str) or not name:
            self.send_json(400, {"error": "name is required"})
            return
        self.start_chunked("application/x-ndjson")
        if name == "standin-missing":
            self.chunk(json.dumps({"status": "pulling manifest"}) + "\n")
            self.chunk(json.dumps({"error": "pull model manifest: file does not exist"}) + "\n")
            self.end_chunked()
            return
        total = 4 * 1024 * 1024
        lines = [{"status": "pulling manifest"}]
        lines += [{"status": "downloading", "digest": "sha256:0", "total": total, "completed": c}
                  for c in (0, total // 2, total)]
        lines += [{"status": "verifying sha256 digest"}, {"status": "success"}]
        # two lines in one write, then one per write
        self.chunk(json.dumps(lines[0]) + "\n" + json.dumps(lines[1]) + "\n")
        for entry in lines[2:]:
            self.chunk(json.dumps(entry) + "\n")
        self.end_chunked()
        with self.server.lock:
            if name not in self.server.models:
                self.server.models.insert(0, name)

    def generate(self, body):
        model = self.listed_model(body)
        if model is None:
            return
        prompt = body.get("prompt")
        text = f"Reply from {model}: {prompt if isinstance(prompt, str) else ''}"
        if body.get("stream", True) is False:
            self.send_json(200, {"model": model, "created_at": CREATED_AT, "response": text, "done": True})
            return
        self.start_chunked("application/x-ndjson")
        for piece in pieces(text):
            self.chunk(json.dumps({"model": model, "created_at": CREATED_AT, "response": piece,
                                   "done": False}) + "\n")
        self.chunk(json.dumps({"model": model, "created_at": CREATED_AT, "response": "", "done": True}) + "\n")
        self.end_chunked()

    def embeddings(self, body):
        model = self.listed_model(body)
        if model is None:
            return
        prompt = body.get("prompt", body.get("input", ""))
        if not isinstance(prompt, str):
            prompt = json.dumps(prompt)
        self.send_json(200, {"embedding": embedding(prompt)})

    def refuse_key(self):
        """Answers 401 when a key is demanded and not given; True when it answered."""
        key = self.server.api_key
        if key is not None and self.headers.get("Authorization") != f"Bearer {key}":
            self.send_json(401, {"error": {"message": "Incorrect API key provided", "type": "invalid_request_error"}})
            return True
        return False

    def completions(self, body):
        if self.refuse_key():
            return
        model = body.get("model")
        if not isinstance(model, str):
            self.send_json(400, {"error": {"message": "model is required"}})
            return
        if self.special(model):
            return
        text = chat_reply(model, body.get("messages"))
        if not body.get("stream"):
            self.send_json(200, {
                "id": "chatcmpl-standin", "object": "chat.completion", "created": 1704067200, "model": model,
                "choices": [{"index": 0, "message": {"role": "assistant", "content": text},
                             "finish_reason": "stop"}],
            })
            return
        self.start_chunked("text/event-stream")
        for piece in pieces(text):
            event = {"id": "chatcmpl-standin", "object": "chat.completion.chunk", "model": model,
                     "choices": [{"index": 0, "delta": {"content": piece}, "finish_reason": None}]}
            self.chunk("data: " + json.dumps(event) + "\n\n")
        self.chunk("data: [DONE]\n\n")
        self.end_chunked()


class StandInServer(ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, address, models, api_key, slow_seconds, drip_seconds=0.2):
        super().__init__(address, StandIn)
        self.drip_seconds = drip_seconds
        self.models = models
        self.api_key = api_key
        self.slow_seconds = slow_seconds
        self.lock = threading.Lock()
        self.requests = []

    def record(self, path, raw):
        with self.lock:
            try:
                body = json.loads(raw) if raw else None
            except ValueError:
                body = raw.decode("utf-8", "replace")
            self.requests.append({"path": path, "body": body})
            del self.requests[:-200]  # keep the newest only


def main():
    parser = argparse.ArgumentParser(description="Stand-in Ollama server for tests")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0, help="0 picks a free port")
    parser.add_argument("--models", default=",".join(DEFAULT_MODELS),
                        help="comma-separated model names to list (the special models are always added)")
    parser.add_argument("--api-key", default=None, help="demand this bearer key on /v1/chat/completions")
    parser.add_argument("--slow-seconds", type=float, default=30.0)
    parser.add_argument("--drip-seconds", type=float, default=0.2)
    parser.add_argument("--stop-on-stdin-close", action="store_true",
                        help="exit when standard input reaches its end (the parent went away)")
    args = parser.parse_args()
    if args.host not in ("127.0.0.1", "::1", "localhost"):
        parser.error("the stand-in listens on loopback only")

    models = [m for m in args.models.split(",") if m] + SPECIAL_MODELS
    server = StandInServer((args.host, args.port), models, args.api_key, args.slow_seconds, args.drip_seconds)
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown, daemon=True).start())
    if args.stop_on_stdin_close:
        def watch_stdin():
            while sys.stdin.buffer.read(4096):
                pass
            server.shutdown()
        threading.Thread(target=watch_stdin, daemon=True).start()
    print(f"listening on {args.host}:{server.server_address[1]}", flush=True)
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
