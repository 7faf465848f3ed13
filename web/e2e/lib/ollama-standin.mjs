// Starts the stand-in Ollama server of the server tests (tests/services/ollama_standin.py) on a free
// loopback port, as the AI service of an end-to-end run; it stops when this process ends.
import { spawn } from 'node:child_process';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const script = path.resolve(here, '../../../tests/services/ollama_standin.py');

export function startOllamaStandIn(args = []) {
  const child = spawn('python3', [script, '--port', '0', '--stop-on-stdin-close', ...args], {
    stdio: ['pipe', 'pipe', 'inherit'],
  });
  return new Promise((resolve, reject) => {
    let seen = '';
    child.stdout.on('data', (chunk) => {
      seen += chunk.toString();
      const match = seen.match(/listening on 127\.0\.0\.1:(\d+)\n/);
      if (match) {
        resolve({
          baseUrl: `http://127.0.0.1:${match[1]}`,
          stop: () => child.stdin.end(),
        });
      }
    });
    child.on('exit', (code) => reject(new Error(`the Ollama stand-in exited early (${code})`)));
  });
}
