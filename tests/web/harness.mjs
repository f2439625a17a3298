// What every browser test stands on: the built page served from 127.0.0.1, Debian's Chromium
// behind a proxy that refuses everything (loopback is never proxied, so the page loads and nothing
// else leaves the machine), a phone's screen with touch, real touches through the DevTools
// protocol, and the game's automation protocol for looking.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

import { playMove } from './board.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
export const SOURCE_DIR = path.resolve(HERE, '../..');

// The phone the page is made for: about 390 by 844 CSS pixels at three device pixels each.
export const PHONE = {
  viewport: { width: 390, height: 844 },
  deviceScaleFactor: 3,
  isMobile: true,
  hasTouch: true,
};

// How long a wait for the game may take before the test gives up: generous, as a loaded CI
// machine with two cores runs several browsers at once.
const PATIENCE_MS = 60_000;

export function webDir() {
  return path.resolve(process.env.TIMBERFIT_WEB_DIR || path.join(SOURCE_DIR, 'build-web'));
}

// The browser: a setting, else the first of Debian's names on PATH.
export function findChromium() {
  if (process.env.TIMBERFIT_CHROMIUM) return process.env.TIMBERFIT_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      const candidate = path.join(dir, name);
      try {
        fs.accessSync(candidate, fs.constants.X_OK);
        return candidate;
      } catch {}
    }
  }
  return null;
}

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.css': 'text/css; charset=utf-8',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.ttf': 'font/ttf',
  '.data': 'application/octet-stream',
};

function listen(server) {
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => resolve(server.address().port));
  });
}

function shut(server) {
  server.closeAllConnections?.();
  return new Promise((resolve) => server.close(() => resolve()));
}

// Serves a folder read-only on an ephemeral loopback port; `requests` records what was asked
// for: the path, the status and the bytes of the body sent.
export async function startStaticServer(root) {
  root = path.resolve(root);
  const requests = [];
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    const answer = (status, headers = {}, body = undefined) => {
      requests.push({ path: url.pathname, status, bytes: body && req.method !== 'HEAD' ? body.length : 0 });
      res.writeHead(status, headers).end(req.method === 'HEAD' ? undefined : body);
    };
    let file;
    try {
      file = path.normalize(path.join(root, decodeURIComponent(url.pathname)));
    } catch {
      return answer(400);
    }
    if (file !== root && !file.startsWith(root + path.sep)) return answer(403);
    try {
      if (fs.statSync(file).isDirectory()) file = path.join(file, 'index.html');
      // As a web server answers: the browser may keep a file and ask whether it changed (the
      // service worker's install does, for the files the visit has just loaded).
      const stat = fs.statSync(file);
      const tag = `"${stat.size.toString(16)}-${Math.round(stat.mtimeMs).toString(16)}"`;
      if (req.headers['if-none-match'] === tag) return answer(304, { etag: tag, 'cache-control': 'no-cache' });
      const body = fs.readFileSync(file);
      answer(200, {
        'content-type': TYPES[path.extname(file)] || 'application/octet-stream',
        'content-length': body.length,
        'cache-control': 'no-cache',
        etag: tag,
      }, body);
    } catch {
      answer(404);
    }
  });
  const port = await listen(server);
  return { url: `http://127.0.0.1:${port}/`, requests, close: () => shut(server) };
}

// A proxy that answers every request and every tunnel with 502: what Chromium tries to reach on
// its own (and what the page asks of the internet) fails at once, on this machine.
export async function startRefusingProxy() {
  const refused = [];
  const server = http.createServer((req, res) => {
    refused.push(req.url);
    res.writeHead(502, { 'content-type': 'text/plain' }).end('refused by the test proxy');
  });
  server.on('connect', (req, socket) => {
    refused.push(req.url);
    socket.on('error', () => {});
    socket.end('HTTP/1.1 502 Bad Gateway\r\ncontent-length: 0\r\n\r\n');
  });
  const port = await listen(server);
  return { port, refused, close: () => shut(server) };
}

