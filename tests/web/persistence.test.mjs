// What a player keeps in the browser: coins, the best score and the unfinished classic game
// survive a reload, and a tab hidden in the middle of a game and then closed gives the same game
// back when the page is opened again. The data folder lives in the profile's IndexedDB.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { playMove } from './board.mjs';
import { openPhone, playWithPaidRefresh, siteForTests, startClassic } from './harness.mjs';

const site = siteForTests();

// What must come back of a classic game.
const board = (state) => ({
  score: state.classic.score,
  cells: state.classic.cells,
  blocks: state.classic.blocks,
  waiting: state.classic.widgets.filter((w) => w.active).map((w) => ({ id: w.id, posIndex: w.posIndex })),
});

test('coins, the best score and the saved game survive a reload', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    let game = await phone.openGame();
    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    const kept = board(await playWithPaidRefresh(game));
    assert.ok(kept.score > 0);

    // Leaving through the pause dialog stores the game and the best score.
    await game.tapButton('pauseButton');
    await game.tapButton('homeButton');
    await game.waitFor((s) => s.scene === 'Main' && !s.curtain, 'the home screen');
    assert.equal((await game.settings(['HigherScore'])).HigherScore, kept.score);
    // IndexedDB is written a moment after each file: the reload comes once the page says so.
    await game.waitFor((s) => !s.page.savePending, 'the data folder saved');

    await game.page.reload();
    await game.waitForStart();
    const home = await game.state();
    assert.equal(home.coins, 40, 'coins after the reload');
    assert.equal((await game.settings(['HigherScore'])).HigherScore, kept.score, 'best score after the reload');
    const restored = await startClassic(game);
    assert.deepEqual(board(restored), kept, 'the classic game after the reload');
    assert.equal(restored.classic.higherScore, kept.score);
  } finally {
    await phone.close();
  }
});

test('a tab hidden mid-game and closed gives the game back when the page opens again', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    let game = await phone.openGame();
    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    await startClassic(game);
    await playMove(game);
    const { after: played } = await playMove(game);
    const kept = board(played);

    // The tab goes to the background, and the player never comes back to it: some time later the
    // tab is closed and the page opened anew.
    await game.setHidden(true);
    const hidden = await game.waitFor((s) => s.page.hidden && !s.page.savePending, 'the data folder saved');
    assert.ok(hidden.page.saves > played.page.saves, 'hiding the tab wrote the data folder back');
    await game.page.close();
    game = await phone.openGame();
    const restored = await startClassic(game);
    assert.deepEqual(board(restored), kept, 'the classic game in the new tab');
  } finally {
    await phone.close();
  }
});
