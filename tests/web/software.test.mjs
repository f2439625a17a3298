// A browser without WebGL (launched with it switched off): the software rasteriser draws into the
// canvas, the home screen still looks as it should, and a move can be played.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { playMove } from './board.mjs';
import { expectLooksLikeDesktop, openPhone, siteForTests } from './harness.mjs';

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

    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    await game.tapButton('startButton');
    await game.waitFor((s) => s.scene === 'MainGame' && !s.curtain && s.classic, 'the classic screen');
    await game.settle(1.0);
    const { after: played, move } = await playMove(game);
    assert.equal(played.classic.blocks.length, move.outcome.blocks, 'the piece stands on the board');
    assert.equal(played.classic.score, move.outcome.blocks);
  } finally {
    await phone.close();
  }
});