// The page (the web build, or the folder `root`) and the proxy.
export async function startSite(root = webDir()) {
  if (!fs.existsSync(path.join(root, 'index.html')))
    throw new Error(`no web build at ${root} (make web builds it)`);
  const server = await startStaticServer(root);
  const proxy = await startRefusingProxy();
  return {
    url: server.url,
    requests: server.requests,
    proxy,
    close: async () => {
      await server.close();
      await proxy.close();
    },
  };
}

// The site of a test file: started before its first test, closed after its last; until then
// an empty object.
export function siteForTests() {
  const site = {};
  before(async () => {
    Object.assign(site, await startSite());
  });
  after(async () => {
    await site.close?.();
  });
  return site;
}

export const SKIP_MESSAGE = 'web tests skipped: Chromium cannot start';

export const GAME_QUERY = '?seed=7&date=2026-12-23';

// A phone browser on its own profile (a fresh install unless `profile` names one kept from an
// earlier launch). Returns null, with the test marked skipped, only when Chromium cannot start.
export async function openPhone(t, site, { args = [], profile = null, initScript = null } = {}) {
  const executable = findChromium();
  if (!executable) {
    const why = `${SKIP_MESSAGE}: no chromium on PATH (apt-get install chromium, or set TIMBERFIT_CHROMIUM)`;
    console.log(why);
    t.skip(why);
    return null;
  }
  const userDataDir = profile || fs.mkdtempSync(path.join(os.tmpdir(), 'timberfit-profile-'));
  let context;
  try {
    context = await chromium.launchPersistentContext(userDataDir, {
      executablePath: executable,
      headless: true,
      ...PHONE,
      args: [`--proxy-server=http://127.0.0.1:${site.proxy.port}`, ...args],
      timeout: PATIENCE_MS,
    });
  } catch (error) {
    if (!profile) fs.rmSync(userDataDir, { recursive: true, force: true });
    const why = `${SKIP_MESSAGE}: ${String(error.message).split('\n')[0]}`;
    console.log(why);
    t.skip(why);
    return null;
  }
  if (initScript) await context.addInitScript(initScript);
  return new Phone(context, site, userDataDir, !profile);
}

export class Phone {
  constructor(context, site, userDataDir, ownsProfile) {
    this.context = context;
    this.site = site;
    this.userDataDir = userDataDir;
    this.ownsProfile = ownsProfile;
    this.console = [];
  }

  // Opens the game in a tab (the first, blank one when there is one) and waits for the home screen.
  // The seed and the date are the desktop reference pictures'.
  async openGame(query = GAME_QUERY) {
    const blank = this.context.pages().find((p) => p.url() === 'about:blank');
    const page = blank || (await this.context.newPage());
    page.on('console', (m) => this.console.push(`${m.type()}: ${m.text()}`));
    page.on('pageerror', (e) => this.console.push(`pageerror: ${e.message}`));
    await page.goto(this.site.url + query);
    const game = new Game(this, page);
    await game.waitForStart();
    return game;
  }

  // The last lines the pages logged, for a failure's message.
  tail(lines = 30) {
    return this.console.slice(-lines).join('\n');
  }

  // Closes the browser; the profile goes too, unless the caller gave it (to launch on it again).
  async close() {
    await this.context.close().catch(() => {});
    if (this.ownsProfile) fs.rmSync(this.userDataDir, { recursive: true, force: true });
  }
}

// A returning player's classic game (the tutorial set aside beforehand), opened from the home
// screen with a finger. No advert is loaded, so none stands between the screens. Gives the
// snapshot once the tray's pieces can be taken.
export async function startClassic(game) {
  await game.command({ cmd: 'ads', rewarded: 'none', interstitial: 'none' });
  await game.tapButton('startButton');
  await game.waitFor((s) => s.scene === 'MainGame' && !s.curtain && s.classic, 'the classic screen');
  return game.waitForTray();
}

