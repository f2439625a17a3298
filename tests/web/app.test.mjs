// The page as an installable app: the manifest as Chromium reads it names what a home screen
// needs, each icon it lists is a PNG of the stated size, and Chromium finds the page installable.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPhone, siteForTests } from './harness.mjs';

const site = siteForTests();

// A PNG's size from its header (the IHDR chunk comes first).
function pngSize(bytes) {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (bytes.length < 24 || signature.some((b, i) => bytes[i] !== b)) return null;
  if (bytes.toString('latin1', 12, 16) !== 'IHDR') return null;
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('the manifest names the app, its screen, its colours and its icons, and the page is installable', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    const game = await phone.openGame();
    const cdp = await phone.context.newCDPSession(game.page);
    const { url, errors, data } = await cdp.send('Page.getAppManifest');
    assert.deepEqual(errors, [], 'Chromium reads the manifest without complaint');
    assert.equal(new URL(url).origin, new URL(site.url).origin);
    const manifest = JSON.parse(data);

    assert.equal(manifest.name, 'Timberfit');
    assert.ok(manifest.short_name && manifest.short_name.length <= 12, `a short name fits under an icon: ${manifest.short_name}`);
    assert.equal(manifest.display, 'standalone');
    assert.equal(manifest.orientation, 'portrait');
    for (const key of ['theme_color', 'background_color'])
      assert.match(manifest[key], /^#[0-9a-f]{6}$/i, key);
    // Relative, so the page works from whatever folder it is served; both resolve to its folder.
    for (const key of ['start_url', 'scope']) {
      assert.ok(!/^[a-z]+:|^\//i.test(manifest[key]), `${key} is relative: ${manifest[key]}`);
      assert.equal(new URL(manifest[key], url).href, site.url, key);
    }
    const theme = await game.page.evaluate(() => document.querySelector('meta[name=theme-color]')?.content);
    assert.equal(theme.toLowerCase(), manifest.theme_color.toLowerCase(), 'the page and the manifest agree on the theme');

    const wanted = [['192x192', 'any'], ['512x512', 'any'], ['512x512', 'maskable']];
    for (const [sizes, purpose] of wanted) {
      const icon = manifest.icons.find((i) => i.sizes === sizes && (i.purpose || 'any').split(' ').includes(purpose));
      assert.ok(icon, `an icon of ${sizes} for ${purpose}`);
    }
    for (const icon of manifest.icons) {
      assert.equal(icon.type, 'image/png', icon.src);
      const response = await fetch(new URL(icon.src, url));
      assert.equal(response.status, 200, icon.src);
      const size = pngSize(Buffer.from(await response.arrayBuffer()));
      assert.deepEqual(size && size.join('x'), icon.sizes, `${icon.src} is a PNG of ${icon.sizes}`);
    }

    const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'Chromium would install the page');
  } finally {
    await phone.close();
  }
});

test('a long press opens no menu, the back gesture is the back key, and the store page opens as a link does', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    const game = await phone.openGame();
    const prevented = await game.page.evaluate(() =>
      ['#canvas', 'body'].map((selector) => {
        const event = new MouseEvent('contextmenu', { bubbles: true, cancelable: true });
        document.querySelector(selector).dispatchEvent(event);
        return event.defaultPrevented;
      }));
    assert.deepEqual(prevented, [true, true], 'the long-press menu is refused on the canvas and around it');

    // Rate from the pause dialog: this browser hands no store scheme to a store, so the store's
    // web page opens in a tab of its own (which the test's proxy refuses).
    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    await game.command({ cmd: 'ads', rewarded: 'none', interstitial: 'none' });
    await game.tapButton('startButton');
    await game.waitFor((s) => s.scene === 'MainGame' && !s.curtain && s.classic, 'the classic screen');
    // The browser's back (a phone's back gesture) closes the pause dialog, each time, and the page
    // stays where it is.
    for (let i = 0; i < 2; ++i) {
      await game.tapButton('pauseButton');
      await game.waitFor((s) => s.dialogs.length === 1, 'the pause dialog');
      await game.page.goBack({ waitUntil: 'commit' }).catch(() => {});
      await game.waitFor((s) => s.dialogs.length === 0 && s.scene === 'MainGame', 'the dialog closed by back');
      assert.ok(game.page.url().startsWith(site.url), 'the page stays');
    }
    await game.tapButton('pauseButton');
    // The game's own requests (the version check reads the store page too) are no navigations.
    const navigations = [];
    phone.context.on('request', (r) => r.isNavigationRequest() && navigations.push(r.url()));
    const opened = phone.context.waitForEvent('page');
    await game.tapButton('rateButton');
    await opened;
    const deadline = Date.now() + 30_000;
    const store = () => navigations.find((u) => u.startsWith('https:'));
    while (!store() && Date.now() < deadline) await new Promise((r) => setTimeout(r, 50));
    assert.match(store() ?? String(navigations), /^https:\/\/[^/]+\/store\/apps\/details\?id=/, 'the store page in a new tab');
    assert.equal(game.page.url().startsWith(site.url), true, 'the game stays where it was');
    assert.equal((await game.state()).scene, 'MainGame');
  } finally {
    await phone.close();
  }
});
