// The service worker as the tests look at it, and builds of the page made from the one `make web`
// wrote: a copy with a file changed, stamped by the build's own step, is the next build.
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { SOURCE_DIR, webDir } from './harness.mjs';

// What the page's registration holds: each worker's state, whether the page is controlled, and
// the caches of the origin.
export function workerState(page) {
  return page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    const state = (w) => (w ? w.state : null);
    return {
      active: state(registration?.active),
      waiting: state(registration?.waiting),
      installing: state(registration?.installing),
      controlled: !!navigator.serviceWorker.controller,
      caches: await caches.keys(),
    };
  });
}

export async function waitForWorker(game, predicate, what) {
  const deadline = Date.now() + 60_000;
  for (;;) {
    const state = await workerState(game.page);
    if (predicate(state)) return state;
    if (Date.now() > deadline) throw new Error(`waited for ${what}: ${JSON.stringify(state)}\n${game.phone.tail()}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// The files the build's worker keeps, from the worker itself.
export function cachedFiles(dir = webDir()) {
  const text = fs.readFileSync(path.join(dir, 'sw.js'), 'utf8');
  const list = text.match(/const FILES = \{([^}]*)\}/);
  if (!list) throw new Error(`no file list in ${dir}/sw.js`);
  return [...list[1].matchAll(/'([^']+)':/g)].map((m) => m[1]);
}

// A build of the page told apart by `mark`: its index.html and its script each carry the mark
// (window.timberfitTestBuild, <meta name=timberfit-test-build>), and its worker is stamped anew.
// Returns the folder; `remove` deletes it.
export function markedBuild(mark) {
  const from = webDir();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), `timberfit-build-${mark}-`));
  const files = cachedFiles(from);
  for (const file of [...files, 'app-icons/web/icon-192.png', 'app-icons/web/icon-512.png',
                      'app-icons/web/icon-maskable-512.png']) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.copyFileSync(path.join(from, file), path.join(dir, file));
  }
  const html = path.join(dir, 'index.html');
  fs.writeFileSync(html, fs.readFileSync(html, 'utf8').replace('<head>', `<head>\n<meta name="timberfit-test-build" content="${mark}">`));
  fs.appendFileSync(path.join(dir, 'timberfit.js'), `\nwindow.timberfitTestBuild = ${JSON.stringify(mark)};\n`);
  const stamp = spawnSync('cmake', [`-DPAGE_DIR=${dir}`, `-DTEMPLATE=${path.join(SOURCE_DIR, 'web/pwa/sw.js.in')}`,
                                    `-DFILES=${files.join(';')}`, '-P', path.join(SOURCE_DIR, 'web/pwa/StampWorker.cmake')],
                          { encoding: 'utf8' });
  if (stamp.status !== 0) throw new Error(`stamping ${dir} failed: ${stamp.stderr}`);
  return dir;
}

// Which build the page runs: its document's mark and its script's.
export function runningBuild(page) {
  return page.evaluate(() => ({
    page: document.querySelector('meta[name=timberfit-test-build]')?.content ?? null,
    script: window.timberfitTestBuild ?? null,
  }));
}

export function buildId(dir) {
  return fs.readFileSync(path.join(dir, 'sw.js'), 'utf8').match(/const BUILD = '([0-9a-f]+)'/)[1];
}
