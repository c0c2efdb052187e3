// The page on a phone, under DevTools' network and CPU throttling: what its
// first frame and its frames rest on. The times themselves are the benchmark's
// (bench.js first, bench.js tour --cpu=4): these check, on the same throttled
// runs, what makes them, so that a fault fails here on a busy machine too.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const h = require('./harness');

const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const problems = h.problems;

let server, base, browser;
test.before(async () => {
  server = await h.serve({ gzip: true });
  base = 'http://127.0.0.1:' + server.address().port;
  browser = await h.launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

test('on a slow link the loading screen needs only the code and the first pack: what the link carries in 3 s', { timeout: 120000 }, async () => {
  const packs = h.packs();
  const urls = new Map(), done = new Set();
  let bytes = 0;
  const watch = (cdp) => {
    cdp.on('Network.requestWillBeSent', (e) => urls.set(e.requestId, e.request.url.split('/').pop().split('?')[0] || 'index.html'));
    cdp.on('Network.dataReceived', (e) => { bytes += e.encodedDataLength; });
    cdp.on('Network.loadingFinished', (e) => done.add(urls.get(e.requestId)));
  };
  const { context, page, console: said } = await h.openThrottled(browser, base, '', { context: phone, watch });
  await page.waitForFunction(() => window.playday && window.playday.firstWholeFrameMs !== undefined, null, { timeout: 60000, polling: 20 });
  const at = await page.evaluate(() => ({ first: window.playday.firstFrameMs, whole: window.playday.firstWholeFrameMs,
    pending: window.playday.assetsPending }));
  const neededBytes = bytes, finished = [...done].sort();
  await page.waitForFunction(() => window.playday.assetsPending === 0, null, { timeout: 100000, polling: 200 });
  await context.close();
  assert.ok(Math.abs(at.whole - at.first) < 1, 'the first frame shown is the whole loading screen');
  assert.strictEqual(at.pending, packs.length - 1, 'the rest of the assets are still to come');
  for (const f of finished)
    assert.ok(!/^assets-\d+\.pack$/.test(f) || f === 'assets-1.pack', `${f} was in before the first frame`);
  assert.ok(!finished.some((f) => f.startsWith('picture-decoder')), 'the workers come after the first frame');
  // 3 s of a 1.6 Mbit/s link, less a round trip for the page, its script, the code and the pack.
  const budget = (3 - 4 * h.slowLink.latency / 1000) * h.slowLink.downloadThroughput;
  assert.ok(neededBytes <= budget, `${neededBytes} bytes came before the first frame; the link carries ${budget} in the time`);
  assert.deepStrictEqual(problems(said), []);
});

test('at CPU 4x no frame decodes a picture or lays out a long text once the first screen is up', { timeout: 180000 }, async () => {
  // The level selection, a level through the in-out transition, the back key's pop-up with its message.
  const { context, page, console: said } = await h.openThrottled(browser, base, 'start=select&script=fixtures/frames.play',
    { link: null, cpu: 4, context: phone });
  await h.waitEnded(page, 150000);
  const s = await page.evaluate(() => window.playday.stats);
  const trace = await page.evaluate(() => window.playday.trace);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
  assert.ok(trace.some((l) => l.endsWith('running Exit_PopUp_Ad_View')), 'the pop-up came');
  assert.deepStrictEqual(trace.filter((l) => l.includes(' warning ')), [], 'every new screen was shown whole, none late');
  assert.ok(s.decodedByWorkers >= 20, `pictures decoded by the workers: ${s.decodedByWorkers}`);
  assert.strictEqual(s.longTextsHere, 0, 'the pop-up\'s message was laid out by a worker');
  const first = await firstScreenPictures();
  assert.ok(s.takenUndecoded <= first, `pictures decoded in a frame: ${s.takenUndecoded}; the first screen has ${first}`);
});

// The pictures the level selection shows at its start, decoded by the page itself
// before the workers come: the page's count with no workers at all.
async function firstScreenPictures() {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => { Object.defineProperty(window, 'Worker', { value: undefined }); });
  const page = await context.newPage();
  await page.goto(base + '/?start=select');
  await page.waitForFunction(() => window.playday.firstWholeFrameMs !== undefined, null, { timeout: 60000 });
  await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1100)));
  const n = await page.evaluate(() => window.playday.stats.takenUndecoded);
  await context.close();
  return n;
}

test('a canvas given other pixels mid-game is made anew only in a frame after one that drew nothing', { timeout: 120000 }, async () => {
  // Making the drawing buffer anew waits for the GPU to finish what it was given: right after a drawn
  // frame, the whole of that frame's drawing (at CPU 4x on this machine, 30-60 ms in one frame).
  const context = await browser.newContext(phone);
  // The cap fixed, so that the page does not change it by itself on a busy machine.
  await context.addInitScript(() => { window.playdayMaxScale = 2; });
  const page = await context.newPage();
  const said = [];
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
  await page.goto(base + '/?demo&seed=2');
  await page.waitForFunction(() => window.playday.firstWholeFrameMs !== undefined, null, { timeout: 60000 });
  const sizes = [];
  for (const [width, height] of [[800, 380], [900, 420], [844, 390]]) {
    await page.setViewportSize({ width, height });
    await page.waitForTimeout(700);
    sizes.push(await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]));
  }
  await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1100)));  // the loop publishes its figures each second
  const s = await page.evaluate(() => window.playday.stats);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
  // At 3 device pixels a point the design frame gets 1.48-1.64 canvas pixels a unit here, under the cap.
  assert.deepStrictEqual(sizes, [[2400, 1140], [2700, 1260], [2532, 1170]], 'the canvas follows the window');
  assert.ok(s.resizes >= 3, `the canvas was made anew ${s.resizes} times`);
  assert.strictEqual(s.resizesAfterDrawing, 0, 'no resize came right after a drawn frame');
});

