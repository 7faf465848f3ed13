// End-to-end tests: starts tavrel-server (TAVREL_SERVER_BIN, default ../build/server/tavrel-server)
// with a fresh store, drives Debian's Chromium through the built client, stops the server.
// Usage: npm run e2e [-- name-filter]
import { mkdirSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser } from './lib/browser.mjs';
import { startOllamaStandIn } from './lib/ollama-standin.mjs';
import { startConferenceStandIn } from './lib/conference-standin.mjs';
import { runSuites } from './lib/harness.mjs';
import { startServer } from './lib/server.mjs';
import accessibility from './tests/accessibility.mjs';
import admin from './tests/admin.mjs';
import aiAssistant from './tests/ai-assistant.mjs';
import auth from './tests/auth.mjs';
import pages from './tests/pages.mjs';
import routing from './tests/routing.mjs';
import portal from './tests/portal.mjs';
import studentDashboard from './tests/student-dashboard.mjs';
import studentTools from './tests/student-tools.mjs';
import teacherDashboard from './tests/teacher-dashboard.mjs';
import studentProgress from './tests/student-progress.mjs';
import studentOffline from './tests/student-offline.mjs';
import observerLinks from './tests/observer-links.mjs';
import community from './tests/community.mjs';
import studyGroups from './tests/study-groups.mjs';
import canvas from './tests/canvas.mjs';
import video from './tests/video.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(here, '..');
const artifactsDir = path.join(here, 'artifacts');
const bin = path.resolve(webDir, process.env.TAVREL_SERVER_BIN ?? '../build/server/tavrel-server');

const suites = [
  ['pages', pages],
  ['auth', auth],
  ['admin', admin],
  ['routing', routing],
  ['portal', portal],
  ['accessibility', accessibility],
  ['student-dashboard', studentDashboard],
  ['student-tools', studentTools],
  ['teacher-dashboard', teacherDashboard],
  ['student-progress', studentProgress],
  ['student-offline', studentOffline],
  ['observer-links', observerLinks],
  ['ai-assistant', aiAssistant],
  ['community', community],
  ['study-groups', studyGroups],
  ['canvas', canvas],
  ['video', video],
];

async function main() {
  mkdirSync(artifactsDir, { recursive: true });
  // The AI service of the run: the stand-in Ollama server, with a secret for saved API keys.
  const ollama = await startOllamaStandIn();
  process.env.OLLAMA_BASE_URL = ollama.baseUrl;
  process.env.AI_SETTINGS_SECRET ??= 'e2e-ai-settings-secret';
  // The video conference service of the run: the loopback stand-in of its embedding script.
  const conference = await startConferenceStandIn();
  process.env.JITSI_HOST = conference.host;
  const server = await startServer({
    bin,
    webRoot: path.join(webDir, 'dist'),
    logFile: path.join(artifactsDir, 'server.log'),
  }).catch((error) => {
    console.error(`e2e: ${error.message}`);
    process.exit(1);
  });
  let browser;
  let outcome = { passed: 0, failed: 1 };
  try {
    browser = await launchBrowser();
    console.log(`e2e against ${server.baseUrl}`);
    outcome = await runSuites({ suites, browser, server, artifactsDir, filter: process.argv[2] });
  } finally {
    await browser?.close();
    await server.stop();
    ollama.stop();
    await conference.stop();
  }
  console.log(
    `${outcome.passed} passed, ${outcome.failed} failed` +
      (outcome.skipped ? `, ${outcome.skipped} skipped` : ''),
  );
  process.exit(outcome.failed === 0 && outcome.passed > 0 ? 0 : 1);
}

await main();
