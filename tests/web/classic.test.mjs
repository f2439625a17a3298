// A first classic game played with a finger on a phone: the three tutorial boards, then free
// play until a line clears. Every move is real touch input through the DevTools protocol; the
// game is only looked at through window.timberfit.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { playMove } from './board.mjs';
import { openPhone, siteForTests, SOURCE_DIR } from './harness.mjs';

const site = siteForTests();

const full = (classic) => classic.cells.filter((v) => v !== 0).length;
// The blocks of the 10 by 10 board's guide board n, as shipped.
const guideBlocks = (n) =>
  JSON.parse(fs.readFileSync(path.join(SOURCE_DIR, `assets/Guide/guide_${n}.json`), 'utf8')).AllBlock.length;

test('the tutorial and a free game with a cleared line, by touch', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    const game = await phone.openGame();
    await game.settle(0.5);
    await game.tapButton('startButton');
    let state = await game.waitFor((s) => s.scene === 'MainGame' && !s.curtain && s.classic, 'the classic screen');
    await game.settle(1.0);
    state = await game.state();
    assert.equal(state.classic.needGuide, true, 'a first game starts with the tutorial');

    // Each guide board is cleared by its one piece dropped on the middle cell.
    const width = state.classic.levelWidth;
    const target = state.classic.cellCentres[Math.floor(width / 2) * width + Math.floor(width / 2)];
    const scores = [11, 24, 128];
    let previous = state.classic.score;
    for (let step = 1; step <= 3; ++step) {
      await game.waitFor((s) => s.classic?.guideId === step + 1, `tutorial step ${step}`);
      state = await game.waitForTray(`the piece of tutorial step ${step}`);
      // A guide board is laid onto what the board holds: only the guide's blocks stand there
      // when the step before cleared its board.
      assert.equal(full(state.classic), guideBlocks(step), `the board of step ${step}: ${state.classic.cells}`);
      const pieces = state.classic.widgets.filter((w) => w.active);
      assert.equal(pieces.length, 1, `step ${step} offers one piece`);
      await game.dragPiece(pieces[0], target);
      state = await game.waitFor((s) => s.classic.score !== previous, `the drop of step ${step}`);
      assert.equal(state.classic.score, scores[step - 1], `score after step ${step}`);
      previous = state.classic.score;
    }
    state = await game.waitFor((s) => s.classic && !s.classic.needGuide && s.classic.widgets.filter((w) => w.active).length === 3,
                               'the free game after the tutorial');
    assert.equal(full(state.classic), 0, `the last step cleared its board: ${state.classic.cells}`);
    assert.equal((await game.settings(['NeedGuide'])).NeedGuide, 0, 'the tutorial is over for good');

    // Free play: moves chosen towards a full line until one clears.
    let cleared = null;
    for (let moves = 0; moves < 20 && !cleared; ++moves) {
      const { move, before: b, after: a } = await playMove(game);
      assert.equal(a.classic.curState, 0, `the game goes on: ${JSON.stringify(a.dialogs)}`);
      const expected = move.outcome.full.map((v) => (v ? 1 : 0));
      assert.deepEqual(a.classic.cells.map((v) => (v ? 1 : 0)), expected, `the board after move ${moves + 1}`);
      const points = move.outcome.blocks + 5 * move.outcome.lines * (move.outcome.lines + 1);
      assert.equal(a.classic.score, b.classic.score + points, `the score after move ${moves + 1}`);
      assert.equal(a.classic.blocks.length, expected.filter(Boolean).length, 'one block stands on every full cell');
      if (move.outcome.lines > 0) cleared = a;
    }
    assert.ok(cleared, 'twenty moves cleared no line');
    const view = await game.page.evaluate(() => [scrollX, scrollY, visualViewport.scale]);
    assert.deepEqual(view, [0, 0, 1], 'the drags neither scrolled nor zoomed the page');
    assert.ok(cleared.classic.rowCounts.every((n) => n < width) && cleared.classic.columnCounts.every((n) => n < width));
  } finally {
    await phone.close();
  }
});
