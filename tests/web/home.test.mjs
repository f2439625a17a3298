// The page as it opens on a phone: the home screen, drawn as the desktop draws it.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { compareWithReference, keepPicture, openPhone, startSite, TOLERANCE } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

test('the page opens on the home screen and it looks like the desktop reference', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    const game = await phone.openGame();
    await game.settle(1.5);
    const state = await game.state();
    assert.equal(state.scene, 'Main');
    assert.deepEqual(state.dialogs, []);
    assert.deepEqual(state.canvas, { width: 1080, height: 1920 });
    const box = (await game.geometry()).box;
    assert.deepEqual([box.width, box.height], [390, 844], 'the canvas fills the page');

    const shot = await game.screenshot();
    const d = await compareWithReference(game.page, shot, 'home');
    const where = `(see ${keepPicture('home', shot)})`;
    assert.ok(d.meanError < TOLERANCE.meanError, `mean error ${d.meanError.toFixed(2)} per channel ${where}`);
    assert.ok(d.farPixels < TOLERANCE.farPixels, `${(d.farPixels * 100).toFixed(2)}% of pixels far off ${where}`);
    assert.deepEqual(site.proxy.refused.filter((u) => u.includes('127.0.0.1')), [], 'the page itself is never proxied');
  } finally {
    await phone.close();
  }
});
