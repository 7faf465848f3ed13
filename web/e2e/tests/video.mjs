// The video hub and meeting rooms in the browser, against the loopback stand-in of the conference
// service's embedding script (it records the calls made on it and fires the conference's events).
import assert from 'node:assert/strict';
import { api, expectPath, expectText, newAccount, signIn } from '../lib/flows.mjs';
import { createSuite } from '../lib/harness.mjs';

const suite = createSuite();
export default suite;

const PASSWORD = 'watch and learn 42';
const MEDIA = 'https://media.example.org';

const account = (server, role, name) => newAccount(server, role, name, PASSWORD);

/** A minute of silence as a WAV file: something the media element really plays. */
function silentWav(seconds = 60, rate = 8000) {
  const samples = seconds * rate;
  const wav = Buffer.alloc(44 + samples);
  wav.write('RIFF', 0);
  wav.writeUInt32LE(36 + samples, 4);
  wav.write('WAVEfmt ', 8);
  wav.writeUInt32LE(16, 16);
  wav.writeUInt16LE(1, 20); // PCM
  wav.writeUInt16LE(1, 22); // mono
  wav.writeUInt32LE(rate, 24);
  wav.writeUInt32LE(rate, 28);
  wav.writeUInt16LE(1, 32);
  wav.writeUInt16LE(8, 34);
  wav.write('data', 36);
  wav.writeUInt32LE(samples, 40);
  wav.fill(128, 44);
  return wav;
}

/** Recordings linked from outside are answered here: no traffic leaves the machine. */
async function serveRecordings(page) {
  const body = silentWav();
  await page.route(`${MEDIA}/**`, (route) =>
    route.fulfill({ status: 200, contentType: 'audio/wav', body }),
  );
}

async function signedIn(context, server, email) {
  const page = await context.newPage();
  await serveRecordings(page);
  await signIn(page, email, PASSWORD);
  await page.waitForURL((url) => url.pathname.startsWith('/dashboard'));
  return page;
}

const conference = (page, fn, arg) => page.evaluate(fn, arg);
const liveTracks = (page) => conference(page, () => window.__conference?.liveTracks() ?? 0);
const participants = (page, count) =>
  page.waitForFunction(
    (n) => document.querySelector('[aria-label="Participants"]')?.textContent === String(n),
    count,
  );

