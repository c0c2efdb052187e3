// The page in headless Chromium against the headless game: the same trace for the
// same script, the demo to its end, real touches through the letterbox, and the
// page's frame against the headless frame.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

const fixtures = path.join(__dirname, 'fixtures');
const { headless, firstDifference } = h;

const problems = h.problems;

let server, base, browser;
test.before(async () => {
  server = await h.serve();
  base = 'http://127.0.0.1:' + server.address().port;
  browser = await h.launch();
});
test.after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

test('a whole-screen script gives the headless trace, event for event and frame for frame', async () => {
  const cases = [
    { query: 'start=2&seed=1&script=fixtures/dress_up.play&fast', args: ['--start', '2', '--seed', '1', '--script', 'dress_up.play'] },
    { query: 'start=2&seed=5&no-ad-sdk&script=fixtures/dress_up.play&fast',
      args: ['--start', '2', '--seed', '5', '--no-ad-sdk', '--script', 'dress_up.play'] },
  ];
  for (const c of cases) {
    const { context, page, console: said } = await h.open(browser, base, c.query);
    await h.waitEnded(page, 120000);
    const trace = await page.evaluate(() => window.playday.trace);
    await context.close();
    const expected = headless(c.args);
    assert.ok(expected.length > 100, 'the headless run gives a real trace');
    assert.deepStrictEqual(firstDifference(trace, expected), null, c.query);
    assert.deepStrictEqual(problems(said), [], c.query);
  }
});

test('the demo plays to its end with no console error, as headless does', { timeout: 900000 }, async () => {
  const { context, page, console: said } = await h.open(browser, base, 'demo&seed=2&fast');
  await h.waitEnded(page, 840000);
  const trace = await page.evaluate(() => window.playday.trace);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'playday-')), 'demo.trace');
  headless(['--demo', '--seed', '2', '--trace', file]);
  const expected = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length > 0);
  assert.deepStrictEqual(firstDifference(trace, expected), null);
  assert.ok(trace.some((l) => l.includes('running Skatting_PlayArea_View')), 'the tour reaches the skating run');
});

test('at the display\'s pace, a new scene\'s pictures are decoded ahead of the frame that shows them', { timeout: 120000 }, async () => {
  // The level selection, then a level through the in-out transition: its pictures are named as it begins.
  const { context, page, console: said } = await h.open(browser, base, 'start=select&script=fixtures/frames.play');
  await h.waitEnded(page, 100000);
  const trace = await page.evaluate(() => window.playday.trace);
  const stats = await page.evaluate(() => window.playday.stats);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
  assert.ok(stats.takenAhead > 0, `pictures decoded ahead: ${stats.takenAhead} (${stats.takenUndecoded} when drawn)`);
  const file = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'playday-')), 'ahead.trace');
  headless(['--start', 'select', '--script', path.join(fixtures, 'frames.play'), '--trace', file], path.dirname(file));
  const expected = fs.readFileSync(file, 'utf8').split('\n').filter((l) => l.length > 0);
  assert.deepStrictEqual(firstDifference(trace, expected), null);
});

