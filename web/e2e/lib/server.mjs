// Starts tavrel-server for a test run: its own temp working directory, a fresh SQLite store, a
// port chosen by the system, and the built client in web/dist. stop() ends it and removes the temp dir.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import {
  createWriteStream,
  existsSync,
  mkdirSync,
  mkdtempSync,
  rmSync,
  writeFileSync,
} from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

const STARTUP_TIMEOUT_MS = 30_000;

export async function startServer({ bin, webRoot, logFile }) {
  if (!existsSync(bin))
    throw new Error(`tavrel-server not found at ${bin} (set TAVREL_SERVER_BIN)`);
  if (!existsSync(path.join(webRoot, 'index.html'))) {
    throw new Error(`${webRoot}/index.html is missing: run "npm run build" first`);
  }
  const cwd = mkdtempSync(path.join(tmpdir(), 'tavrel-e2e-'));
  const env = {
    ...process.env,
    SESSION_SECRET: randomBytes(32).toString('hex'),
    DATABASE_URL: `file:${path.join(cwd, 'e2e.db')}`,
    WEB_ROOT: webRoot,
    LOG_LEVEL: process.env.LOG_LEVEL ?? 'warn',
    BCRYPT_COST: '4', // test accounts need no costly password hashes
  };
  // Rate limiting stays off: no KV store is configured for the run.
  delete env.KV_REST_API_URL;
  delete env.KV_REST_API_TOKEN;
  delete env.REDIS_URL;
  delete env.PORT;

  const log = createWriteStream(logFile);
  const child = spawn(bin, ['serve', '--host', '127.0.0.1', '--port', '0'], {
    cwd,
    env,
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stderr.pipe(log);

  const started = new Promise((resolve, reject) => {
    let seen = ''; // kept only until the address shows up
    const timer = setTimeout(
      () => reject(new Error('tavrel-server did not start in time')),
      STARTUP_TIMEOUT_MS,
    );
    child.stdout.on('data', (chunk) => {
      log.write(chunk);
      if (seen === null) return;
      seen += chunk.toString();
      // The whole line: a read may end inside the port.
      const match = seen.match(/listening on (http:\/\/[\d.]+:\d+)\n/);
      if (match) {
        clearTimeout(timer);
        seen = null;
        resolve(match[1]);
      }
    });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`tavrel-server exited early with code ${code}; see ${logFile}`));
    });
  });
  let baseUrl;
  try {
    baseUrl = await started;
    await waitForHealth(baseUrl);
  } catch (error) {
    // A server that never came up is not left behind.
    if (child.exitCode === null) child.kill('SIGKILL');
    log.end();
    rmSync(cwd, { recursive: true, force: true });
    throw error;
  }

  const adminSwitch = path.join(cwd, '.admin', '.enabled');
  return {
    baseUrl,
    cwd,
    /**
     * Creates an account through the command line tool, the only way to make an ADMIN; `teacher`
     * (an e-mail) makes that teacher responsible for a new student, as an administrator does.
     */
    createUser: ({ email, name, role, password, teacher }) =>
      runCreateUser(
        bin,
        { cwd, env },
        [
          '--email',
          email,
          '--name',
          name,
          '--role',
          role,
          ...(teacher ? ['--teacher', teacher] : []),
        ],
        password,
      ),
    setAdminPages(enabled) {
      if (enabled) {
        mkdirSync(path.dirname(adminSwitch), { recursive: true });
        writeFileSync(adminSwitch, '');
      } else {
        rmSync(adminSwitch, { force: true });
      }
    },
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        const timer = setTimeout(() => child.kill('SIGKILL'), 5000);
        await exited;
        clearTimeout(timer);
      }
      log.end();
      rmSync(cwd, { recursive: true, force: true });
    },
  };
}

async function waitForHealth(baseUrl) {
  const deadline = Date.now() + STARTUP_TIMEOUT_MS;
  for (;;) {
    try {
      const response = await fetch(`${baseUrl}/api/health`);
      if (response.ok) return;
    } catch {
      // not accepting connections yet
    }
    if (Date.now() > deadline) throw new Error('tavrel-server never answered /api/health');
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

function runCreateUser(bin, { cwd, env }, args, password) {
  return new Promise((resolve, reject) => {
    const child = spawn(bin, ['create-user', ...args], {
      cwd,
      env,
      stdio: ['pipe', 'pipe', 'pipe'],
    });
    let output = '';
    child.stdout.on('data', (chunk) => (output += chunk));
    child.stderr.on('data', (chunk) => (output += chunk));
    child.on('exit', (code) =>
      code === 0 ? resolve(output) : reject(new Error(`create-user failed (${code}): ${output}`)),
    );
    child.stdin.end(`${password}\n`);
  });
}