suite.test(
  'a teacher publishes a recording and a live session; the course sees both, an outsider neither',
  async ({ page, context, server }) => {
    const teacherEmail = await account(server, 'TEACHER', 'Marko Predavatelj');
    const studentEmail = await newAccount(server, 'STUDENT', 'Vida Gledalka', PASSWORD, {
      teacher: teacherEmail,
    });
    const outsiderEmail = await account(server, 'STUDENT', 'Zunanji Gost');
    await serveRecordings(page);
    await signIn(page, teacherEmail, PASSWORD);
    await expectPath(page, '/dashboard/teacher');
    const course = await api(page, 'POST', '/api/courses', { title: 'Biologija', description: '' });
    assert.equal(course.status, 201);
    const added = await api(page, 'POST', '/api/course-members', {
      courseId: course.body.id,
      email: studentEmail,
    });
    assert.ok(added.status < 300, `course-members answered ${added.status}`);

    // Publishing through the hub's dialog: a recording, then a live session.
    await page.goto('/video');
    await page.getByRole('heading', { name: 'Video Hub' }).waitFor();
    const publish = async ({ title, url, live }) => {
      await page.getByRole('button', { name: 'Create Video' }).click();
      const dialog = page.getByRole('dialog', { name: 'Create Video Content' });
      await dialog.getByLabel('Title').fill(title);
      await dialog.getByLabel('Course (Optional)').click();
      await page.getByRole('option', { name: 'Biologija' }).click();
      if (live) await dialog.getByLabel('Live session (opens a meeting room)').check();
      if (url) await dialog.getByLabel('Video URL').fill(url);
      await dialog.getByLabel('Description').fill(`${title} for the class`);
      await dialog.getByRole('button', { name: 'Create Video' }).click();
      await dialog.waitFor({ state: 'detached' });
    };
    await publish({ title: 'Fotosinteza', url: `${MEDIA}/fotosinteza.wav` });
    await page.getByRole('button', { name: 'Play Fotosinteza' }).waitFor();
    await publish({ title: 'Vprašanja v živo', live: true });
    const other = await api(page, 'POST', '/api/materials/video', {
      title: 'Dihanje',
      courseId: course.body.id,
      url: `${MEDIA}/dihanje.wav`,
      duration: 65,
    });
    assert.equal(other.status, 201);
    await page.getByRole('tab', { name: 'All Videos' }).click();
    for (const title of ['Fotosinteza', 'Vprašanja v živo', 'Dihanje'])
      await page.getByText(title, { exact: true }).waitFor();

    // The enrolled student: both appear; the recording plays and takes notes that stay with it.
    const studentContext = await context.browser().newContext({ baseURL: server.baseUrl });
    const outsiderContext = await context.browser().newContext({ baseURL: server.baseUrl });
    try {
      const student = await signedIn(studentContext, server, studentEmail);
      await student.goto('/video');
      assert.equal(await student.getByRole('button', { name: 'Create Video' }).count(), 0);
      const card = student.getByTestId('video-card').filter({ hasText: 'Fotosinteza' });
      await card.getByText('Course: Biologija').waitFor();
      await card.getByText('Not watched').waitFor();
      await student
        .getByTestId('video-card')
        .filter({ hasText: 'Dihanje' })
        .getByText('1:05', { exact: true })
        .waitFor();

      await card.getByRole('button', { name: 'Play Fotosinteza' }).click();
      let player = student.getByRole('dialog', { name: 'Fotosinteza' });
      await player.getByRole('button', { name: 'Play', exact: true }).click();
      await student.waitForFunction(
        () => document.querySelector('[data-testid="video-player-media"]').currentTime > 0,
      );
      await player.getByRole('button', { name: 'Pause', exact: true }).click();
      await player.getByRole('button', { name: 'Add Note' }).click();
      const adding = student.getByRole('dialog', { name: /^Add Note at \d+:\d\d$/ });
      await adding.getByPlaceholder('Write your note here...').fill('Klorofil vpija svetlobo');
      await adding.getByRole('button', { name: 'Add Note' }).click();
      await player.getByText('Klorofil vpija svetlobo').waitFor();
      await player.getByText('Video Notes (1)').waitFor();
      await student.keyboard.press('Escape');
      await card.getByText('Watched', { exact: true }).waitFor();
      await card.getByText('1 notes').waitFor();

      // The note survives a reload, is kept under this user and video, and no other video shows it.
      await student.reload();
      const studentId = (await api(student, 'GET', '/api/users/me')).body.id;
      const keys = await student.evaluate(() =>
        Object.keys(localStorage).filter((key) => key.startsWith('video-notes-')),
      );
      const videoId = (await api(student, 'GET', '/api/materials/video?type=recorded')).body.find(
        (video) => video.title === 'Fotosinteza',
      ).id;
      assert.deepEqual(keys, [`video-notes-${studentId}-${videoId}`]);
      await student
        .getByTestId('video-card')
        .filter({ hasText: 'Dihanje' })
        .getByRole('button', { name: 'Play Dihanje' })
        .click();
      const otherPlayer = student.getByRole('dialog', { name: 'Dihanje' });
      await otherPlayer.getByText('No notes yet').waitFor();
      await student.keyboard.press('Escape');
      await card.getByRole('button', { name: 'Play Fotosinteza' }).click();
      player = student.getByRole('dialog', { name: 'Fotosinteza' });
      await player.getByText('Klorofil vpija svetlobo').waitFor();
      await student.keyboard.press('Escape');

      // The live session: joining holds camera and microphone, leaving releases both.
      await student.getByRole('tab', { name: 'Live Sessions' }).click();
      const live = student.getByTestId('video-card').filter({ hasText: 'Vprašanja v živo' });
      await live.getByText('Live session').waitFor();
      await live.getByRole('button', { name: 'Join Meeting' }).click();
      await student.waitForURL(/\/video\/meeting\/tavrel-[0-9a-f]{32}$/);
      await student.getByRole('heading', { name: 'Vprašanja v živo' }).waitFor();
      await expectText(student, 'LIVE');
      await student.getByText('Meeting Details').waitFor();
      await student.getByRole('button', { name: 'Join Meeting' }).click();
      await student.getByTestId('conference-frame').locator('iframe').waitFor();
      const meetingId = new URL(student.url()).pathname.split('/').pop();
      const constructed = await conference(student, () =>
        window.__conference.calls.find((call) => call.name === 'constructor'),
      );
      assert.equal(constructed.roomName, meetingId);
      assert.equal(await liveTracks(student), 2);
      await participants(student, 1);
      await conference(student, () =>
        window.__conference.current.emit('participantJoined', { id: 'guest-2' }),
      );
      await participants(student, 2);

      // The mute buttons follow the conference: a click asks it, its event decides what shows.
      await student.getByRole('button', { name: 'Mute microphone' }).click();
      await student.getByRole('button', { name: 'Unmute microphone' }).waitFor();
      await conference(student, () =>
        window.__conference.current.emit('audioMuteStatusChanged', { muted: false }),
      );
      await student.getByRole('button', { name: 'Mute microphone' }).waitFor();
      await student.getByRole('button', { name: 'Turn camera off' }).click();
      await student.getByRole('button', { name: 'Turn camera on' }).waitFor();

      await student.getByRole('button', { name: 'Leave' }).click();
      await student.getByText('Join Video Conference').waitFor();
      assert.equal(await liveTracks(student), 0);
      const calls = await conference(student, () =>
        window.__conference.calls.filter((c) => c.name !== 'event').map((c) => c.command ?? c.name),
      );
      assert.deepEqual(calls, ['constructor', 'toggleAudio', 'toggleVideo', 'hangup', 'dispose']);

      // A second join reuses the loaded script; leaving the page ends that conference too.
      await student.getByRole('button', { name: 'Join Meeting' }).click();
      await student.getByTestId('conference-frame').locator('iframe').waitFor();
      assert.equal(await conference(student, () => window.__conference.loads), 1);
      await student.getByRole('button', { name: 'Back to Video Hub' }).click();
      await expectPath(student, '/video');
      assert.equal(await liveTracks(student), 0);

      // A student outside the course sees neither, and the room admits them to nothing.
      const outsider = await signedIn(outsiderContext, server, outsiderEmail);
      await outsider.goto('/video');
      await outsider.getByText('No videos yet').waitFor();
      await outsider.getByRole('tab', { name: 'Live Sessions' }).click();
      await outsider.getByText('No live sessions yet').waitFor();
      const all = await api(outsider, 'GET', '/api/materials/video');
      assert.deepEqual(all.body, []);
      const room = await api(outsider, 'GET', `/api/video/conference?room=${meetingId}`);
      assert.equal(room.status, 404);
    } finally {
      await studentContext.close();
      await outsiderContext.close();
    }
  },
);