// A classic game in progress with coins spent: a move, a paid refresh (the tip panel asks first,
// and ok pays 60 of the 100 coins), another move. Gives the snapshot after the second.
export async function playWithPaidRefresh(game) {
  await startClassic(game);
  await playMove(game);
  await game.tapButton('refreshBtn');
  await game.tapButton('okBtn');
  await game.settle(1.2);
  const { after: played } = await playMove(game);
  assert.equal(played.coins, 40, 'the refresh was paid');
  return played;
}

// The parts of a snapshot that say where the game is, for a failure's message.
export function summary(state) {
  if (!state || state.error) return JSON.stringify(state);
  const { scene, curtain, dialogs, panels, ads, coins, page } = state;
  const classic = state.classic && (({ score, curState, needGuide, guideId, widgets }) => ({ score, curState, needGuide, guideId, widgets }))(state.classic);
  const challenge = state.challenge && (({ levelId, isGuideState, allWidget }) => ({ levelId, isGuideState, allWidget }))(state.challenge);
  return JSON.stringify({ scene, curtain, dialogs, panels, ads, coins, page, classic, challenge });
}

export class Game {
  constructor(phone, page) {
    this.phone = phone;
    this.page = page;
    this.cdp = null;
  }

  // The page is up once window.timberfit answers and the first scene has drawn a frame.
  async waitForStart() {
    await this.page.waitForFunction(() => typeof window.timberfit?.command === 'function', null, {
      timeout: PATIENCE_MS,
    });
    await this.page.evaluate(() => window.timberfit.ready?.());
    await this.waitFor((s) => s.scene === 'Main' && !s.curtain && s.frame > 0, 'the home screen');
  }

  // One automation command (../shared/AUTOMATION.md) through window.timberfit.
  async command(request) {
    const answer = await this.page.evaluate(async (r) => {
      const a = await window.timberfit.command(r);
      return typeof a === 'string' ? JSON.parse(a) : a;
    }, request);
    if (!answer || answer.ok !== true)
      throw new Error(`${JSON.stringify(request)} -> ${JSON.stringify(answer)}\n${this.phone.tail()}`);
    return answer;
  }

  state() {
    return this.command({ cmd: 'state' });
  }

  async settings(keys) {
    return (await this.command({ cmd: 'settings', get: keys })).values;
  }

  // Polls the snapshot until `predicate` holds (every `every` animation frames); returns that
  // snapshot.
  async waitFor(predicate, what, timeout = PATIENCE_MS, every = 3) {
    const deadline = Date.now() + timeout;
    let last = null;
    for (;;) {
      last = await this.state().catch((e) => ({ error: e.message }));
      if (!last.error && predicate(last)) return last;
      if (Date.now() > deadline)
        throw new Error(`waited ${timeout} ms for ${what}; last state: ${summary(last)}`);
      await this.frames(every);
    }
  }

  // Waits until `predicate` holds and what `select` picks of the snapshot (pieces sliding into
  // the tray, say) has stopped changing over a few frames; returns that snapshot.
  async waitForStill(predicate, select, what, timeout = PATIENCE_MS) {
    const deadline = Date.now() + timeout;
    let last = await this.waitFor(predicate, what, timeout);
    for (;;) {
      await this.frames(6);
      const now = await this.state();
      if (predicate(now) && JSON.stringify(select(now)) === JSON.stringify(select(last))) return now;
      if (Date.now() > deadline) throw new Error(`waited ${timeout} ms for ${what} to come to rest: ${summary(now)}`);
      last = now;
    }
  }

  // The classic tray once its pieces are in place and one can be taken.
  waitForTray(what = 'the waiting pieces') {
    return this.waitForStill(
      (s) => s.classic && !s.curtain && s.classic.widgets.some((w) => w.active),
      (s) => s.classic.widgets.map((w) => [w.active, w.pressAt]),
      what,
    );
  }