test('the loading screen comes with the first pack; a touch waits for the rest, and the trace stays the headless one', { timeout: 120000 }, async () => {
  const packs = h.packs();
  assert.ok(packs.length >= 3, 'the assets come in several packs');
  assert.deepStrictEqual(packs[0].files.map((f) => f.name).sort(), ['More_Games_Button.png', 'Portrait_BG.png',
    'Portrait_Tittle.png', 'play_button.png', 'progress-back.png', 'progress-up.png'], 'the first: what the loading screen draws');
  assert.ok(packs[0].bytes < 64 * 1024, `the first pack is small: ${packs[0].bytes} bytes`);

  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const said = [];
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  let release;
  const held = new Promise((ok) => { release = ok; });
  const asked = [];
  await page.route(/assets-\d+\.pack$/, async (route) => {
    const name = route.request().url().split('/').pop();
    asked.push(name);
    if (name !== 'assets-1.pack') await held;
    await route.continue();
  });
  await page.goto(base + '/?script=fixtures/packs.play&fast');
  await page.waitForFunction(() => window.playday.firstWholeFrameMs !== undefined, null, { timeout: 30000 });
  // Fast, the script reaches its tap in a moment; with the rest held back, the game waits there.
  await page.waitForTimeout(3000);
  const waiting = await page.evaluate(() => ({ trace: window.playday.trace, ended: window.playday.ended,
    pending: window.playday.assetsPending, shot: window.playday.screenshot() }));
  assert.strictEqual(waiting.ended, false);
  assert.strictEqual(waiting.pending, packs.length - 1);
  assert.ok(!waiting.trace.some((l) => l.includes('HelloWorld')), 'no menu before its pictures are in');
  assert.ok(!waiting.trace.some((l) => l.includes('missing-asset')), waiting.trace.join('\n'));
  assert.deepStrictEqual(asked, ['assets-1.pack', 'assets-2.pack'], 'one pack after the other');
  const bright = await brightShare(waiting.shot);
  assert.ok(bright > 0.5, `the loading screen is shown while the rest comes: ${bright} of it lit`);

  release();
  await h.waitEnded(page, 60000);
  const trace = await page.evaluate(() => window.playday.trace);
  await context.close();
  assert.deepStrictEqual(firstDifference(trace, headless(['--script', 'packs.play'])), null);
  assert.ok(trace.some((l) => l.endsWith('running HelloWorld')));
  assert.deepStrictEqual(problems(said), []);
});

// The share of a PNG data URL's pixels that are not near black.
async function brightShare(url) {
  const page = await (await browser.newContext()).newPage();
  const share = await h.imagePixels(page, url, (d) => {
    let n = 0;
    for (let k = 0; k < d.length; k += 4) if (d[k] + d[k + 1] + d[k + 2] > 60) n++;
    return n / (d.length / 4);
  });
  await page.context().close();
  return share;
}