test('a picture is sent to the decoding workers once, not again every frame while another sprite of it is far', { timeout: 120000 }, async () => {
  // The skate dress-up shows each panel's first picture in the panel while another sprite of it is far off.
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(() => {
    window.decodesSent = new Map();
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (m, ...rest) {
      if (m && m.funcName === 'pw_decode_picture' && m.data && m.data.length) {
        let x = m.data.length;
        for (let i = 0; i < m.data.length; i += 97) x = (x * 31 + m.data[i]) >>> 0;
        window.decodesSent.set(x, (window.decodesSent.get(x) || 0) + 1);
      }
      return post.call(this, m, ...rest);
    };
  });
  const page = await context.newPage();
  const said = [];
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
  // Entered from the level selection, so that the workers decode its pictures.
  await page.goto(base + '/?start=select&script=fixtures/skate_dressup.play');
  await page.waitForFunction(() => window.playday && window.playday.trace.some((l) => l.endsWith(' running Skatting_DressUP_View')),
    null, { timeout: 60000, polling: 100 });
  await page.evaluate(() => new Promise((ok) => setTimeout(ok, 6000)));
  const counts = await page.evaluate(() => [...window.decodesSent.values()]);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
  assert.ok(counts.length >= 20, `pictures sent to the workers: ${counts.length}`);
  const most = Math.max(...counts);
  assert.ok(most <= 2, `one picture was sent ${most} times (${counts.reduce((a, b) => a + b, 0)} sends for ${counts.length} pictures)`);
});

test('at CPU 4x the loading screen warms what later screens call first, and the trace stays the headless one', { timeout: 120000 }, async () => {
  // The pieces: the listing, a line of the tree's dump, each particle file and the system font of the packs.
  const files = h.packs().flatMap((p) => p.files.map((f) => f.name));
  const pieces = 2 + files.filter((f) => /\.plist$/i.test(f) || f === 'arial.ttf').length;
  assert.ok(pieces >= 4, `the packs hold particle files and a font: ${pieces - 2}`);
  const { context, page, console: said } = await h.openThrottled(browser, base, 'script=fixtures/packs.play',
    { link: null, cpu: 4, context: phone });
  await h.waitEnded(page, 100000);
  await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1100)));  // the loop publishes its figures each second
  const s = await page.evaluate(() => window.playday.stats);
  const trace = await page.evaluate(() => window.playday.trace);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
  assert.deepStrictEqual(h.firstDifference(trace, h.headless(['--script', 'packs.play'])), null);
  assert.strictEqual(s.warmedAll, 1, `warmed ${s.warmed} of ${pieces} pieces`);
  assert.strictEqual(s.warmed, pieces);
  // Done while the loading screen waited for its PLAY: before the main menu's first frame.
  const menu = trace.find((l) => l.endsWith('running HelloWorld'));
  assert.ok(menu, 'the menu came');
  const menuFrame = Number(menu.trim().split(/\s+/)[0]);
  assert.ok(s.warmedFrame > 0 && s.warmedFrame < menuFrame, `warmed by frame ${s.warmedFrame}; the menu at ${menuFrame}`);
});

test('no animation frame hands the decoding workers more than 8 pictures or 512 KiB of them (one however large)', { timeout: 180000 }, async () => {
  // Each hand-off copies the picture's bytes into a message on the page's thread: a new screen's
  // pictures go over a few frames, not all in its first.
  const context = await browser.newContext(phone);
  await h.countHandOffs(context, 'pw_decode_picture');
  const page = await context.newPage();
  const said = [];
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  // The level selection, a level through the in-out transition, the pop-up: three screens' pictures.
  await page.goto(base + '/?start=select&script=fixtures/frames.play');
  await h.waitEnded(page, 150000);
  await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1100)));  // the loop publishes its figures each second
  const got = await page.evaluate(() => ({ handOffs: window.handOffs, trace: window.playday.trace, stats: window.playday.stats }));
  await context.close();
  assert.deepStrictEqual(problems(said), []);
  assert.deepStrictEqual(got.trace.filter((l) => l.includes(' warning ')), [], 'every new screen was shown whole, none late');
  const handed = got.handOffs.reduce((n, f) => n + f.calls, 0);
  assert.ok(handed >= 20, `pictures handed to the workers in frames: ${handed}`);
  const over = got.handOffs.filter((f) => f.calls > 8 || (f.calls > 1 && f.bytes > 512 * 1024));
  assert.deepStrictEqual(over, [], 'frames that handed over more than their share');
  assert.ok(got.stats.handOffsPutOff > 0, 'some screen had more pictures than one frame hands over');
});
