// What a phone or a browser does to the page, in headless Chromium: sound held
// until a touch, hidden and ended pages silent, fingers one by one, presses in
// the borders, the mouse's buttons, full screen, the canvas's pixels, the
// letterbox, the play-again picture and the back gesture.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const h = require('./harness');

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

const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const desk = { viewport: { width: 1024, height: 768 } };

// Design units (origin bottom left) -> CSS pixels of a w x h page, letterboxed.
function at(viewport, x, y) {
  const { width: w, height: hgt } = viewport;
  const k = Math.min(w / 1024, hgt / 768), left = (w - 1024 * k) / 2, top = (hgt - 768 * k) / 2;
  return { x: left + x * k, y: top + (768 - y) * k };
}
const onPhone = (x, y) => at(phone.viewport, x, y);

// Real touch events; each point carries its own finger id.
async function touch(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', {
    type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 1, radiusY: 1, force: 1 })),
  });
}

const events = (page, from) => page.evaluate((n) => window.playday.trace.slice(n).map((l) => l.split(' ').slice(2).join(' ')), from);
const traceLength = (page) => page.evaluate(() => window.playday.trace.length);
const waitTrace = (page, from, ending, timeout = 10000) => page.waitForFunction(([n, e]) =>
  window.playday.trace.slice(n).some((l) => l.endsWith(e)), [from, ending], { timeout, polling: 50 });
const running = (page, screen) => waitTrace(page, 0, 'running ' + screen, 30000);
// The dress-up level's five category buttons have landed (the fifth at 2.05 s).
const buttonsIn = (page) => page.waitForFunction(
  () => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length === 5, null, { timeout: 30000 });