test('the page reads its layout when the window changes, not every frame', { timeout: 60000 }, async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=menu');
  const stats = async () => {
    await page.waitForTimeout(1200);  // the loop publishes its figures each second
    return page.evaluate(() => ({ reads: window.playday.stats.layoutReads, frames: window.playday.stats.frames,
      width: document.getElementById('canvas').width }));
  };
  await page.waitForFunction(() => window.playday.stats && window.playday.stats.frames > 30, null, { timeout: 30000 });
  const a = await stats();
  const b = await stats();
  assert.ok(b.frames > a.frames + 30, 'the game runs');
  assert.strictEqual(b.reads, a.reads, 'no layout read while nothing changed');
  await page.setViewportSize({ width: 800, height: 500 });
  const c = await stats();
  assert.ok(c.reads > b.reads, 'read again after the resize');
  assert.strictEqual(c.width, 800, 'the canvas follows the window');
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

test('a script that cannot be read or parsed says FILE:LINE in the trace and the console, and ends', async () => {
  const cases = [
    { query: 'script=fixtures/none.play', line: /^fixtures\/none\.play:0: cannot read the script/ },
    { query: 'script=fixtures/bad.play', line: /^fixtures\/bad\.play:3: / },
    { query: 'start=7', line: /^playday: unknown screen '7' for start/, shown: /^The game cannot start: unknown screen '7' for start$/ },
    { query: 'start=9', line: /^playday: unknown screen '9' for start/, shown: /unknown screen '9' for start/ },
    { query: 'seed=-1', line: /^playday: seed takes a whole number, not '-1'$/, shown: /seed takes a whole number, not '-1'/ },
    { query: 'seed=123456789012345678901234567890', line: /^playday: seed 123456789012345678901234567890 is too large/,
      shown: /seed 123456789012345678901234567890 is too large/ },
  ];
  for (const c of cases) {
    const { context, page, console: said } = await h.open(browser, base, c.query);
    await h.waitEnded(page, 30000);
    const trace = await page.evaluate(() => window.playday.trace);
    // The page itself says what is wrong, not a black page.
    const shown = await page.evaluate(() => {
      const m = document.getElementById('message');
      return getComputedStyle(m).display !== 'none' ? m.textContent : '';
    });
    await context.close();
    assert.strictEqual(trace.length, 1, c.query + ': nothing ran');
    assert.match(trace[0], c.line);
    assert.ok(said.some((m) => m.type === 'error' && m.text === trace[0]), c.query + ': the console says it');
    assert.notStrictEqual(shown, '', c.query + ': the page shows a message');
    if (c.shown) assert.match(shown, c.shown, c.query);
  }
});

test('a script that grows past 16 MiB is refused while it downloads', async () => {
  // Served without a length, for ever: only the page's own count can stop it.
  let sent = 0;
  const endless = require('node:http').createServer((req, res) => {
    res.writeHead(200, { 'Content-Type': 'text/plain', 'Access-Control-Allow-Origin': '*' });
    const piece = Buffer.alloc(1 << 20, 'wait 1\n');
    const more = () => {
      while (sent < (512 << 20) && res.write(piece)) sent += piece.length;
      if (sent >= (512 << 20)) res.end();
    };
    res.on('drain', more);
    req.on('close', () => res.destroy());
    more();
  });
  await new Promise((resolve) => endless.listen(0, '127.0.0.1', resolve));
  const url = 'http://127.0.0.1:' + endless.address().port + '/endless.play';
  try {
    const { context, page } = await h.open(browser, base, 'script=' + encodeURIComponent(url));
    await h.waitEnded(page, 60000);
    const trace = await page.evaluate(() => window.playday.trace);
    const shown = await page.evaluate(() => document.getElementById('message').textContent);
    await context.close();
    assert.deepStrictEqual(trace, [url + ':0: script larger than 16 MiB']);
    assert.match(shown, /larger than 16 MiB/);
    assert.ok(sent < (128 << 20), `the page stopped reading early: ${sent} bytes were sent`);
  } finally {
    endless.close();
  }
});

// Serves the asset pack holding file with that file spoiled: from `keep` bytes on
// (0: the whole file) its bytes are garbage.
async function spoil(page, file, keep, over = null) {
  const at = h.packed(file);
  assert.ok(at, file + ' is in a pack');
  const data = fs.readFileSync(path.join(h.site, at.pack));
  // The garbage follows the offset inside the file, not inside the pack, so that the same bytes
  // spoil the file wherever the pack puts it (a chunk length with its high bit set after the header).
  for (let i = at.start + keep; i < at.end; i++) data[i] = ((i - at.start) * 7) & 0xff;
  // Or, given `over`, the file is those bytes (and zeros after them).
  if (over) {
    assert.ok(over.length <= at.end - at.start, 'the bytes fit in ' + file);
    data.fill(0, at.start, at.end);
    over.copy(data, at.start);
  }
  await page.route('**/' + at.pack, (route) => route.fulfill({ body: data, contentType: 'application/octet-stream' }));
}

test('a broken picture is the placeholder and one warning', async () => {
  // The engine's one picture rule, as headless and in the window: refused from the file, the 64 x 64 placeholder.
  // A JPEG of the background's size, green all over: the page's decoder reads JPEG files, the rule does not.
  const maker = await (await browser.newContext()).newPage();
  const jpeg = Buffer.from(await maker.evaluate(() => {
    const cv = document.createElement('canvas');
    cv.width = 1024;
    cv.height = 768;
    const g = cv.getContext('2d');
    g.fillStyle = '#00c800';
    g.fillRect(0, 0, 1024, 768);
    return cv.toDataURL('image/jpeg', 0.5).split(',')[1];
  }), 'base64');
  await maker.context().close();
  const cases = [
    { what: 'garbage from its first byte', keep: 0, magenta: 0.002, says: 'not a PNG file' },
    { what: 'a good header over garbage', keep: 33, magenta: 0.002, says: 'bad chunk length' },
    { what: 'a JPEG named .png', keep: 0, over: jpeg, magenta: 0.002, says: 'not a PNG file' },
  ];
  for (const c of cases) {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const page = await context.newPage();
    const said = [];
    page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
    await spoil(page, 'Main_Bg.png', c.keep, c.over);
    await page.goto(base + '/?start=menu&script=fixtures/shot_menu.play&fast');
    await h.waitEnded(page, 60000);
    const trace = await page.evaluate(() => window.playday.trace);
    const shot = await page.evaluate(() => window.playday.shots['menu.png']);
    await context.close();
    const warnings = trace.filter((l) => l.includes(' warning ') && l.includes('Main_Bg.png'));
    assert.strictEqual(warnings.length, 1, c.what + ':\n' + warnings.join('\n'));
    assert.match(warnings[0], / warning bad-asset "Main_Bg\.png" /);
    assert.ok(warnings[0].includes(c.says), c.what + ': ' + warnings[0]);
    assert.deepStrictEqual(problems(said), [], c.what);
    // The background is the magenta and grey checker now, 64 x 64.
    const page2 = await (await browser.newContext()).newPage();
    const magenta = await h.imagePixels(page2, shot, (d) => {
      let n = 0;
      for (let k = 0; k < d.length; k += 4) if (d[k] > 200 && d[k + 1] < 60 && d[k + 2] > 200) n++;
      return n / (d.length / 4);
    });
    await page2.context().close();
    assert.ok(magenta > c.magenta, c.what + ': magenta share ' + magenta);
  }
});

test('an embedding page\'s functions answer the bridge; a missing one is jni-missing', async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  await context.addInitScript(() => {
    window.hostCalls = [];
    window.playdayHost = {
      Show_Banner_Top: () => window.hostCalls.push('Show_Banner_Top'),
      Coppa_Active: () => { window.hostCalls.push('Coppa_Active'); throw new Error('the host fails'); },
    };
  });
  const page = await context.newPage();
  const said = [];
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  await page.goto(base + '/?start=menu&script=fixtures/shot_menu.play&fast');
  await h.waitEnded(page, 60000);
  const trace = (await page.evaluate(() => window.playday.trace)).filter((l) => l.split(' ')[2].startsWith('jni'));
  const calls = await page.evaluate(() => window.hostCalls);
  await context.close();
  assert.deepStrictEqual(trace.map((l) => l.split(' ').slice(2).join(' ')), [
    'jni com/promora/promorasdk Coppa_Active',
    'jni com/promora/promorasdk Show_Banner_Top',
    'jni-missing com/promora/promorasdk Show_Cross_Full_AD',
  ]);
  assert.deepStrictEqual(calls, ['Coppa_Active', 'Show_Banner_Top']);
  assert.ok(said.some((m) => m.text.includes('Coppa_Active threw')), 'the throwing method is logged');
  assert.deepStrictEqual(problems(said), []);
});