suite.test(
  'a new meeting asks for no lookup; a script that will not load offers retry and is reported',
  async ({ page, server }) => {
    await signIn(page, await account(server, 'STUDENT', 'Nika Nova'), PASSWORD);
    await page.waitForURL((url) => url.pathname.startsWith('/dashboard'));
    const lookups = [];
    page.on('request', (request) => {
      if (request.url().includes('/api/materials/video')) lookups.push(request.url());
    });
    await page.goto('/video/meeting/new');
    await page.getByRole('heading', { name: 'New Video Conference' }).waitFor();
    const idField = page.getByLabel('Meeting ID');
    assert.match(await idField.inputValue(), /^ai-learning-\d+$/);

    await idField.fill('room/../elsewhere');
    await page.getByText('A meeting ID holds 1 to 128 letters, digits, "-" or "_".').waitFor();
    assert.equal(await page.getByRole('button', { name: 'Join Meeting' }).isDisabled(), true);
    await idField.fill('study-room-7');

    await page.route('**/external_api.js', (route) => route.abort());
    const reported = page.waitForRequest('**/api/telemetry/jitsi-errors');
    await page.getByRole('button', { name: 'Join Meeting' }).click();
    const alert = page.getByRole('alert');
    await alert
      .getByText(
        /^Failed to load video engine: Script load error: http:\/\/127\.0\.0\.1:\d+\/external_api\.js$/,
      )
      .waitFor();
    const report = (await reported).postDataJSON();
    assert.equal(report.event, 'jitsi_load_error');
    assert.equal(report.meetingId, 'study-room-7');
    assert.ok('connection' in report);

    await page.unroute('**/external_api.js');
    await alert.getByRole('button', { name: 'Retry' }).click();
    await page.getByTestId('conference-frame').locator('iframe').waitFor();
    const room = await conference(page, () => window.__conference.calls[0].roomName);
    assert.equal(room, 'study-room-7');
    await page.getByRole('button', { name: 'Leave' }).click();
    await expectPath(page, '/video');
    assert.equal(await liveTracks(page), 0);
    assert.deepEqual(
      lookups.filter((url) => url.includes('meetingId')),
      [],
    );
  },
);
