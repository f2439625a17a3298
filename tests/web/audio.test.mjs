// Sound in the page, judged by what reaches the speakers: every connection to an audio context's
// output is routed through an analyser of the test's (installed before the page's own scripts run),
// which records how loud the output was, moment by moment.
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

function listenToTheOutput() {
  const contexts = [];
  const taps = [];
  const heard = [];  // [time in ms, peak amplitude of the last ~46 ms]
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Base = window[name];
    if (!Base) continue;
    window[name] = class extends Base {
      constructor(...args) {
        super(...args);
        contexts.push(this);
      }
    };
  }
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (destination, ...rest) {
    if (!(destination instanceof AudioDestinationNode)) return connect.call(this, destination, ...rest);
    const context = destination.context;
    if (!context.testTap) {
      context.testTap = context.createAnalyser();
      context.testTap.fftSize = 2048;
      connect.call(context.testTap, destination);
      taps.push(context.testTap);
    }
    connect.call(this, context.testTap, ...rest);
    return destination;
  };
  const samples = new Float32Array(2048);
  setInterval(() => {
    let peak = 0;
    for (const tap of taps) {
      if (tap.context.state !== 'running') continue;
      tap.getFloatTimeDomainData(samples);
      for (const v of samples) peak = Math.max(peak, Math.abs(v));
    }
    heard.push([performance.now(), peak]);
    if (heard.length > 4000) heard.splice(0, 1000);
  }, 20);
  window.testAudio = {
    states: () => contexts.map((c) => c.state),
    now: () => performance.now(),
    loudest: (since) => heard.filter(([t]) => t >= since).reduce((m, [, p]) => Math.max(m, p), 0),
  };
}

// What a listener would call silence, and what sound.
const SILENT = 1e-3;
const AUDIBLE = 1e-2;

test('music and sounds start with the first touch, and the switches and a hidden tab silence them', async (t) => {
  const phone = await openPhone(t, site, { initScript: listenToTheOutput });
  if (!phone) return;
  try {
    const game = await phone.openGame();
    const page = game.page;
    const now = () => page.evaluate(() => window.testAudio.now());
    const loudest = (since) => page.evaluate((s) => window.testAudio.loudest(s), since);
    const states = () => page.evaluate(() => window.testAudio.states());
    // Silence over a stretch of game time that starts now; the loudest moment in it.
    const listen = async (seconds) => {
      const since = await now();
      await game.settle(seconds);
      return loudest(since);
    };

    await game.settle(1.0);
    assert.ok(!(await states()).includes('running'), `no audio before a gesture: ${await states()}`);
    assert.ok((await listen(0.3)) < SILENT);

    // The first touch (on the settings button) unlocks the audio: the music plays.
    await game.tapButton('settingBtn');
    await game.settle(0.5);
    assert.ok((await states()).includes('running'), `the audio context runs after the first touch: ${await states()}`);
    let state = await game.state();
    assert.ok(state.audio.music, `music is playing: ${JSON.stringify(state.audio)}`);
    assert.equal(state.audio.musicMuted, false);
    assert.ok((await listen(0.5)) > AUDIBLE, 'the music is heard');

    // A hidden tab is silent; shown again, the music comes back.
    await game.setHidden(true);
    await page.waitForTimeout(300);
    const hiddenSince = await now();
    await page.waitForTimeout(500);
    assert.ok((await loudest(hiddenSince)) < SILENT, 'silent while the tab is hidden');
    await game.setHidden(false);
    await game.settle(0.5);
    assert.ok((await listen(0.5)) > AUDIBLE, 'the music again once the tab is back');

    // The music switch: silence, and a button's click is still heard.
    await game.tapButton('musicButton');
    await game.settle(0.6);
    state = await game.state();
    assert.equal(state.audio.musicMuted, true, JSON.stringify(state.audio));
    assert.ok((await listen(0.5)) < SILENT, 'no music once it is switched off');
    let since = await now();
    await game.tapButton('closeButton');
    await game.settle(0.5);
    assert.ok((await loudest(since)) > AUDIBLE, 'a click is heard with the sounds on');

    // The sound switch: the same click is not heard any more.
    await game.tapButton('settingBtn');
    await game.tapButton('soundButton');
    await game.settle(0.6);
    since = await now();
    await game.tapButton('closeButton');
    await game.settle(0.8);
    assert.ok((await loudest(since)) < SILENT, 'no click with the sounds off');
  } finally {
    await phone.close();
  }
});