function setHidden(page, hidden) {
  return page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { value: hidden, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: hidden ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}
const audioState = (page) => page.evaluate(() => window.playday.audio ? window.playday.audio().state : 'none');
const waitAudio = (page, state) => page.waitForFunction((s) => window.playday.audio && window.playday.audio().state === s,
  state, { timeout: 10000 });

// ---------------------------------------------------------------- sound
test('a browser that holds the sound until a touch gets it resumed by the first touch', async () => {
  const context = await browser.newContext(phone);
  // As a phone's browser does: every context starts suspended until a gesture resumes it.
  await context.addInitScript(() => {
    const C = window.AudioContext;
    window.AudioContext = class extends C {
      constructor(...a) { super(...a); this.suspend(); }
    };
  });
  const page = await context.newPage();
  await page.goto(base + '/?start=2');
  await buttonsIn(page);
  await waitAudio(page, 'suspended');
  await page.waitForTimeout(300);
  assert.strictEqual(await audioState(page), 'suspended', 'nothing resumed it before a touch');
  const category = onPhone(92, 524);
  await page.touchscreen.tap(category.x, category.y);
  await waitAudio(page, 'running');
  await context.close();
});

test('a hidden page is silent and sounds again once shown; an ended game is silent for good', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=menu', { context: phone });
  await running(page, 'HelloWorld');
  const tap = onPhone(512, 700);
  await page.touchscreen.tap(tap.x, tap.y);  // on nothing: the sound may start
  await waitAudio(page, 'running');
  await setHidden(page, true);
  await waitAudio(page, 'suspended');
  await page.touchscreen.tap(tap.x, tap.y);  // a touch while hidden (a stale event) wakes nothing
  await page.waitForTimeout(200);
  assert.strictEqual(await audioState(page), 'suspended');
  await setHidden(page, false);
  await waitAudio(page, 'running');

  await page.keyboard.press('Escape');  // the back key on the main menu ends the game
  await h.waitEnded(page, 10000);
  await waitAudio(page, 'suspended');
  const after = await page.evaluate(() => window.playday.audio());
  assert.strictEqual(after.music, 0, JSON.stringify(after));
  await setHidden(page, true);
  await setHidden(page, false);
  await page.waitForTimeout(300);
  assert.strictEqual(await audioState(page), 'suspended', 'showing the ended page woke the sound');
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

test('the ended game shows a picture to tap, and the tap starts a fresh game', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=menu', { context: phone });
  await running(page, 'HelloWorld');
  const shown = () => page.evaluate(() => getComputedStyle(document.getElementById('again')).display !== 'none');
  assert.strictEqual(await shown(), false, 'no picture while the game runs');
  await page.keyboard.press('Escape');
  await h.waitEnded(page, 10000);
  assert.ok((await events(page, 0)).includes('end'));
  await page.waitForFunction(() => getComputedStyle(document.getElementById('again')).display !== 'none');
  const box = await page.locator('#again svg').boundingBox();
  assert.ok(box.width >= 100 && box.height >= 100, 'big enough for a child\'s finger: ' + JSON.stringify(box));
  await Promise.all([page.waitForEvent('load'), page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2)]);
  await running(page, 'HelloWorld');
  assert.strictEqual(await page.evaluate(() => window.playday.ended), false);
  assert.strictEqual(await shown(), false);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

// ---------------------------------------------------------------- fingers
// The skating run: a thumb on the street, JUMP with the other hand.
test('two fingers: a thumb resting on the street does not keep the other hand from jumping', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=5', { context: phone });
  await running(page, 'Skatting_PlayArea_View');
  await page.waitForTimeout(2500);  // the girl has skated in
  const cdp = await context.newCDPSession(page);
  const thumb = { ...onPhone(400, 400), id: 0 }, jump = { ...onPhone(852, 63), id: 1 };
  const mark = await traceLength(page);
  await touch(cdp, 'touchStart', [thumb]);
  await page.waitForTimeout(200);
  await touch(cdp, 'touchStart', [thumb, jump]);
  await waitTrace(page, mark, 'sound "jump_test3.mp3"', 3000);
  await touch(cdp, 'touchEnd', [thumb]);
  await touch(cdp, 'touchEnd', []);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

// The level selection once its strip has glided to its end: Level_Btn_5 at (602, 384).
test('a second finger\'s moves do not move the first finger\'s touch', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=select', { context: phone });
  await running(page, 'Level_Screen');
  await page.waitForTimeout(4600);
  const cdp = await context.newCDPSession(page);
  const first = { ...onPhone(602, 384), id: 0 };
  const mark = await traceLength(page);
  await touch(cdp, 'touchStart', [first]);
  await touch(cdp, 'touchStart', [first, { ...onPhone(200, 150), id: 1 }]);
  for (let x = 250; x <= 900; x += 50) await touch(cdp, 'touchMove', [first, { ...onPhone(x, 150), id: 1 }]);
  await touch(cdp, 'touchMove', [first]);  // the second finger lifts
  await page.waitForTimeout(200);
  assert.deepStrictEqual(await events(page, mark), [], 'the second finger did something');
  await touch(cdp, 'touchEnd', []);
  await waitTrace(page, mark, 'scene replace Skatting_PlayArea_View progress-in-out 1', 3000);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

test('a finger held when the page is hidden is let go: taps work once it shows again', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=2', { context: phone });
  await buttonsIn(page);
  const cdp = await context.newCDPSession(page);
  // The browser never tells the page this finger's end (the page swallows it), as
  // some do once a page is hidden; the same finger then comes down on a button.
  await page.evaluate(() => {
    for (const type of ['touchend', 'touchcancel'])
      window.addEventListener(type, (e) => { if (window.swallowEnds) e.stopPropagation(); }, true);
  });
  await touch(cdp, 'touchStart', [{ ...onPhone(512, 600), id: 0 }]);  // on the girl: nothing
  await page.waitForTimeout(200);
  await setHidden(page, true);
  await page.evaluate(() => { window.swallowEnds = true; });
  await touch(cdp, 'touchEnd', []);
  await page.evaluate(() => { window.swallowEnds = false; });
  await page.waitForTimeout(200);
  await setHidden(page, false);
  const mark = await traceLength(page);
  const category = { ...onPhone(92, 524), id: 0 };
  await touch(cdp, 'touchStart', [category]);
  await touch(cdp, 'touchEnd', []);
  await waitTrace(page, mark, 'sound "button_press.mp3"', 3000);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

// A touch on the street pauses the run's input for a second after its end, so a
// press in the borders that counted would keep the jump right after it from jumping.
test('a press in the black borders presses nothing', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=5', { context: phone });
  await running(page, 'Skatting_PlayArea_View');
  await page.waitForTimeout(2500);
  const left = at(phone.viewport, 0, 0).x;
  assert.ok(left > 60, 'the phone shows borders');
  const mark = await traceLength(page);
  for (const y of [60, 200, 380]) await page.touchscreen.tap(left / 2, y);
  await page.touchscreen.tap(phone.viewport.width - left / 2, 370);  // beside JUMP, in the right border
  const jump = onPhone(852, 63);
  await page.touchscreen.tap(jump.x, jump.y);
  await waitTrace(page, mark, 'sound "jump_test3.mp3"', 3000);
  assert.deepStrictEqual((await events(page, mark))[0], 'sound "jump_test3.mp3"');
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

test('only the main mouse button is a finger', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=2', { context: desk });
  await buttonsIn(page);
  await page.waitForTimeout(500);
  const category = at(desk.viewport, 92, 524);
  const mark = await traceLength(page);
  for (const button of ['right', 'middle']) await page.mouse.click(category.x, category.y, { button });
  await page.waitForTimeout(300);
  assert.deepStrictEqual(await events(page, mark), []);
  await page.mouse.click(category.x, category.y);
  await waitTrace(page, mark, 'sound "button_press.mp3"', 3000);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

test('full screen is asked for on a touch, never on a mouse click', async () => {
  const asked = async (options, press) => {
    const context = await browser.newContext(options);
    await context.addInitScript(() => {
      window.fullScreenAsks = 0;
      Object.defineProperty(Document.prototype, 'fullscreenEnabled', { get: () => true, configurable: true });
      Element.prototype.requestFullscreen = function () { window.fullScreenAsks++; return Promise.resolve(); };
    });
    const page = await context.newPage();
    await page.goto(base + '/?start=2');
    await running(page, 'Girl_DressUp_View');
    await press(page, at(options.viewport, 512, 600));
    await page.waitForTimeout(200);
    const n = await page.evaluate(() => window.fullScreenAsks);
    await context.close();
    return n;
  };
  assert.strictEqual(await asked(phone, (page, p) => page.touchscreen.tap(p.x, p.y)), 1, 'a touch');
  assert.strictEqual(await asked(desk, (page, p) => page.mouse.click(p.x, p.y)), 0, 'a mouse click');
});

// ---------------------------------------------------------------- the picture
// The canvas gets the screen's own pixels (no stretching by the browser) while
// the 4:3 frame in it stays within 2 pixels a design unit.
test('the canvas\'s pixel cap keeps the whole 4:3 picture at its sharpest', async () => {
  const cases = [
    { what: 'a 3x phone sideways', viewport: { width: 844, height: 390 }, scale: 3, canvas: [2532, 1170] },
    { what: 'a 2x tablet', viewport: { width: 1024, height: 768 }, scale: 2, canvas: [2048, 1536] },
    { what: 'a 2x wide screen, capped at twice the design', viewport: { width: 1600, height: 900 }, scale: 2, canvas: [2731, 1536] },
    { what: 'a tall 3x window, capped', viewport: { width: 800, height: 900 }, scale: 3, canvas: [2048, 2304] },
    { what: 'a plain desktop window', viewport: { width: 1280, height: 720 }, scale: 1, canvas: [1280, 720] },
  ];
  for (const c of cases) {
    const { context, page, console: said } = await h.open(browser, base, 'start=2',
      { context: { viewport: c.viewport, deviceScaleFactor: c.scale } });
    await running(page, 'Girl_DressUp_View');
    await page.waitForTimeout(100);
    const size = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    await context.close();
    for (let i = 0; i < 2; i++) assert.ok(Math.abs(size[i] - c.canvas[i]) <= 1, `${c.what}: ${size} for ${c.canvas}`);
    const perUnit = Math.min(size[0] / 1024, size[1] / 768);
    const want = Math.min(2, Math.min(c.viewport.width / 1024, c.viewport.height / 768) * c.scale);
    assert.ok(Math.abs(perUnit - Math.max(want, Math.min(c.viewport.width / 1024, c.viewport.height / 768))) < 0.01,
      `${c.what}: ${perUnit} canvas pixels a design unit`);
    assert.deepStrictEqual(problems(said), [], c.what);
  }
});

// A display at 30 frames a second (each frame late by 20 ms) cannot keep up with the
// phone's own pixels: the frame goes back to one pixel a design unit.
test('a display that cannot keep up with the pixels gets one pixel a design unit', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (fn) => raf(() => setTimeout(() => fn(performance.now()), 20));
  });
  const page = await context.newPage();
  const size = () => page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
  await page.goto(base + '/?start=2');
  await running(page, 'Girl_DressUp_View');
  assert.deepStrictEqual(await size(), [2532, 1170]);
  await page.waitForFunction(() => document.getElementById('canvas').height === 768, null, { timeout: 20000 });
  assert.deepStrictEqual(await size(), [1662, 768]);
  await context.close();
});

// Screenshots of the page: the picture's box (what is not the borders' black)
// is 4:3 and centred, with borders left and right on a wide screen and above
// and below on a tall one.
test('the letterbox centres the picture on wide and tall screens', async () => {
  const cases = [
    { what: 'wide', viewport: { width: 1000, height: 400 } },
    { what: 'tall', viewport: { width: 800, height: 760 } },
  ];
  for (const c of cases) {
    const { context, page, console: said } = await h.open(browser, base, 'start=select', { context: { viewport: c.viewport } });
    await running(page, 'Level_Screen');
    await page.waitForTimeout(300);
    const png = 'data:image/png;base64,' + (await page.screenshot()).toString('base64');
    const box = await h.imagePixels(page, png, (d, w, hh) => {
      let x0 = w, y0 = hh, x1 = -1, y1 = -1;
      for (let y = 0; y < hh; y++)
        for (let x = 0; x < w; x++) {
          const k = (y * w + x) * 4;
          if (d[k] + d[k + 1] + d[k + 2] > 24) { x0 = Math.min(x0, x); x1 = Math.max(x1, x); y0 = Math.min(y0, y); y1 = Math.max(y1, y); }
        }
      return { left: x0, right: w - 1 - x1, top: y0, bottom: hh - 1 - y1, w: x1 - x0 + 1, h: y1 - y0 + 1 };
    });
    await context.close();
    const { width: W, height: H } = c.viewport;
    const k = Math.min(W / 1024, H / 768);
    assert.ok(Math.abs(box.w - 1024 * k) <= 2 && Math.abs(box.h - 768 * k) <= 2, `${c.what}: ${JSON.stringify(box)}`);
    assert.ok(Math.abs(box.left - box.right) <= 2 && Math.abs(box.top - box.bottom) <= 2, `${c.what}: ${JSON.stringify(box)}`);
    assert.ok(c.what === 'wide' ? box.left > 50 : box.top > 50, `${c.what}: ${JSON.stringify(box)}`);
    assert.deepStrictEqual(problems(said), [], c.what);
  }
});

// ---------------------------------------------------------------- the back gesture
test('the browser\'s back is the game\'s back key, and the page stays', async () => {
  const { context, page, console: said } = await h.open(browser, base, 'start=2', { context: phone });
  await buttonsIn(page);
  await page.evaluate(() => { window.samePage = true; });
  const girl = onPhone(512, 600);
  await page.touchscreen.tap(girl.x, girl.y);  // the first gesture: the page keeps its history entry
  await page.waitForTimeout(200);
  for (let round = 1; round <= 2; round++) {
    const mark = await traceLength(page);
    await page.goBack({ waitUntil: 'commit' }).catch(() => null);
    await waitTrace(page, mark, 'scene push Exit_PopUp_Ad_View', 5000).catch(async (e) => {
      throw new Error(`round ${round}: ${e.message}\n${(await events(page, mark)).join('\n')}`);
    });
    assert.strictEqual(await page.evaluate(() => window.samePage), true, `round ${round}: the page was left`);
    const no = onPhone(800, 446);
    await page.touchscreen.tap(no.x, no.y);
    await waitTrace(page, mark, 'scene pop Exit_PopUp_Ad_View', 5000);
    await page.waitForTimeout(300);
  }
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});
