// The page as it opens on a phone: the home screen, drawn as the desktop draws it at the same
// size (the desktop's own picture of that moment, made by the build's executable).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { expectLooksLikeDesktop, openPhone, siteForTests } from './harness.mjs';

const site = siteForTests();

test('the page opens on the home screen and it looks as the desktop draws it', async (t) => {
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

    await expectLooksLikeDesktop(game, 'home', [{ cmd: 'step', seconds: 1.5 }]);
    assert.deepEqual(site.proxy.refused.filter((u) => u.includes('127.0.0.1')), [], 'the page itself is never proxied');
  } finally {
    await phone.close();
  }
});
