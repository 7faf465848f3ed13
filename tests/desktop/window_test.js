// Runs inside tavrel-desktop's window as page code (the body of an async function). Registers a new
// account and signs in through the portal's own pages, and calls a granted and a refused shell command
// through the page's message channel. @EMAIL@ and @PASSWORD@ are filled in by window_test.sh.
const email = '@EMAIL@';
const password = '@PASSWORD@';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Waits for a condition; the limit only turns a hang into a clear failure.
async function waitFor(what, check, limitMs = 60000) {
  const start = Date.now();
  for (;;) {
    const value = check();
    if (value) return value;
    if (Date.now() - start > limitMs) throw new Error(`timed out waiting for ${what} (at ${location.href})`);
    await sleep(50);
  }
}
function clickLink(path) {
  const link = waitFor(`a link to ${path}`, () => document.querySelector(`a[href="${path}"]`));
  return link.then((a) => a.click());
}
// React reads the value through the input's native setter, then sees the input event.
function fill(id, value) {
  const input = document.getElementById(id);
  if (!input) throw new Error(`no field #${id} on ${location.pathname}`);
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set.call(input, value);
  input.dispatchEvent(new Event('input', { bubbles: true }));
}
function submit() {
  document.querySelector('form button[type="submit"]').click();
}
let nextId = 0;
function invoke(family, command, args = {}) {
  const id = `call-${++nextId}`;
  return new Promise((resolve, reject) => {
    const onReply = (event) => {
      if (!event.detail || event.detail.id !== id) return;
      window.removeEventListener('tavrel:reply', onReply);
      if (event.detail.ok) resolve(event.detail.value);
      else reject(new Error(event.detail.error));
    };
    window.addEventListener('tavrel:reply', onReply);
    window.dispatchEvent(new CustomEvent('tavrel:invoke', { detail: { id, family, command, args } }));
  });
}
async function refusal(family, command, args = {}) {
  try {
    await invoke(family, command, args);
  } catch (error) {
    return error.message;
  }
  throw new Error(`${family}.${command} was answered`);
}

const result = {};
await waitFor('the landing page', () => location.pathname === '/landing' && document.querySelector('h1'));
result.landingHeading = document.querySelector('h1').textContent.trim();
// No scripting object of the shell among the page's globals: pages behave as in a browser.
result.globals = { desktop: typeof window.__DESKTOP__, webkit: typeof window.webkit };

const innerSize = await invoke('window', 'inner_size');
result.innerSize = `${innerSize.width}x${innerSize.height}`;
result.version = await invoke('app', 'version');
result.setSizeRefused = await refusal('window', 'set_size', { width: 100, height: 100 });
result.aiProbeRefused = await refusal('core', 'check_ai_availability');
result.templateUnsupported = await refusal('tray', 'set_icon_as_template', { rid: 1, asTemplate: true });

// A menu bar built by page code takes its place above the page.
const hello = await invoke('menu', 'new', { kind: 'MenuItem', options: { id: 'hello', text: 'Hello' } });
const file = await invoke('menu', 'new', { kind: 'Submenu', options: { text: 'File', items: [hello.rid] } });
const bar = await invoke('menu', 'new', { kind: 'Menu', options: { items: [file.rid] } });
await invoke('menu', 'set_as_window_menu', { rid: bar.rid });
let pageHeight = 600;
for (let i = 0; i < 400 && pageHeight >= 600; i++) {
  pageHeight = (await invoke('webview', 'webview_size')).height;
  if (pageHeight >= 600) await sleep(25);
}
result.menuBar = pageHeight < 600 && pageHeight > 500 ? 'shown' : `not shown (page height ${pageHeight})`;
const tray = await invoke('tray', 'new', { options: { id: 'window-test', tooltip: 'Tavrel' } });
result.tray = `${(await invoke('tray', 'get_by_id', { id: 'window-test' })) === tray.rid}:${await invoke('tray', 'remove_by_id', { id: 'window-test' })}`;

// An emitted event comes back to the listening window as a "tavrel:event" event.
await invoke('event', 'listen', { event: 'window-test' });
const received = new Promise((resolve) =>
  window.addEventListener('tavrel:event', (event) => resolve(event.detail), { once: true }),
);
const reached = await invoke('event', 'emit', { event: 'window-test', payload: { hello: 'desktop' } });
const delivered = await received;
result.event = `${reached}:${delivered.event}:${delivered.payload.hello}`;

await clickLink('/login');
await waitFor('the sign-in page', () => location.pathname === '/login' && document.getElementById('email'));
await clickLink('/register');
await waitFor('the registration page', () => location.pathname === '/register' && document.getElementById('name'));
fill('name', 'Desktop Tester');
fill('email', email);
fill('password', password);
fill('confirmPassword', password);
submit();
await waitFor('the registration to succeed', () =>
  document.body.textContent.includes('Registration Successful!') ||
  (document.querySelector('[role="alert"]')?.textContent ?? '').trim() || null,
);
if (!document.body.textContent.includes('Registration Successful!')) {
  throw new Error(`registration failed: ${document.querySelector('[role="alert"]').textContent.trim()}`);
}
await waitFor('the sign-in page after registering', () => location.pathname === '/login' && document.getElementById('password'));
fill('email', email);
fill('password', password);
submit();
await waitFor('the student dashboard', () => location.pathname === '/dashboard/student');
const session = await (await fetch('/api/auth/session')).json();
result.sessionEmail = session?.user?.email ?? null;
// Let the dashboard settle before the snapshot.
await waitFor('the dashboard content', () => document.querySelector('main, h1, h2'));
await sleep(500);
result.finalPath = location.pathname;
return result;
