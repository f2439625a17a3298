// The page as an installable app: the manifest as Chromium reads it names what a home screen
// needs, each icon it lists is a PNG of the stated size, and Chromium finds the page installable.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { openPhone, startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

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
