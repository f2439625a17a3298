// The page with no network and across builds: after one visit its service worker keeps every
// file, so a reload with the browser offline starts the game and a move can be played; and when a
// new build is served, the page runs the old build's files until it switches, then the new
// build's, never a mix, with the player's coins and saved game kept.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';

import { playMove } from './board.mjs';
import { openPhone, playWithPaidRefresh, siteForTests, startClassic, startSite } from './harness.mjs';
import { buildId, cachedFiles, markedBuild, runningBuild, waitForWorker } from './pwa.mjs';

const site = siteForTests();

const board = (state) => ({
  score: state.classic.score,
  cells: state.classic.cells,
  waiting: state.classic.widgets.filter((w) => w.active).map((w) => ({ id: w.id, posIndex: w.posIndex })),
});

const active = (s) => s.active === 'activated' && s.controlled;

test('after one visit the game starts and plays with the browser offline', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    const game = await phone.openGame();
    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    const worker = await waitForWorker(game, active, 'the service worker to take the page');
    assert.equal(worker.caches.length, 1, `one build kept: ${worker.caches}`);
    // What the first visit loaded is what the worker keeps (the worker itself and the manifest's
    // icons are the browser's own to fetch).
    const kept = new Set(cachedFiles());
    const loaded = new Set(site.requests.map((r) => (r.path === '/' ? 'index.html' : r.path.slice(1))));
    const missing = [...loaded].filter((f) => !kept.has(f) && f !== 'sw.js' && !f.startsWith('app-icons/'));
    assert.deepEqual(missing, [], 'every file the page loads is kept for offline play');
    // The worker's install asks the server whether what the visit loaded changed; it does not
    // download it a second time.
    // (The page itself was visited with the test's query, at another address.)
    const downloads = site.requests.filter((r) => r.status === 200 && !['/', '/index.html'].includes(r.path)).map((r) => r.path);
    assert.deepEqual(downloads.filter((p, i) => downloads.indexOf(p) !== i), [], 'no file downloaded twice');

    // The setting must be in IndexedDB before the reload: one still being written is lost with the
    // page, and the tutorial's first move (a line cleared) would leave the board empty.
    await game.waitFor((s) => s.page.saves > 0 && !s.page.savePending, 'the settings saved');
    await phone.context.setOffline(true);
    const served = site.requests.length;
    await game.page.reload();
    await game.waitForStart();
    await startClassic(game);
    const { after: played } = await playMove(game);
    assert.ok(played.classic.score > 0, 'a move scored');
    assert.ok(played.classic.cells.some((v) => v), 'the piece stands on the board');
    assert.deepEqual(site.requests.slice(served), [], 'nothing reached the server');
  } finally {
    await phone.context.setOffline(false).catch(() => {});
    await phone.close();
  }
});

test('a new build replaces the old one whole once the player comes back, and the player keeps everything', async (t) => {
  // Build N, then build N+1, served one after the other at the same address.
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'timberfit-site-'));
  const buildN = markedBuild('n'), buildNext = markedBuild('n1');
  const root = path.join(folder, 'site');
  fs.symlinkSync(buildN, root);
  const here = await startSite(root);
  const phone = await openPhone(t, here);
  try {
    if (!phone) return;
    assert.notEqual(buildId(buildN), buildId(buildNext), 'a changed file makes a new build');
    const game = await phone.openGame();
    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    await waitForWorker(game, active, 'build N\'s worker');
    assert.deepEqual(await runningBuild(game.page), { page: 'n', script: 'n' });

    const kept = board(await playWithPaidRefresh(game));
    // Leaving through the pause dialog stores the game.
    await game.tapButton('pauseButton');
    await game.tapButton('homeButton');
    await game.waitFor((s) => s.scene === 'Main' && !s.curtain && !s.page.savePending, 'the home screen, saved');

    // The server now has build N+1. A reload still runs build N, all of it, from its worker.
    fs.rmSync(root);
    fs.symlinkSync(buildNext, root);
    await game.page.reload();
    await game.waitForStart();
    assert.deepEqual(await runningBuild(game.page), { page: 'n', script: 'n' }, 'the reload runs build N whole');
    // Meanwhile the browser found build N+1 and installed it beside N.
    await waitForWorker(game, (s) => s.waiting === 'installed', 'build N+1\'s worker to install');

    // The player leaves (the game is saved as on pause) and comes back: the page switches.
    await game.setHidden(true);
    await game.waitFor((s) => s.page.hidden && !s.page.savePending, 'the data folder saved');
    const switched = game.page.waitForEvent('load');
    await game.setHidden(false);
    await switched;
    await game.waitForStart();
    assert.deepEqual(await runningBuild(game.page), { page: 'n1', script: 'n1' }, 'the page runs build N+1 whole');
    const worker = await waitForWorker(game, active, 'build N+1\'s worker to take the page');
    assert.deepEqual(worker.caches, [`timberfit-${buildId(buildNext)}`], 'build N\'s files are gone');

    const home = await game.state();
    assert.equal(home.coins, 40, 'the coins after the update');
    assert.deepEqual(board(await startClassic(game)), kept, 'the saved game after the update');
  } finally {
    await phone?.close();
    await here.close();
    for (const dir of [folder, buildN, buildNext]) fs.rmSync(dir, { recursive: true, force: true });
  }
});
