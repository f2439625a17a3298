// Phones with a notch, rounded corners or a home indicator: with the safe-area insets emulated
// through the DevTools protocol, the page fits the canvas between them, so no button of the home
// screen or of the classic screen lies inside an inset, nothing of the game is drawn there, and a
// tap still lands on what it touches. The phone has three device pixels a CSS pixel, where the
// banner's estimate is largest: on the classic screen the board, the tray, the buttons and the
// banner keep apart.
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { openPhone, PHONE, siteForTests, sharpScreenshot } from './harness.mjs';

const site = siteForTests();

const PHONES = [
  // A tall phone: the bars above and below the canvas are deeper than its notch already.
  { name: 'tall, notch and home indicator', width: 390, height: 844, insets: { top: 47, right: 0, bottom: 34, left: 0 } },
  // A shorter screen, where the canvas would otherwise reach into both.
  { name: 'short, notch and home indicator', width: 390, height: 730, insets: { top: 47, right: 0, bottom: 34, left: 0 } },
  { name: 'status bar and gesture bar', width: 412, height: 760, insets: { top: 24, right: 0, bottom: 48, left: 0 } },
  // Rounded corners at the sides of a wide screen.
  { name: 'wide, side insets', width: 540, height: 860, insets: { top: 20, right: 44, bottom: 20, left: 44 } },
];

// Every interactable node of the tree, with its rectangle in CSS pixels of the page.
async function buttons(game) {
  const geometry = await game.geometry();
  const { box, scale } = game.constructor.fitted(geometry);
  const out = [];
  const walk = (list) => {
    for (const node of list) {
      if (node.interactable && node.rect) {
        const [cx, cy, w, h] = node.rect;
        const centre = game.constructor.toCss(geometry, [cx, cy]);
        out.push({ name: node.name, left: centre.x - (w * scale) / 2, right: centre.x + (w * scale) / 2,
                   top: centre.y - (h * scale) / 2, bottom: centre.y + (h * scale) / 2 });
      }
      walk(node.children || []);
    }
  };
  walk(await game.nodes());
  assert.ok(box.width > 0);
  return out;
}

// What a player must tell apart, in canvas units: the buttons, the banner, the classic board's
// frame, the tray's groove and the seen blocks of each waiting piece.
async function layout(game) {
  const boxes = [];
  const box = (kind, node, [cx, cy, w, h] = node.rect) =>
    ({ kind, name: node.path, left: cx - w / 2, right: cx + w / 2, bottom: cy - h / 2, top: cy + h / 2 });
  const walk = (list, visit) => {
    for (const node of list) {
      visit(node);
      walk(node.children || [], visit);
    }
  };
  walk(await game.nodes(), (node) => {
    if ('interactable' in node) boxes.push(box('button', node));
    if (node.name === 'DemoBanner') boxes.push(box('banner', node));
    if (node.name === 'midImage') boxes.push(box('board', node));
    if (node.name === 'TrayGroove') boxes.push(box('tray', node));
    if (node.name === 'WoodyWidget' && node.path.includes('/BottomPanel/')) {
      const faces = [];
      walk(node.children, (n) => n.name === 'Face' && faces.push(box('face', n)));
      if (faces.length)
        boxes.push({ kind: 'tray', name: node.path, left: Math.min(...faces.map((f) => f.left)), right: Math.max(...faces.map((f) => f.right)),
                     bottom: Math.min(...faces.map((f) => f.bottom)), top: Math.max(...faces.map((f) => f.top)) });
    }
  });
  return boxes;
}

function overlapping(boxes) {
  const e = 0.5;
  const out = [];
  for (let i = 0; i < boxes.length; ++i) {
    for (let j = i + 1; j < boxes.length; ++j) {
      const [a, b] = [boxes[i], boxes[j]];
      if (a.kind === b.kind && a.kind !== 'button') continue;
      if (a.left < b.right - e && b.left < a.right - e && a.bottom < b.top - e && b.bottom < a.top - e)
        out.push(`${a.name} and ${b.name}`);
    }
  }
  return out;
}

function insideInsets(button, phone) {
  const { width, height, insets } = phone;
  const e = 0.5;  // a rounding's worth
  return button.top < insets.top - e || button.left < insets.left - e ||
         button.bottom > height - insets.bottom + e || button.right > width - insets.right + e;
}

