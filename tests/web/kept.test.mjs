// The art painted and the sounds synthesised on a first visit are kept in the page's own store and
// read back on the next instead of being made again; a record that is damaged, cut short or not
// a kept file at all is made again and stored whole, and the data folder no longer holds the art.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';

import { GAME_QUERY, openPhone, startSite } from './harness.mjs';

let site;
before(async () => {
  site = await startSite();
});
after(async () => {
  await site?.close();
});

// Whether each kept section was read back (true) or made, once all are done and stored. The page
// runs its frames only inside commands (frames=manual), so that two starts draw the same picture.
async function keptSections(game) {
  for (let i = 0; i < 600; ++i) {
    const p = (await game.state()).page;
    const made = p.kept.filter((k) => !k.read).length;
    if (p.kept.length > 0 && !p.making && !p.keptPending && !p.savePending && p.keptStored >= made)
      return Object.fromEntries(p.kept.map((k) => [k.name, k.read]));
    await game.command({ cmd: 'step', seconds: 0.05 });
  }
  throw new Error(`the kept art was not read or made and stored: ${JSON.stringify((await game.state()).page)}`);
}

// The store's records, changed in the page by `change(name, bytes)` (the new bytes, or null to
// leave one be).
function changeRecords(page, how) {
  return page.evaluate(async (how) => {
    const db = await window.timberfit.keptStore;
    const names = await new Promise((resolve) => {
      const request = db.transaction(['files']).objectStore('files').getAllKeys();
      request.onsuccess = () => resolve(request.result);
    });
    const records = {};
    for (const name of names) {
      records[name] = await new Promise((resolve) => {
        const request = db.transaction(['files']).objectStore('files').get(name);
        request.onsuccess = () => resolve(request.result);
      });
    }
    const changed = {};
    for (const [name, bytes] of Object.entries(records)) {
      let next = null;
      if (how === 'damage' && name.includes('home')) {
        next = bytes.slice();
        next[Math.floor(next.length / 2)] ^= 0x20;  // a pixel of the home screen's art
      } else if (how === 'damage' && name.includes('sounds')) {
        next = bytes.slice(0, Math.floor(bytes.length / 3));
      } else if (how === 'damage') {
        next = new TextEncoder().encode('not a kept file');
      }
      if (!next) continue;
      changed[name] = next.length;
      await new Promise((resolve, reject) => {
        const transaction = db.transaction(['files'], 'readwrite');
        transaction.objectStore('files').put(next, name);
        transaction.oncomplete = resolve;
        transaction.onerror = () => reject(transaction.error);
      });
    }
    return { names, sizes: Object.fromEntries(Object.entries(records).map(([n, b]) => [n, b.length])), changed };
  }, how);
}

test('the kept art is read back on the next visit, and a bad record is made again', async (t) => {
  const phone = await openPhone(t, site);
  if (!phone) return;
  try {
    const game = await phone.openGame(GAME_QUERY + '&frames=manual');
    const first = await keptSections(game);
    assert.deepEqual(first, { 'home art': false, sounds: false, 'other art': false }, 'a first visit makes all');
    const dataFiles = () => game.page.evaluate(() => Module.FS.readdir('/data'));
    assert.ok(!(await dataFiles()).includes('kept-art.bin'), 'the art is not in the data folder');
    const stored = await changeRecords(game.page, 'none');
    assert.equal(stored.names.length, 3, `a record for each section: ${stored.names}`);
    // An earlier build's art in the data folder goes at the next start.
    await game.page.evaluate(() => {
      Module.FS.writeFile('/data/kept-art.bin', new Uint8Array(64));
      return new Promise((resolve) => Module.FS.syncfs(false, resolve));
    });

    await game.page.reload();
    await game.waitForStart();
    assert.deepEqual(await keptSections(game), { 'home art': true, sounds: true, 'other art': true },
                     'the next visit reads all back');
    assert.ok(!(await dataFiles()).includes('kept-art.bin'), "an earlier build's art is removed");
    assert.deepEqual(await game.page.evaluate(() => Module.FS.readdir('/kept').filter((n) => !n.startsWith('.'))), [],
                     'what was read is let go of');

    const damaged = await changeRecords(game.page, 'damage');
    assert.equal(Object.keys(damaged.changed).length, 3);
    await game.page.reload();
    await game.waitForStart();
    // The home screen's first frame, from its painted art.
    const shot = await game.command({ cmd: 'screenshot' });
    assert.match(shot.dataUrl, /^data:image\/png;base64,/);
    assert.deepEqual(await keptSections(game), { 'home art': false, sounds: false, 'other art': false },
                     'a changed pixel, a cut record and one of other bytes are made again');
    assert.deepEqual((await changeRecords(game.page, 'none')).sizes, stored.sizes, 'and stored whole again');

    await game.page.reload();
    await game.waitForStart();
    assert.ok((await game.command({ cmd: 'screenshot' })).dataUrl === shot.dataUrl,
              'the home screen drawn from the kept art is the painted one');
    assert.deepEqual(await keptSections(game), { 'home art': true, sounds: true, 'other art': true });
  } finally {
    await phone.close();
  }
});