  // Lets the browser run n animation frames (the game runs one engine frame in each).
  frames(n = 1) {
    return this.page.evaluate(
      (count) =>
        new Promise((resolve) => {
          let k = 0;
          const tick = () => (++k >= count ? resolve() : requestAnimationFrame(tick));
          requestAnimationFrame(tick);
        }),
      n,
    );
  }

  // Lets `seconds` of the game's real time pass (what the desktop's `step` does, in the page's
  // own frames), so animations and timers have run.
  async settle(seconds) {
    const start = (await this.state()).realTime;
    await this.waitFor((s) => s.realTime >= start + seconds, `${seconds} s of game time`);
  }

  // --- where canvas points are on the screen ---

  // The canvas element's box in CSS pixels and the UI canvas size in units.
  async geometry() {
    const box = await this.page.evaluate(() => {
      const canvases = [...document.querySelectorAll('canvas')];
      const area = (c) => c.getBoundingClientRect().width * c.getBoundingClientRect().height;
      const canvas = canvases.sort((a, b) => area(b) - area(a))[0];
      const r = canvas.getBoundingClientRect();
      return { left: r.left, top: r.top, width: r.width, height: r.height };
    });
    const { canvas, page } = await this.state();
    // Where the page says it draws the canvas (clear of a phone's safe-area insets), when it says.
    const drawn = page?.canvas && { left: box.left + page.canvas[0], top: box.top + page.canvas[1],
                                    width: page.canvas[2], height: page.canvas[3] };
    return { box, units: canvas, drawn };
  }

  // A canvas point (units, origin at the centre, y up) to CSS pixels of the page: the whole
  // canvas is fitted into the element (between its safe-area margins) and centred, as the
  // desktop's window letterboxes it.
  static toCss(geometry, [x, y]) {
    const { box, scale } = Game.fitted(geometry);
    return { x: box.left + box.width / 2 + x * scale, y: box.top + box.height / 2 - y * scale };
  }

  // The letterboxed picture of the canvas in CSS pixels.
  static canvasClip(geometry) {
    const { box, scale } = Game.fitted(geometry);
    const { units } = geometry;
    const width = units.width * scale, height = units.height * scale;
    return { x: box.left + (box.width - width) / 2, y: box.top + (box.height - height) / 2, width, height };
  }

  static fitted({ box, units, drawn }) {
    const area = drawn || box;
    return { box: area, scale: Math.min(area.width / units.width, area.height / units.height) };
  }

  // --- real touches through the DevTools protocol ---