// The share of the pixels of each inset band that are not the bars' walnut: what the game drew there.
async function drawnInInsets(game, phone) {
  const png = await sharpScreenshot(game.page);
  return game.page.evaluate(async ([base64, p]) => {
    const image = await createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type: 'image/png' }));
    const k = image.width / p.width;
    const canvas = new OffscreenCanvas(image.width, image.height);
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    const bands = {
      top: [0, 0, image.width, Math.floor(p.insets.top * k)],
      bottom: [0, image.height - Math.floor(p.insets.bottom * k), image.width, Math.floor(p.insets.bottom * k)],
      left: [0, 0, Math.floor(p.insets.left * k), image.height],
      right: [image.width - Math.floor(p.insets.right * k), 0, Math.floor(p.insets.right * k), image.height],
    };
    const out = {};
    for (const [side, [x, y, w, h]] of Object.entries(bands)) {
      if (w <= 0 || h <= 0) continue;
      const data = g.getImageData(x, y, w, h).data;
      let off = 0;
      for (let i = 0; i < data.length; i += 4)
        if (Math.abs(data[i] - 0x1e) > 3 || Math.abs(data[i + 1] - 0x14) > 3 || Math.abs(data[i + 2] - 0x0d) > 3) ++off;
      out[side] = off / (w * h);
    }
    return out;
  }, [png.toString('base64'), phone]);
}

test('no button lies inside a safe-area inset, and taps land', async (t) => {
  for (const phone of PHONES) {
    await t.test(phone.name, async (t) => {
      const browser = await openPhone(t, site);
      if (!browser) return;
      try {
        const page = browser.context.pages()[0] || (await browser.context.newPage());
        await page.setViewportSize({ width: phone.width, height: phone.height });
        const cdp = await browser.context.newCDPSession(page);
        await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: phone.insets });
        const game = await browser.openGame();
        await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
        await game.command({ cmd: 'ads', rewarded: 'none', interstitial: 'none' });
        await game.settle(1.0);

        const { page: reported } = await game.state();
        const { top, right, bottom, left } = phone.insets;
        assert.deepEqual(reported.safeArea, [top, right, bottom, left], 'the game hears the insets');
        // A CSS pixel of a phone's browser is a 160th of an inch: the density the banner's estimate
        // reads is the phone's three device pixels a CSS pixel, not the desktop's 96 dpi figure.
        assert.equal(reported.dpi, 160 * PHONE.deviceScaleFactor, 'the game hears the density');

        for (const screen of ['home', 'classic']) {
          if (screen === 'classic') {
            // Found and tapped where the page draws it: the classic screen opens.
            await game.tapButton('startButton');
            await game.waitFor((s) => s.scene === 'MainGame' && !s.curtain && s.classic, 'the classic screen');
            await game.waitForTray();
          }
          const found = await buttons(game);
          assert.ok(found.length >= 3, `${screen}: buttons found: ${found.map((b) => b.name)}`);
          const inside = found.filter((b) => insideInsets(b, phone));
          assert.deepEqual(inside, [], `${screen}: buttons inside an inset`);
          if (screen === 'classic') {
            // The banner shows here: on a dense screen its estimate must not lift the tray onto the
            // board, and the banner itself stays clear of the home indicator.
            const boxes = await layout(game);
            assert.equal(boxes.filter((b) => b.kind === 'banner').length, 1, 'the banner shows');
            assert.ok(boxes.some((b) => b.kind === 'board') && boxes.filter((b) => b.kind === 'tray').length >= 2);
            assert.deepEqual(overlapping(boxes), [], 'overlapping on the classic screen');
            const geometry = await game.geometry();
            const { scale } = game.constructor.fitted(geometry);
            const css = boxes.map((b) => {
              const c = game.constructor.toCss(geometry, [(b.left + b.right) / 2, (b.bottom + b.top) / 2]);
              const w = (b.right - b.left) * scale, h = (b.top - b.bottom) * scale;
              return { name: b.name, left: c.x - w / 2, right: c.x + w / 2, top: c.y - h / 2, bottom: c.y + h / 2 };
            });
            assert.deepEqual(css.filter((b) => insideInsets(b, phone)), [], 'classic: drawn inside an inset');
          }
          for (const [side, share] of Object.entries(await drawnInInsets(game, phone)))
            assert.ok(share < 0.001, `${screen}: ${(share * 100).toFixed(2)}% of the ${side} inset is drawn over`);
        }
      } finally {
        await browser.close();
      }
    });
  }
});