// (Headless Chromium lets sound start before any gesture, so that the page waits
// for one cannot be seen here.)
test('the sound plays once touched: the music loops at its volume, effects play', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=2', { context: phone });
  await page.waitForFunction(() => window.playday.audio && window.playday.audio().decoded >= 2, null, { timeout: 30000 });
  await page.waitForFunction(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length === 5);
  const category = onScreen(92, 524);
  await page.touchscreen.tap(category.x, category.y);
  await page.waitForFunction(() => window.playday.audio().state === 'running', null, { timeout: 10000 });
  const after = await page.evaluate(() => window.playday.audio());
  await context.close();
  assert.ok(after.music > 0 && after.loop, JSON.stringify(after));
  assert.ok(Math.abs(after.volume - 0.3) < 1e-6, JSON.stringify(after));
  assert.ok(after.effects >= 6, JSON.stringify(after));  // five buttons landing and the press
  assert.strictEqual(after.limiter, -3, 'music and effects end in the limiter: ' + JSON.stringify(after));
  assert.deepStrictEqual(problems(said), []);
});

test('a hidden page is the game in the background: nothing moves until it shows again', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=2');
  const setHidden = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await page.waitForFunction(() => window.playday.trace.some((l) => l.endsWith('running Girl_DressUp_View')));
  await setHidden(true);  // before the first category button lands (at 1.2 s)
  await page.waitForTimeout(2500);
  const landed = () => page.evaluate(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length);
  assert.strictEqual(await landed(), 0, 'the level waits in the background');
  await setHidden(false);
  await page.waitForFunction(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length === 5,
    null, { timeout: 10000 });
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

test('a browser without WebGL gets a plain message, not a blank page', async () => {
  const plain = await h.launch(['--disable-webgl', '--disable-3d-apis']);
  try {
    const page = await (await plain.newContext()).newPage();
    await page.goto(base + '/');
    await h.waitEnded(page, 30000);
    const message = await page.evaluate(() => {
      const m = document.getElementById('message');
      return getComputedStyle(m).display === 'none' ? '' : m.textContent;
    });
    assert.match(message, /WebGL/);
  } finally {
    await plain.close();
  }
});

test('a browser without WebAssembly\'s exceptions gets a plain message, and the game\'s code is not loaded', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => { WebAssembly.validate = () => false; });
  const page = await context.newPage();
  const asked = [];
  page.on('request', (r) => asked.push(r.url().split('/').pop()));
  await page.goto(base + '/');
  await h.waitEnded(page, 30000);
  const message = await page.evaluate(() => {
    const m = document.getElementById('message');
    return getComputedStyle(m).display === 'none' ? '' : m.textContent;
  });
  await context.close();
  assert.match(message, /exceptions/);
  assert.ok(!asked.includes('playday.js'), asked.join(', '));
});

