// The page drawn through WebGL2, asked for by the query: headless Chromium's WebGL2 is SwiftShader,
// which the page otherwise leaves for the software rasteriser. The home screen looks as the
// desktop draws it, and a classic game just dealt as the page's own rasteriser draws the same
// moment (the classic screen's layout follows the page's shape, which a desktop window of the
// canvas's size does not have). The page's frames run only inside commands here, as the desktop's
// automation runs them, so every picture is of the same moment.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { chooseMove, findNode, waitingPieces } from './board.mjs';
import { compareWithPicture, expectLooksLikeDesktop, Game, openPhone, siteForTests, TOLERANCE } from './harness.mjs';

const site = siteForTests();

const QUERY = '?seed=7&date=2026-12-23&frames=manual&renderer=';
const HOME = [{ cmd: 'step', seconds: 1.5 }];
const CLASSIC = [
  { cmd: 'settings', set: { NeedGuide: 0 } },
  { cmd: 'step', seconds: 0.5 },
  { cmd: 'click', name: 'startButton' },
  { cmd: 'step', seconds: 2.0 },
];

// The automation's screenshot: the renderer's own reading of the frame.
async function pictureOf(game) {
  return Buffer.from((await game.command({ cmd: 'screenshot' })).dataUrl.split(',')[1], 'base64');
}

async function run(game, commands) {
  for (const command of commands) await game.command(command);
}

// The same move in each: the score's label changes, its picture uploaded again.
async function playMove(game) {
  const { classic } = await game.state();
  const move = chooseMove(classic.cells.map((v) => (v ? 1 : 0)), classic.levelWidth, await waitingPieces(game, classic));
  assert.ok(move, 'a waiting piece fits');
  await game.command({ cmd: 'drag_piece', mode: 'classic', index: move.piece.index,
                       to: classic.cellCentres[move.row * classic.levelWidth + move.column] });
  await game.command({ cmd: 'step', seconds: 1.5 });
  return (await game.state()).classic.score;
}

// The pause menu's restart: the same screen, its score back to 0.
async function restart(game) {
  await run(game, [{ cmd: 'ads', interstitial: 'none' }, { cmd: 'click', name: 'pauseButton' }, { cmd: 'step', seconds: 1.0 },
                   { cmd: 'click', name: 'retryButton' }, { cmd: 'step', seconds: 1.5 }]);
  return (await game.state()).classic.score;
}

// The pixels of one label's rectangle that differ far between the two pages' own pictures, as a
// share of the rectangle: the whole page's tolerance would let a stale label's leftovers through.
async function labelDifference(gl, cpu, name) {
  const label = findNode(await gl.nodes(), (n) => n.name === name);
  assert.ok(label, `a label named ${name}`);
  const geometry = await gl.geometry();
  const { pixelWidth } = (await gl.state()).page;
  const ratio = pixelWidth / geometry.box.width;
  const [x, y, w, h] = label.rect;
  const a = Game.toCss(geometry, [x - w / 2, y + h / 2]), b = Game.toCss(geometry, [x + w / 2, y - h / 2]);
  const rect = [a.x - geometry.box.left, a.y - geometry.box.top, b.x - a.x, b.y - a.y].map((v) => Math.round(v * ratio));
  return gl.page.evaluate(
    async ([one, other, [left, top, width, height]]) => {
      const pixels = async (base64) => {
        const image = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type: 'image/png' }));
        const g = new OffscreenCanvas(width, height).getContext('2d');
        g.drawImage(image, -left, -top);
        return g.getImageData(0, 0, width, height).data;
      };
      const p = await pixels(one), q = await pixels(other);
      let far = 0;
      for (let i = 0; i < p.length; i += 4)
        if (Math.max(Math.abs(p[i] - q[i]), Math.abs(p[i + 1] - q[i + 1]), Math.abs(p[i + 2] - q[i + 2])) > 48) ++far;
      return { far: far / (width * height), rect: [left, top, width, height] };
    },
    [(await pictureOf(gl)).toString('base64'), (await pictureOf(cpu)).toString('base64'), rect],
  );
}

async function expectSamePicture(gl, cpu, what) {
  const { pixelWidth, pixelHeight } = (await gl.state()).page;
  const d = await compareWithPicture(gl.page, { png: await pictureOf(gl), rect: [0, 0, pixelWidth, pixelHeight] },
                                     await pictureOf(cpu));
  console.log(`${what}: against the rasteriser's picture, mean error ${d.meanError.toFixed(3)} per ` +
              `channel, ${(d.farPixels * 100).toFixed(3)}% of pixels far off`);
  assert.ok(d.meanError < TOLERANCE.meanError && d.farPixels < TOLERANCE.farPixels, JSON.stringify(d));
}

test('WebGL2 draws the home and the classic screens as the desktop and the rasteriser do', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  const other = await openPhone(t, site);
  try {
    const gl = await phone.openGame(QUERY + 'webgl');
    if (!(await gl.page.evaluate(() => !!document.createElement('canvas').getContext('webgl2')))) {
      t.skip('this Chromium has no WebGL2 at all');
      return;
    }
    assert.equal((await gl.state()).renderer.name, 'webgl2', 'WebGL2 draws when asked for');
    await run(gl, HOME);
    await expectLooksLikeDesktop(gl, 'home-webgl', HOME);

    const cpu = await other.openGame(QUERY + 'cpu');
    assert.equal((await cpu.state()).renderer.name, 'cpu');
    await run(cpu, [...HOME, ...CLASSIC]);
    await run(gl, CLASSIC);
    assert.equal((await gl.state()).scene, 'MainGame');
    // Each renderer's own picture of the whole page (the bars too), pixel for pixel.
    await expectSamePicture(gl, cpu, 'classic-webgl');
    // Two moves: the score's label shows new digits in a picture of the same size each time.
    for (let i = 1; i <= 2; ++i) {
      const scored = await playMove(gl);
      assert.equal(await playMove(cpu), scored, 'both pages played the same move');
      await expectSamePicture(gl, cpu, `classic-webgl after move ${i}`);
    }
    // The score's picture drawn again at its size with narrower digits: the texture must take
    // the last picture's inked box as well as the new one's, or the old digits' edges stay.
    let score = (await gl.state()).classic.score;
    while (score < 10) {
      score = await playMove(gl);
      assert.equal(await playMove(cpu), score, 'both pages played the same move');
    }
    assert.equal(await restart(gl), 0, 'the restart took the score back to 0');
    assert.equal(await restart(cpu), 0);
    const d = await labelDifference(gl, cpu, 'currentScoreText');
    console.log(`the score of ${score} redrawn as 0: ${(d.far * 100).toFixed(3)}% of its rectangle ${d.rect} far off`);
    assert.ok(d.far < 0.002, JSON.stringify(d));
    await expectSamePicture(gl, cpu, 'classic-webgl after the restart');
  } finally {
    await phone.close();
    await other?.close();
  }
});
