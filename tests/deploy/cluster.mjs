// Three tavrel-server processes on one PostgreSQL and one Redis, behind nginx running the shipped
// configuration (deploy/nginx/tavrel.conf with this run's ports), all on loopback. Used by the cluster
// tests and by the fault and load scripts under bench/.
import { execFileSync, spawn } from "node:child_process";
import { chmodSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { TavrelServer, freePort, until } from "../realtime/helpers.mjs";

const here = path.dirname(fileURLToPath(import.meta.url));
const repo = path.resolve(here, "../..");
export const servicesDir = path.join(repo, "tests/services");
const nginxBin = process.env.TAVREL_NGINX_BIN ?? "/usr/sbin/nginx";
const shippedPorts = [3001, 3002, 3003];

// Starts a throwaway service (tests/services/NAME.sh) and returns its URL and a stop function.
export function startService(name, instance) {
  const env = { ...process.env, TAVREL_SERVICE_INSTANCE: instance };
  const script = path.join(servicesDir, `${name}.sh`);
  const url = execFileSync(script, ["start"], { env, encoding: "utf8" }).trim();
  return { url, env, script, stop: () => execFileSync(script, ["stop"], { env }) };
}

// The shipped nginx configuration, pointed at `ports` and listening on loopback at `listenPort`.
export function renderNginxConfig(ports, listenPort) {
  let text = readFileSync(path.join(repo, "deploy/nginx/tavrel.conf"), "utf8");
  shippedPorts.forEach((shipped, i) => {
    text = text.replaceAll(`127.0.0.1:${shipped}`, `127.0.0.1:${ports[i]}`);
  });
  text = text.replace(/^\s*listen \[::\]:80;\n/m, "").replace(/listen 80;/, `listen 127.0.0.1:${listenPort};`);
  if (text.includes(":300")) throw new Error("the nginx configuration names ports this test does not replace");
  return text;
}

export class Nginx {
  constructor(ports) {
    this.ports = ports;
    this.dir = mkdtempSync(path.join(tmpdir(), "tavrel-nginx-"));
  }

  get url() {
    return `http://127.0.0.1:${this.port}`;
  }

  async start() {
    this.port = await freePort();
    const temp = path.join(this.dir, "temp");
    mkdirSync(temp);
    // nginx's workers drop to an unprivileged user when started as root: they must reach the folders.
    chmodSync(this.dir, 0o755);
    chmodSync(temp, 0o777);
    writeFileSync(path.join(this.dir, "tavrel.conf"), renderNginxConfig(this.ports, this.port));
    writeFileSync(
      path.join(this.dir, "nginx.conf"),
      `daemon off;
worker_processes 1;
pid ${this.dir}/nginx.pid;
error_log ${this.dir}/error.log warn;
events { worker_connections 1024; }
http {
  access_log off;
  client_body_temp_path ${temp}/body;
  proxy_temp_path ${temp}/proxy;
  fastcgi_temp_path ${temp}/fastcgi;
  uwsgi_temp_path ${temp}/uwsgi;
  scgi_temp_path ${temp}/scgi;
  include ${this.dir}/tavrel.conf;
}
`,
    );
    this.child = spawn(nginxBin, ["-p", this.dir, "-c", path.join(this.dir, "nginx.conf")], {
      stdio: ["ignore", "pipe", "pipe"],
    });
    this.output = "";
    this.child.stdout.on("data", (d) => (this.output += d));
    this.child.stderr.on("data", (d) => (this.output += d));
    this.exited = new Promise((resolve) => this.child.on("exit", resolve));
    await until(
      async () => {
        if (this.child.exitCode !== null) throw new Error(`nginx exited: ${this.output}`);
        return fetch(`${this.url}/api/health`).then(
          (r) => r.status === 200,
          () => false,
        );
      },
      15000,
      "nginx",
    );
    return this;
  }

  async stop() {
    if (this.child && this.child.exitCode === null) {
      this.child.kill("SIGQUIT");
      await this.exited;
    }
    rmSync(this.dir, { recursive: true, force: true });
  }
}

// The cluster: PostgreSQL, Redis, three servers in one shared working folder, nginx in front.
export class Cluster {
  constructor({ serverEnv = {}, size = 3 } = {}) {
    this.serverEnv = serverEnv;
    this.size = size;
  }

  async start() {
    this.instance = `cluster-${process.pid}`;
    this.postgres = startService("postgres", this.instance);
    this.redis = startService("redis", this.instance);
    this.dir = mkdtempSync(path.join(tmpdir(), "tavrel-cluster-"));
    const env = {
      DATABASE_URL: this.postgres.url,
      REDIS_URL: this.redis.url,
      TRUST_PROXY: "1",
      UPLOAD_DIR: path.join(this.dir, "uploads"),
      ...this.serverEnv,
    };
    this.servers = [];
    for (let i = 0; i < this.size; i++) {
      const server = new TavrelServer({ dir: this.dir, env });
      // Rate limits stay on: they are under test.
      delete server.env.DESKTOP_ENV_PLATFORM;
      this.servers.push(server);
    }
    // One after the other: the first migrates the empty store.
    for (const server of this.servers) await server.start();
    this.nginx = await new Nginx(this.servers.map((s) => s.port)).start();
    return this;
  }

  get url() {
    return this.nginx.url;
  }

  // Signs in through nginx; returns { id, name, cookie }.
  signIn(email, password = "Secret-password-1") {
    return TavrelServer.prototype.signIn.call({ url: this.url }, email, password);
  }

  async api(method, route, user, body, headers = {}) {
    return TavrelServer.prototype.api.call({ url: this.url }, method, route, user, body, headers);
  }

  async stop() {
    await this.nginx?.stop();
    for (const server of this.servers ?? []) await server.stop();
    this.redis?.stop();
    this.postgres?.stop();
    if (this.dir) rmSync(this.dir, { recursive: true, force: true });
  }
}

// One HTTP request from a chosen loopback source address (nginx then sees a client of that address);
// returns { status, headers, body }.
export function requestFrom(localAddress, url, { method = "GET", headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers, localAddress, agent: false }, (res) => {
      let text = "";
      res.setEncoding("utf8");
      res.on("data", (d) => (text += d));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: text }));
    });
    req.on("error", reject);
    req.end(body);
  });
}