test('this browser has WebAssembly\'s exceptions: the page\'s probe validates', async () => {
  const page = await (await browser.newContext()).newPage();
  await page.goto(base + '/');
  const ok = await page.evaluate(() => WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 13, 3, 1, 0, 0])) &&
    !WebAssembly.validate(new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 13, 3, 1, 0, 5])));
  await page.context().close();
  assert.ok(ok, 'the one-tag module validates and a tag of an unknown type does not');
});

// A phone held sideways: the 4:3 frame stands in the middle, black on both sides.
const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
function onScreen(x, y) {  // design units (origin bottom left) -> CSS pixels of the phone
  const k = Math.min(844 / 1024, 390 / 768), left = (844 - 1024 * k) / 2, top = (390 - 768 * k) / 2;
  return { x: left + x * k, y: top + (768 - y) * k };
}

async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: i, radiusX: 1, radiusY: 1, force: 1 })),
  });
}

test('real touches on a phone held sideways land through the letterbox; a second finger in the frame Home opens the pop-up presses nothing', async () => {
  // The dress-up level: Category_Btn[1] at (92, 524), Home_Btn at (104, 106), More_Btn at (220, 106).
  // Stretched over the whole width instead of letterboxed, each of these touches would land elsewhere.
  const { context, page, console: said } = await h.open(browser, base, 'start=2', { context: phone });
  const after = async (n) => (await page.evaluate(() => window.playday.trace)).slice(n)
    .map((l) => l.split(' ').slice(2).join(' '));
  const count = () => page.evaluate(() => window.playday.trace.length);
  // The category buttons have come in once the fifth has landed (at 2.05 s).
  await page.waitForFunction(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length === 5);
  await page.waitForTimeout(1000);

  let mark = await count();
  await page.touchscreen.tap(40, 200);  // the left border
  await page.waitForTimeout(300);
  assert.deepStrictEqual(await after(mark), []);

  mark = await count();
  const category = onScreen(92, 524);
  await page.touchscreen.tap(category.x, category.y);
  await page.waitForFunction((n) => window.playday.trace.length > n, mark);
  assert.deepStrictEqual((await after(mark))[0], 'sound "button_press.mp3"');
  await page.waitForTimeout(1500);

  // A first finger on Home_Btn, a second on More_Btn lifted first, then the first: Home_Btn alone is pressed.
  mark = await count();
  const cdp = await context.newCDPSession(page);
  await touch(cdp, 'touchStart', [onScreen(104, 106)]);
  await touch(cdp, 'touchStart', [onScreen(104, 106), onScreen(220, 106)]);
  await touch(cdp, 'touchMove', [onScreen(104, 106)]);
  await touch(cdp, 'touchEnd', []);
  await page.waitForFunction((n) => window.playday.trace.slice(n).some((l) => l.endsWith('running Exit_PopUp_Ad_View')), mark);
  const added = await after(mark);
  assert.ok(!added.some((e) => e.includes('Show_More_Games')), added.join('\n'));
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

// How far two PNGs (data URLs) part, decoded by the browser. The two rasterisers
// place edges up to a pixel apart and filter differently, so a pixel counts as
// unmatched only when no pixel of the other frame within 2 pixels of it is close
// in colour (every channel within 40): a missing, misplaced or wrongly blended
// piece is unmatched, a shifted edge is not. Also the mean channel difference.
async function difference(page, a, b) {
  return page.evaluate(async ([a, b]) => {
    const load = (url) => new Promise((ok, no) => { const i = new Image(); i.onload = () => ok(i); i.onerror = no; i.src = url; });
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, c.width, c.height).data;
    };
    const [ia, ib] = [await load(a), await load(b)];
    const w = ia.width, h = ia.height;
    if (w !== ib.width || h !== ib.height) return { width: w, height: h, other: [ib.width, ib.height] };
    const [pa, pb] = [pixels(ia), pixels(ib)];
    const unmatched = (p, q) => {
      let n = 0;
      for (let y = 0; y < h; y++) {
        for (let x = 0; x < w; x++) {
          const i = (y * w + x) * 4;
          let found = false;
          for (let dy = -2; dy <= 2 && !found; dy++) {
            const yy = y + dy;
            if (yy < 0 || yy >= h) continue;
            for (let dx = -2; dx <= 2; dx++) {
              const xx = x + dx;
              if (xx < 0 || xx >= w) continue;
              const j = (yy * w + xx) * 4;
              if (Math.abs(p[i] - q[j]) <= 40 && Math.abs(p[i + 1] - q[j + 1]) <= 40 && Math.abs(p[i + 2] - q[j + 2]) <= 40) {
                found = true;
                break;
              }
            }
          }
          if (!found) n++;
        }
      }
      return n;
    };
    let sum = 0;
    for (let i = 0; i < pa.length; i += 4) for (let k = 0; k < 3; k++) sum += Math.abs(pa[i + k] - pb[i + k]);
    const n = w * h;
    return { width: w, height: h, mean: sum / (n * 3), unmatched: Math.max(unmatched(pa, pb), unmatched(pb, pa)) / n };
  }, [a, b]);
}

