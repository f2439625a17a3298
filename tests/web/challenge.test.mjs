// A challenge level won with a finger: opened from the home screen's button, every piece dragged
// from the tray onto the place its level file gives it.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPhone, siteForTests } from './harness.mjs';

const site = siteForTests();

test('a challenge level won by touch drags', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    const game = await phone.openGame();
    // A player past the challenge tutorial, on the third level of the day, with no coins.
    await game.command({
      cmd: 'settings',
      set: { IsFirstPlayChallenge: 1, LockChallenge: 0, PlayLevelId: 3, NextLevelId: 4, Money: 0, ChallengeCount: 0 },
    });
    await game.settle(0.5);
    await game.tapButton('challengeButton');
    let state = await game.waitFor((s) => s.scene === 'Game' && !s.curtain && s.challenge, 'the challenge screen');
    await game.settle(1.0);
    state = await game.state();
    assert.equal(state.challenge.levelId, 3);
    assert.equal(state.challenge.isGuideState, false);

    const centre = (challenge, row, column) => challenge.cells.find((c) => c.row === row && c.column === column).centre;
    for (let k = 0; k < state.challenge.pieces.length; ++k) {
      const { challenge } = await game.state();
      const piece = challenge.pieces[k];
      await game.dragPiece(piece, centre(challenge, piece.woodRowIndex, piece.woodColumnIndex));
      await game.settle(0.3);
      const now = (await game.state()).challenge;
      assert.ok(now.pieces[k].onBoard, `piece ${k} stayed on the board: ${JSON.stringify(now.pieces[k])}`);
    }
    state = await game.waitFor((s) => s.dialogs.includes('WinDialog'), 'the win dialog');
    assert.deepEqual(state.challenge.allWidget, [], 'no piece is left in the tray');
    assert.ok(state.challenge.cells.every((c) => c.type !== 0), 'every cell of the board is covered');
    assert.equal(state.coins, 10, 'a won level pays ten coins');
    const stored = await game.settings(['PlayLevelId', 'ChallengeCount']);
    assert.deepEqual(stored, { PlayLevelId: 4, ChallengeCount: 1 });
  } finally {
    await phone.close();
  }
});
