// The player's data stays in the page: with every outside service configured, a session of play
// asks only those addresses and the store page (the version check), only reads (GET, no body),
// and nothing the page is built from carries a key or a secret.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { playMove } from './board.mjs';
import { openPhone, siteForTests, webDir } from './harness.mjs';
import { cachedFiles } from './pwa.mjs';

const site = siteForTests();

// Addresses of services that do not exist: the test's proxy refuses them all anyway.
const NETWORK = {
  spreadsheetUrl: 'https://sheets.timberfit.invalid',
  storeUrl: 'https://store.timberfit.invalid',
  geolocationUrl: 'http://geo.timberfit.invalid',
  crossPromotion: { sheetId: 'sheet-of-the-test', gridId: '0' },
};
// The version check reads the game's own store page.
const STORE_PAGE = 'https://woodcraft.games/store/apps/details?';

test('a session asks only the configured addresses, and only reads', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    let game = await phone.openGame();
    // The configuration in the data folder, as a deployment would place it; read at start.
    await game.page.evaluate(async (text) => {
      Module.FS.writeFile('/data/network.json', text);
      await new Promise((resolve, reject) => Module.FS.syncfs(false, (e) => (e ? reject(e) : resolve())));
    }, JSON.stringify(NETWORK));
    const asked = [];
    phone.context.on('request', (r) => {
      if (!r.url().startsWith(site.url)) asked.push({ url: r.url(), method: r.method(), body: r.postData() });
    });
    await game.page.reload();
    await game.waitForStart();
    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    await game.command({ cmd: 'ads', rewarded: 'none', interstitial: 'none' });
    await game.tapButton('startButton');
    await game.waitFor((s) => s.scene === 'MainGame' && !s.curtain && s.classic, 'the classic screen');
    await playMove(game);
    await game.tapButton('pauseButton');
    await game.tapButton('homeButton');
    await game.waitFor((s) => s.scene === 'Main' && !s.curtain, 'the home screen');
    await game.settle(2);

    const allowed = [NETWORK.spreadsheetUrl, NETWORK.storeUrl, NETWORK.geolocationUrl, STORE_PAGE];
    assert.ok(asked.some((r) => r.url.startsWith(NETWORK.spreadsheetUrl)), `the configured sheet was asked: ${JSON.stringify(asked)}`);
    for (const r of asked) {
      assert.ok(allowed.some((a) => r.url.startsWith(a + (a.endsWith('?') ? '' : '/'))), `asked ${r.url}`);
      assert.equal(r.method, 'GET', r.url);
      assert.equal(r.body ?? null, null, `${r.url} carries no body`);
    }
  } finally {
    await phone.close();
  }
});

test('nothing the page is made of carries a key or a secret', () => {
  const dir = webDir();
  const suspicious = /(api[_-]?key|secret|passw(or)?d|bearer\s|private[_-]?key|client[_-]?secret|access[_-]?token|AIza[0-9A-Za-z_-]{20,}|-----BEGIN)/i;
  for (const file of [...cachedFiles(dir), 'sw.js']) {
    // The wasm's readable strings, as `strings` would find them; the text files whole.
    const bytes = fs.readFileSync(path.join(dir, file));
    const text = file.endsWith('.wasm') ? (bytes.toString('latin1').match(/[\x20-\x7e]{6,}/g) || []).join('\n') : bytes.toString('utf8');
    const hit = text.match(suspicious);
    assert.equal(hit, null, `${file}: ${hit && text.slice(Math.max(0, hit.index - 60), hit.index + 60)}`);
  }
});
