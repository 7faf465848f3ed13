// The shared canvas with two students at once: live strokes, shapes and cursors, and a save that
// reloads as it was drawn.
import assert from 'node:assert/strict';
import { DESKTOP } from '../lib/browser.mjs';
import { createSuite } from '../lib/harness.mjs';
import { openSection, secondStudent, signInNewStudent } from '../lib/student.mjs';

const suite = createSuite();
export default suite;

const ELEMENTS = '/api/groups/canvases/default-canvas/elements';

async function openCommunityCanvas(page) {
  await openSection(page, 'Skupnost');
  await page.getByRole('tab', { name: 'Skupna platna' }).click();
  await page.getByText('Connected', { exact: true }).waitFor();
}

/** Where surface point (x, y) is on the page (zoom 1, frame scrolled to its start and in view). */
async function surfacePoint(page, x, y) {
  await page.getByTestId('canvas-frame').scrollIntoViewIfNeeded();
  const box = await page.getByTestId('canvas-frame').locator('canvas.upper-canvas').boundingBox();
  return { x: box.x + x, y: box.y + y };
}

/** A pen stroke through the given surface points. */
async function stroke(page, points) {
  const [first, ...rest] = points;
  const start = await surfacePoint(page, ...first);
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  for (const point of rest) {
    const at = await surfacePoint(page, ...point);
    await page.mouse.move(at.x, at.y, { steps: 8 });
  }
  await page.mouse.up();
}

/** Waits until the drawn surface has ink within a few pixels of (x, y). */
async function waitForInk(page, x, y) {
  await page.waitForFunction(
    ([x, y]) => {
      const canvas = document.querySelector('[data-testid="canvas-frame"] canvas.lower-canvas');
      if (!canvas) return false;
      const ratio = canvas.width / canvas.clientWidth;
      const r = 3;
      const data = canvas
        .getContext('2d')
        .getImageData((x - r) * ratio, (y - r) * ratio, 2 * r * ratio, 2 * r * ratio).data;
      for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] > 0) return true;
      return false;
    },
    [x, y],
  );
}

/** Which pixels of the drawn surface are dark, as a bit list. */
function inkMask(page) {
  return page.evaluate(() => {
    const canvas = document.querySelector('[data-testid="canvas-frame"] canvas.lower-canvas');
    const { data } = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
    const bits = [];
    for (let i = 0; i < data.length; i += 4) bits.push(data[i] < 128 ? 1 : 0);
    return bits.join('');
  });
}

const inked = (mask) => mask.split('').filter((bit) => bit === '1').length;

suite.test(
  'two students see each other’s strokes, shapes and cursors; a saved canvas reloads as drawn',
  async ({ page, context, server }) => {
    await signInNewStudent(page, server, 'Ana Kos');
    await openCommunityCanvas(page);
    await page.getByTestId('canvas-online').getByText('1 online').waitFor();
    const bor = await secondStudent(context, server, 'Bor Zupan');
    await bor.setViewportSize(DESKTOP);
    await openCommunityCanvas(bor);

    // Each is listed for the other, with a marker that follows the other's pointer.
    await page.getByTestId('canvas-online').getByText('2 online').waitFor();
    await page.getByText('Online Users').waitFor();
    await page.getByRole('listitem').filter({ hasText: 'Bor Zupan' }).waitFor();
    await bor.getByRole('listitem').filter({ hasText: 'Ana Kos' }).waitFor();
    const pointer = await surfacePoint(page, 700, 400);
    await page.mouse.move(pointer.x, pointer.y, { steps: 4 });
    await bor.waitForFunction(() =>
      [...document.querySelectorAll('[data-testid="canvas-cursor"]')].some(
        (marker) => marker.style.left === '698px' && marker.style.top === '398px',
      ),
    );

    // Strokes go both ways.
    await stroke(page, [
      [300, 300],
      [400, 320],
      [500, 300],
    ]);
    await waitForInk(bor, 400, 318);
    await stroke(bor, [
      [300, 500],
      [500, 520],
    ]);
    await waitForInk(page, 400, 510);

    // A rectangle enlarged by its corner handle reaches the other student at its new size.
    await page.getByRole('button', { name: 'Rectangle' }).click();
    const corner = await surfacePoint(page, 151, 151);
    const dragged = await surfacePoint(page, 251, 251);
    await page.mouse.move(corner.x, corner.y);
    await page.mouse.down();
    await page.mouse.move(dragged.x, dragged.y, { steps: 6 });
    await page.mouse.up();
    await waitForInk(bor, 250, 150);

    // Save: one request with what changed, every object with its own id, the stroke's points kept.
    await page.getByRole('button', { name: 'Pen' }).click();
    const saveRequest = page.waitForRequest(
      (r) => r.url().endsWith(ELEMENTS) && r.method() === 'PATCH',
    );
    // The alert holds the click until it is answered.
    const saved = new Promise((resolve) =>
      page.once('dialog', async (dialog) => {
        const message = dialog.message();
        await dialog.accept();
        resolve(message);
      }),
    );
    await page.getByRole('button', { name: 'Save' }).click();
    assert.equal(await saved, 'Canvas saved successfully!');
    const body = (await saveRequest).postDataJSON();
    assert.deepEqual(
      body.save.map((e) => e.type),
      ['path', 'path', 'rectangle'],
    );
    assert.equal(new Set(body.save.map((e) => e.objectId)).size, 3);
    assert.ok(body.save[0].path.length > 2, 'the stroke is saved with its points');
    const rect = body.save[2];
    assert.ok(rect.width > 190 && rect.height > 190, `resized rectangle saved as ${rect.width}`);
    const before = await inkMask(page);

    // Reloaded: the same objects in the same order, drawn the same.
    const listed = page.waitForResponse((r) => r.url().endsWith(ELEMENTS) && r.ok());
    await page.reload();
    await openCommunityCanvas(page);
    const stored = await (await listed).json();
    assert.deepEqual(
      stored.map((e) => e.objectId),
      body.save.map((e) => e.objectId),
    );
    assert.equal(stored[2].width, rect.width);
    await waitForInk(page, 250, 150);
    await waitForInk(page, 400, 510);
    const after = await inkMask(page);
    let differing = 0;
    for (let i = 0; i < before.length; i += 1) if (before[i] !== after[i]) differing += 1;
    assert.ok(inked(before) > 500, 'the strokes and the rectangle were drawn');
    // Anti-aliased edges may round differently; shapes that moved or changed size would differ more.
    assert.ok(differing < inked(before) / 50, `${differing} pixels differ after the reload`);
  },
);