  async touch(type, points) {
    if (!this.cdp) this.cdp = await this.page.context().newCDPSession(this.page);
    await this.cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map((p, id) => ({ x: p.x, y: p.y, id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  // A finger down and up at a canvas point.
  async tap(point) {
    const at = Game.toCss(await this.geometry(), point);
    await this.touch('touchStart', [at]);
    await this.frames(2);
    await this.touch('touchEnd', []);
    await this.frames(2);
  }

  // A finger pressed at `from`, held `holdSeconds`, moved in `steps` along the line to `to`
  // (two frames after each move) and lifted there.
  async drag(from, to, { steps = 10, holdSeconds = 0 } = {}) {
    const geometry = await this.geometry();
    const a = Game.toCss(geometry, from), b = Game.toCss(geometry, to);
    await this.touch('touchStart', [a]);
    await this.frames(2);
    if (holdSeconds > 0) await this.settle(holdSeconds);
    for (let i = 1; i <= steps; ++i) {
      await this.touch('touchMove', [{ x: a.x + ((b.x - a.x) * i) / steps, y: a.y + ((b.y - a.y) * i) / steps }]);
      await this.frames(2);
    }
    await this.touch('touchEnd', []);
    await this.frames(2);
  }

  // What drag_piece does, with a finger: press the piece, wait for its lift, and move so that its
  // reference point (riding at dropOffset from the finger) lands on `to`.
  async dragPiece(piece, to) {
    const finger = [to[0] - piece.dropOffset[0], to[1] - piece.dropOffset[1]];
    await this.drag(piece.pressAt, finger, { holdSeconds: 0.35 });
  }

  // --- buttons by name, found in the node tree ---

  async nodes(root) {
    return (await this.command(root ? { cmd: 'nodes', root } : { cmd: 'nodes' })).nodes;
  }

  // The topmost interactable button of that name (the last in draw order), or null.
  async findButton(name) {
    let found = null;
    const walk = (list) => {
      for (const node of list) {
        if (node.name === name && node.interactable) found = node;
        walk(node.children || []);
      }
    };
    walk(await this.nodes());
    return found;
  }

  // Taps the button's centre with a finger, once it is there and has come to rest (dialogs fly
  // and scale in).
  async tapButton(name) {
    const deadline = Date.now() + PATIENCE_MS;
    let previous = null;
    for (;;) {
      const button = await this.findButton(name);
      if (button && previous && JSON.stringify(button.rect) === JSON.stringify(previous.rect)) {
        await this.tap([button.rect[0], button.rect[1]]);
        return;
      }
      if (Date.now() > deadline)
        throw new Error(`no interactable button ${name} at rest: ${summary(await this.state())}`);
      previous = button;
      await this.frames(6);
    }
  }

  // The tab sent to the background or brought back. Headless Chromium keeps every tab visible
  // (a minimised window and a tab behind another included), so the page is told what a phone's
  // browser tells it: document.hidden and visibilityState change and visibilitychange fires.
  async setHidden(hidden) {
    await this.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
      document.dispatchEvent(new Event('visibilitychange', { bubbles: true }));
    }, hidden);
  }

  // --- pictures ---

  // What the player sees: the whole screen at the device's pixels, and where the letterboxed
  // canvas is in it (device pixels).
  async screenshot() {
    const geometry = await this.geometry();
    const clip = Game.canvasClip(geometry);
    const ratio = await this.page.evaluate(() => devicePixelRatio);
    const png = await sharpScreenshot(this.page);
    const rect = [clip.x, clip.y, clip.width, clip.height].map((v) => Math.round(v * ratio));
    return { png, rect };
  }
}

// The page's screenshot once it shows its sharp picture: the software rasteriser lays a coarser
// one over it while much moves, and draws the sharp one behind it in the next frames. Taken again
// if the coarse one came back meanwhile (a busy machine's frame late with a small change).
export async function sharpScreenshot(page) {
  const sharp = () => page.evaluate(() => {
    const coarse = document.getElementById('canvas-coarse');
    return !coarse || getComputedStyle(coarse).visibility === 'hidden';
  });
  const deadline = Date.now() + PATIENCE_MS;
  for (;;) {
    if (await sharp()) {
      const png = await page.screenshot();
      if (await sharp()) return png;
    }
    if (Date.now() > deadline) throw new Error('the page never showed its sharp picture');
    await page.waitForTimeout(50);
  }
}

// Compares the canvas in a screenshot with a picture of the canvas alone (the desktop's), in the
// browser, which decodes and scales PNGs: the canvas is scaled to the picture's size (no scaling
// at all when they agree). Gives the mean error per channel (0..255) and the share of pixels off
// by more than 48 in some channel, the desktop end-to-end test's measures.
export async function compareWithPicture(page, shot, picture) {
  return page.evaluate(
    async ([a, rect, b]) => {
      const bitmap = async (base64) =>
        createImageBitmap(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))], { type: 'image/png' }));
      const pixels = (image, w, h, source) => {
        const canvas = new OffscreenCanvas(w, h);
        const g = canvas.getContext('2d');
        g.imageSmoothingEnabled = true;
        g.imageSmoothingQuality = 'high';
        if (source) g.drawImage(image, ...source, 0, 0, w, h);
        else g.drawImage(image, 0, 0);
        return g.getImageData(0, 0, w, h).data;
      };
      const ref = await bitmap(b);
      const want = pixels(ref, ref.width, ref.height, null);
      const got = pixels(await bitmap(a), ref.width, ref.height, rect);
      let sum = 0, far = 0;
      for (let i = 0; i < want.length; i += 4) {
        let worst = 0;
        for (let c = 0; c < 3; ++c) {
          const d = Math.abs(want[i + c] - got[i + c]);
          sum += d;
          worst = Math.max(worst, d);
        }
        if (worst > 48) ++far;
      }
      const count = ref.width * ref.height;
      return { meanError: sum / (3 * count), farPixels: far / count, width: ref.width, height: ref.height };
    },
    [shot.png.toString('base64'), shot.rect, picture.toString('base64')],
  );
}

