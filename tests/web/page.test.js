// The page in headless Chromium against the headless game: the same trace for the
// same script, the demo to its end, real touches through the letterbox, and the
// page's frame against the headless frame.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const h = require('./harness');

const playday = process.env.PLAYDAY_HEADLESS || path.join(h.root, 'build', 'release', 'app', 'playday');
const fixtures = path.join(__dirname, 'fixtures');

function headless(args) {
  return execFileSync(playday, ['--headless', ...args], { cwd: fixtures, maxBuffer: 1 << 28 })
    .toString().split('\n').filter((l) => l.length > 0);
}

// The first line where two traces part, or null.
function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); i++)
    if (a[i] !== b[i]) return { line: i + 1, page: a[i], headless: b[i] };
  return null;
}

const problems = (c) => c.filter((m) => m.type === 'error' || m.type === 'pageerror');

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

test('a script that cannot be read or parsed says FILE:LINE in the trace and the console, and ends', async () => {
  const cases = [
    { query: 'script=fixtures/none.play', line: /^fixtures\/none\.play:0: cannot read the script/ },
    { query: 'script=fixtures/bad.play', line: /^fixtures\/bad\.play:3: / },
    { query: 'start=7', line: /^playday: unknown screen '7' for start/ },
  ];
  for (const c of cases) {
    const { context, page, console: said } = await h.open(browser, base, c.query);
    await h.waitEnded(page, 30000);
    const trace = await page.evaluate(() => window.playday.trace);
    await context.close();
    assert.strictEqual(trace.length, 1, c.query + ': nothing ran');
    assert.match(trace[0], c.line);
    assert.ok(said.some((m) => m.type === 'error' && m.text === trace[0]), c.query + ': the console says it');
  }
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

test('real touches on a phone held sideways land through the letterbox; a second finger is ignored', async () => {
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

module.exports = { headless, firstDifference };
