// A browser without WebGL (launched with it switched off): the software rasteriser draws into the
// canvas, the home screen still looks as it should, a screen comes in coarse and ends sharp, and a
// move can be played.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { playMove } from './board.mjs';
import { expectLooksLikeDesktop, openPhone, sharpScreenshot, siteForTests } from './harness.mjs';

const site = siteForTests();

test('without WebGL the game shows and plays with the software rasteriser', async (t) => {
  const phone = await openPhone(t, site, { args: ['--disable-webgl', '--disable-3d-apis'] });
  if (!phone) return;
  try {
    const game = await phone.openGame();
    const webgl2 = await game.page.evaluate(() => !!document.createElement('canvas').getContext('webgl2'));
    assert.equal(webgl2, false, 'the launch flags took WebGL away');
    await game.settle(1.5);
    await expectLooksLikeDesktop(game, 'home-software', [{ cmd: 'step', seconds: 1.5 }]);
    assert.equal((await game.state()).renderer.name, 'cpu', 'the software rasteriser draws');

    // A screen coming in changes every pixel, more than one frame's time draws sharp: it comes in
    // coarse, over the canvas, and the sharp picture replaces it once the screen stands still.
    await game.page.evaluate(() => {
      const coarse = document.getElementById('canvas-coarse');
      window.coarseShown = 0;
      new MutationObserver(() => { window.coarseShown += coarse.style.visibility === 'visible'; })
        .observe(coarse, { attributes: true, attributeFilter: ['style'] });
    });
    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    await game.tapButton('startButton');
    await game.waitFor((s) => s.scene === 'MainGame' && !s.curtain && s.classic, 'the classic screen');
    await game.settle(1.0);
    assert.ok(await game.page.evaluate(() => window.coarseShown) > 0, 'the screen came in coarse');
    await sharpScreenshot(game.page);
    const { after: played, move } = await playMove(game);
    assert.equal(played.classic.blocks.length, move.outcome.blocks, 'the piece stands on the board');
    assert.equal(played.classic.score, move.outcome.blocks);
  } finally {
    await phone.close();
  }
});