// The desktop game's picture of the same moment at the same size: the build's own executable,
// offscreen with the software renderer, a fresh data folder, the seed and the date of openGame,
// after `commands` (automation commands). A window exactly the canvas's size has no bars.
export function desktopPicture([width, height], commands) {
  const binary = process.env.TIMBERFIT_BINARY || path.join(SOURCE_DIR, 'build/timberfit');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'timberfit-desktop-'));
  const shot = path.join(dir, 'shot.png');
  const input = [...commands, { cmd: 'screenshot', path: shot }, { cmd: 'quit' }].map((c) => JSON.stringify(c)).join('\n');
  try {
    const run = spawnSync(binary, ['--offscreen', '--automation', '--data-dir', path.join(dir, 'data'), '--seed', '7',
                                   '--date', '2026-12-23'], {
      input: input + '\n',
      encoding: 'utf8',
      timeout: PATIENCE_MS,
      env: { ...process.env, SDL_AUDIODRIVER: 'dummy', SDL_RENDER_DRIVER: 'software', TIMBERFIT_OFFLINE: '1',
             TIMBERFIT_WINDOW_SIZE: `${width}x${height}` },
    });
    const answers = (run.stdout || '').trim().split('\n');
    if (run.status !== 0 || !fs.existsSync(shot))
      throw new Error(`the desktop game (${binary}) made no picture: ${run.error || ''} ${answers.join(' ').slice(0, 500)} ${(run.stderr || '').slice(-500)}`);
    return fs.readFileSync(shot);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// The desktop end-to-end test's tolerance for a screen against its reference.
export const TOLERANCE = { meanError: 1.5, farPixels: 0.005 };

// Fails unless the page's picture is the desktop's within the tolerance; both pictures are kept
// where a developer finds them when it is not.
export async function expectLooksLikeDesktop(game, name, commands) {
  const shot = await game.screenshot();
  const desktop = desktopPicture(shot.rect.slice(2), commands);
  const d = await compareWithPicture(game.page, shot, desktop);
  console.log(`${name}: against the desktop's picture, mean error ${d.meanError.toFixed(3)} per channel, ` +
              `${(d.farPixels * 100).toFixed(3)}% of pixels far off`);
  if (d.meanError < TOLERANCE.meanError && d.farPixels < TOLERANCE.farPixels) return d;
  const page = path.join(os.tmpdir(), `${name}-web-actual.png`), want = path.join(os.tmpdir(), `${name}-web-desktop.png`);
  fs.writeFileSync(page, shot.png);
  fs.writeFileSync(want, desktop);
  throw new Error(`${name}: mean error ${d.meanError.toFixed(2)} per channel, ${(d.farPixels * 100).toFixed(2)}% of ` +
                  `pixels far off (limits ${TOLERANCE.meanError}, ${TOLERANCE.farPixels * 100}%); the page's screen ` +
                  `is ${page} (the canvas at ${shot.rect}), the desktop's ${want}`);
}