test('the page draws the frame headless draws, within the two rasterisers\' differences', async () => {
  const cases = [
    { start: 'select', script: 'frames.play', shots: ['select.png', 'firework.png', 'makeup.png', 'popup.png'] },
    { start: 'loading', script: 'loading.play', shots: ['loading.png'] },
    { start: '2', script: 'particles.play', shots: ['trail.png', 'burst.png'] },
  ];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'playday-frames-'));
  for (const c of cases) {
    headless(['--start', c.start, '--script', path.join(fixtures, c.script)], dir);
    const { context, page, console: said } = await h.open(browser, base, `start=${c.start}&script=fixtures/${c.script}&fast`);
    await h.waitEnded(page, 120000);
    const shots = await page.evaluate(() => window.playday.shots);
    for (const name of c.shots) {
      assert.ok(shots[name], name + ': the page took it');
      const want = 'data:image/png;base64,' + fs.readFileSync(path.join(dir, name)).toString('base64');
      const d = await difference(page, shots[name], want);
      if (process.env.PLAYDAY_FRAMES_OUT) fs.writeFileSync(path.join(process.env.PLAYDAY_FRAMES_OUT, name), Buffer.from(shots[name].split(',')[1], 'base64'));
      assert.strictEqual(d.width, 1024, name);
      assert.strictEqual(d.height, 768, name);
      if (process.env.PLAYDAY_FRAMES_OUT) console.log(name, JSON.stringify(d));
      assert.ok(d.unmatched < 0.004 && d.mean < 4, `${name}: ${JSON.stringify(d)}`);
    }
    await context.close();
    assert.deepStrictEqual(problems(said), []);
  }
});

test('what the canvas shows is the frame a screenshot draws', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=2&script=fixtures/shot_menu.play');
  await h.waitEnded(page, 60000);
  const shot = await page.evaluate(() => window.playday.shots['menu.png']);
  const canvas = 'data:image/png;base64,' + (await page.screenshot({ clip: { x: 0, y: 0, width: 1024, height: 768 } })).toString('base64');
  const d = await difference(page, canvas, shot);
  await context.close();
  if (process.env.PLAYDAY_FRAMES_OUT) console.log('canvas', JSON.stringify(d));
  assert.ok(d.unmatched < 0.001 && d.mean < 0.17, JSON.stringify(d));  // premultiplied alpha, for one, is 0.22
  assert.deepStrictEqual(problems(said), []);
});

module.exports = { headless, firstDifference, difference };
