// Sound in the page, judged by what reaches the speakers: every connection to an audio context's
// output is routed through a tap of the test's (installed before the page's own scripts run), an
// audio worklet that passes the sound on and reports the loudest sample of every 50 ms, stamped
// with the context's clock (on the audio thread: a busy page loses nothing).
import assert from 'node:assert/strict';
import { test } from 'node:test';

import { playMove } from './board.mjs';
import { openPhone, siteForTests, startClassic } from './harness.mjs';

const site = siteForTests();

function listenToTheOutput() {
  const TAP = `registerProcessor('test-tap', class extends AudioWorkletProcessor {
    constructor() { super(); this.peak = 0; this.frames = 0; }
    process(inputs, outputs) {
      const input = inputs[0], output = outputs[0];
      for (let c = 0; c < output.length; ++c) {
        const samples = input[c] || input[0];
        if (!samples) continue;
        output[c].set(samples);
        for (let i = 0; i < samples.length; ++i) this.peak = Math.max(this.peak, Math.abs(samples[i]));
      }
      this.frames += 128;
      if (this.frames >= sampleRate / 20) {
        this.port.postMessage([currentTime, this.peak]);
        this.peak = 0;
        this.frames = 0;
      }
      return true;
    }
  });`;
  const module = URL.createObjectURL(new Blob([TAP], { type: 'application/javascript' }));
  const contexts = [];
  const heard = [];  // [context time in s at the end of the stretch, its peak amplitude]
  const pending = [];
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
  // A gain node stands in at once (the page connects as it starts); the worklet joins behind it
  // as soon as its module has loaded.
  const tapOf = (context) => {
    if (context.testTap) return context.testTap;
    const entry = context.createGain();
    connect.call(entry, context.destination);
    context.testTap = entry;
    pending.push(
      context.audioWorklet.addModule(module).then(() => {
        const worklet = new AudioWorkletNode(context, 'test-tap', { outputChannelCount: [2] });
        worklet.port.onmessage = (event) => heard.push(event.data);
        entry.disconnect();
        connect.call(entry, worklet);
        connect.call(worklet, context.destination);
      }),
    );
    return entry;
  };
  AudioNode.prototype.connect = function (destination, ...rest) {
    if (!(destination instanceof AudioDestinationNode)) return connect.call(this, destination, ...rest);
    connect.call(this, tapOf(destination.context), ...rest);
    return destination;
  };
  window.testAudio = {
    ready: () => Promise.all(pending).then(() => pending.length),
    states: () => contexts.map((c) => c.state),
    // Times are the first context's clock, in s: it stands still while the audio is suspended.
    now: () => (contexts[0] ? contexts[0].currentTime : 0),
    loudest: (since) => heard.filter(([t]) => t > since).reduce((m, [, p]) => Math.max(m, p), 0),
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
    // The loudest moment of a stretch of game time that starts now.
    const listen = async (seconds) => {
      const since = await now();
      await game.settle(seconds);
      return loudest(since);
    };

    await game.command({ cmd: 'ads', rewarded: 'none', interstitial: 'none' });
    await game.settle(1.0);
    assert.ok(!(await states()).includes('running'), `no audio before a gesture: ${await states()}`);
    assert.ok((await listen(0.3)) < SILENT);

    // The first touch (on the settings button) unlocks the audio: the music plays.
    await game.tapButton('settingBtn');
    await game.settle(0.5);
    assert.ok((await states()).includes('running'), `the audio context runs after the first touch: ${await states()}`);
    assert.equal(await page.evaluate(() => window.testAudio.ready()), 1, 'one audio context plays to the speakers');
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
    assert.ok(!(await states()).includes('running'), `the audio is suspended while hidden: ${await states()}`);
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
    await game.tapButton('backButton');
    await game.settle(0.5);
    assert.ok((await loudest(since)) > AUDIBLE, 'a click is heard with the sounds on');

    // The sound switch: the same click is not heard any more.
    await game.tapButton('settingBtn');
    await game.tapButton('soundButton');
    await game.settle(0.6);
    since = await now();
    await game.tapButton('backButton');
    await game.settle(0.8);
    assert.ok((await loudest(since)) < SILENT, 'no click with the sounds off');
  } finally {
    await phone.close();
  }
});

// Every buffer the page makes, with its length in seconds, stamped with the page's clock.
function recordBuffers() {
  window.testBuffers = [];
  const make = BaseAudioContext.prototype.createBuffer;
  BaseAudioContext.prototype.createBuffer = function (channels, frames, rate) {
    window.testBuffers.push({ at: performance.now(), seconds: frames / rate });
    return make.call(this, channels, frames, rate);
  };
}

// Short clips go to Web Audio between frames once its context is made: the first drop of a game,
// and the sound it makes, does not convert the clip in its frame.
test('short clips are handed to Web Audio between frames, ahead of their first play', async (t) => {
  const phone = await openPhone(t, site, { initScript: recordBuffers });
  if (!phone) return;
  try {
    const game = await phone.openGame();
    const page = game.page;
    const buffers = () => page.evaluate(() => window.testBuffers.length);
    await game.command({ cmd: 'ads', rewarded: 'none', interstitial: 'none' });
    await game.command({ cmd: 'settings', set: { NeedGuide: 0 } });
    await game.settle(1.0);
    await game.tapButton('settingBtn');
    await game.tapButton('backButton');
    // Handed over one a turn until none is left.
    let count = -1;
    for (let settled = 0; settled < 3; ) {
      await game.settle(0.5);
      const now = await buffers();
      settled = now === count ? settled + 1 : 0;
      count = now;
    }
    assert.ok(count > 2, `the short clips were handed over: ${count} buffers`);
    await startClassic(game);
    const before = await page.evaluate(() => performance.now());
    await playMove(game);  // the drop sounds block_drop, its first play
    await game.settle(0.5);
    const made = await page.evaluate((since) => window.testBuffers.filter((b) => b.at >= since), before);
    const short = made.filter((b) => b.seconds <= 3);
    assert.deepEqual(short, [], 'no short clip was converted when it first played');
  } finally {
    await phone.close();
  }
});
