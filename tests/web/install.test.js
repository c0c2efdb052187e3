// The page as something kept on a phone, served by tools/serve.py: compressed transfer,
// the manifest and service worker, a second start with the network off, an update to a
// new build, the sign shown while a touch waits for packs on a slow link, the picture shown
// while the phone is held upright, and no request to any other origin.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const https = require('node:https');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./harness');

const python = '/usr/bin/python3';
const serveScript = path.join(h.root, 'tools', 'serve.py');
const siteScript = path.join(h.root, 'tools', 'site.py');
const worker = path.join(h.root, 'app', 'web', 'sw.js');

// tools/serve.py on a free port of the loopback, until stop().
async function serve(site, extra = []) {
  const child = spawn(python, [serveScript, '--port', '0', '--quiet', ...extra, site], { stdio: ['ignore', 'pipe', 'pipe'] });
  let said = '';
  const url = await new Promise((resolve, reject) => {
    child.stdout.on('data', (d) => {
      said += d;
      const m = said.match(/(https?:\/\/[^/\s]+)\//);
      if (m) resolve(m[1]);
    });
    child.stderr.on('data', (d) => { said += d; });
    child.on('exit', (code) => reject(new Error('serve.py ended (' + code + '): ' + said)));
  });
  const stop = () => new Promise((resolve) => {
    if (child.exitCode !== null || child.signalCode !== null) { resolve(); return; }
    child.on('exit', resolve);
    child.kill();
  });
  return { url, stop, child };
}

// A raw request: the path as given (no normalising), the body as sent (no decoding).
function get(base, file, headers = {}, method = 'GET', agent = http) {
  const u = new URL(base);
  return new Promise((resolve, reject) => {
    const req = agent.request({ host: u.hostname, port: u.port, path: file, method, headers, ...(agent.extra || {}) }, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
    });
    req.on('error', reject);
    req.end();
  });
}

function decode(r) {
  const coding = r.headers['content-encoding'];
  if (coding === 'br') return zlib.brotliDecompressSync(r.body);
  if (coding === 'gzip') return zlib.gunzipSync(r.body);
  assert.strictEqual(coding, undefined, 'a coding of ours');
  return r.body;
}

// A copy of the built site (and the test scripts under fixtures/) that a test may change.
function siteCopy() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'playday-site-'));
  fs.cpSync(h.site, dir, { recursive: true });
  fs.cpSync(path.join(__dirname, 'fixtures'), path.join(dir, 'fixtures'), { recursive: true });
  return dir;
}

function siteFiles(dir, rel = '') {
  const out = [];
  for (const e of fs.readdirSync(path.join(dir, rel), { withFileTypes: true })) {
    const name = rel ? rel + '/' + e.name : e.name;
    if (e.isDirectory()) out.push(...siteFiles(dir, name));
    else if (!/\.(gz|br)$/.test(name)) out.push(name);
  }
  return out.sort();
}

const problems = h.problems;
const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const landed = (page) => page.evaluate(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length);

let browser, site;
test.before(async () => {
  browser = await h.launch();
  site = await serve(h.site);
});
test.after(async () => {
  if (browser) await browser.close();
  if (site) await site.stop();
});

test('every file goes out compressed when the browser takes it, and decodes to its own bytes', { timeout: 180000 }, async () => {
  const files = siteFiles(h.site);
  for (const f of ['index.html', 'playday.js', 'playday.wasm', 'assets-1.pack', 'assets-2.pack', 'picture-decoder.wasm', 'sw.js', 'manifest.webmanifest'])
    assert.ok(files.includes(f), f + ' is built');
  const types = {
    '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.wasm': 'application/wasm',
    '.data': 'application/octet-stream', '.pack': 'application/octet-stream', '.webmanifest': 'application/manifest+json', '.png': 'image/png',
  };
  const cases = [
    { accept: 'gzip, deflate, br', want: 'br' },
    { accept: 'gzip', want: 'gzip' },
    { accept: 'br;q=0, gzip;q=0.5', want: 'gzip' },
    { accept: '*', want: 'br' },
    { accept: '*, br;q=0', want: 'gzip' },
    { accept: 'identity', want: undefined },
    { accept: 'gzip;q=0, br;q=0', want: undefined },
    { accept: undefined, want: undefined },
  ];
  for (const f of files) {
    const original = fs.readFileSync(path.join(h.site, f));
    const has = { br: fs.existsSync(path.join(h.site, f + '.br')), gzip: fs.existsSync(path.join(h.site, f + '.gz')) };
    if (/\.(html|js|wasm|data|webmanifest)$/.test(f)) assert.ok(has.br && has.gzip, f + ': both copies are built');
    for (const c of cases) {
      const r = await get(site.url, '/' + f, c.accept === undefined ? {} : { 'Accept-Encoding': c.accept });
      const what = `${f} (${c.accept})`;
      assert.strictEqual(r.status, 200, what);
      const expected = c.want && has[c.want] ? c.want : (c.want === 'br' && has.gzip ? 'gzip' : undefined);
      assert.strictEqual(r.headers['content-encoding'], expected, what);
      assert.strictEqual(r.headers.vary, 'Accept-Encoding', what);
      assert.strictEqual(r.headers['content-type'], types[path.extname(f)], what);
      assert.strictEqual(Number(r.headers['content-length']), r.body.length, what);
      assert.ok(decode(r).equals(original), what + ': the same bytes');
    }
  }
  // HEAD says the same with no body; an unchanged file is 304 to its ETag.
  const head = await get(site.url, '/playday.wasm', { 'Accept-Encoding': 'br' }, 'HEAD');
  const full = await get(site.url, '/playday.wasm', { 'Accept-Encoding': 'br' });
  assert.strictEqual(head.body.length, 0);
  assert.strictEqual(head.headers['content-length'], full.headers['content-length']);
  assert.ok(Number(full.headers['content-length']) < 0.3 * fs.statSync(path.join(h.site, 'playday.wasm')).size);
  const again = await get(site.url, '/playday.wasm', { 'Accept-Encoding': 'br', 'If-None-Match': full.headers.etag });
  assert.strictEqual(again.status, 304);
  assert.strictEqual(again.body.length, 0);
  const other = await get(site.url, '/playday.wasm', { 'Accept-Encoding': 'gzip', 'If-None-Match': full.headers.etag });
  assert.strictEqual(other.status, 200, 'the ETag names the coding too');
});

test('the server answers nothing outside the site, and leaves a stale copy alone', { timeout: 180000 }, async () => {
  const dir = siteCopy();
  const outside = path.join(path.dirname(dir), path.basename(dir) + '-secret.txt');
  fs.writeFileSync(outside, 'secret');
  fs.symlinkSync(outside, path.join(dir, 'link.txt'));
  fs.symlinkSync('/etc', path.join(dir, 'etc'));
  const own = await serve(dir);
  try {
    const name = path.basename(outside);
    for (const p of ['/../' + name, '/%2e%2e/' + name, '/art/../../' + name, '/..%2f' + name, '/art%2f..%2f..%2f' + name,
      '/link.txt', '/etc/hostname', '/etc/passwd', '//etc/passwd', '/%00index.html', '/nothing.html', '/art/',
      '/art/../index.html']) {
      const r = await get(own.url, p);
      assert.strictEqual(r.status, 404, p);
      assert.ok(!r.body.toString().includes('secret') && !r.body.toString().includes('root:'), p);
    }
    for (const m of ['POST', 'PUT', 'DELETE']) assert.strictEqual((await get(own.url, '/index.html', {}, m)).status, 501, m);
    // An index.html newer than its copies (a rebuild whose compression step has not run): the file itself goes out.
    const later = new Date(Date.now() + 60000);
    fs.writeFileSync(path.join(dir, 'index.html'), 'new page');
    fs.utimesSync(path.join(dir, 'index.html'), later, later);
    const r = await get(own.url, '/', { 'Accept-Encoding': 'br, gzip' });
    assert.strictEqual(r.headers['content-encoding'], undefined);
    assert.strictEqual(r.body.toString(), 'new page');
  } finally {
    await own.stop();
  }
});

test('the build step versions the worker by the site\'s bytes and keeps only copies worth having', { timeout: 180000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'playday-step-'));
  const state = path.join(dir, 'state.json');
  const s = path.join(dir, 'site');
  fs.mkdirSync(path.join(s, 'art'), { recursive: true });
  fs.writeFileSync(path.join(s, 'index.html'), '<p>' + 'play '.repeat(400) + '</p>');
  fs.writeFileSync(path.join(s, 'art', 'noise.png'), require('node:crypto').randomBytes(4000));
  fs.writeFileSync(path.join(s, 'old.js.gz'), 'left over');
  const step = () => execFileSync(python, [siteScript, s, '--worker', worker, '--state', state]).toString();
  const version = () => fs.readFileSync(path.join(s, 'sw.js'), 'utf8').match(/const VERSION = "([0-9a-f]{16})"/)[1];
  const files = () => JSON.parse(fs.readFileSync(path.join(s, 'sw.js'), 'utf8').match(/const FILES = (\[.*\]);/)[1]);
  step();
  const first = version();
  assert.deepStrictEqual(files(), ['./', 'art/noise.png']);
  assert.ok(fs.existsSync(path.join(s, 'index.html.gz')) && fs.existsSync(path.join(s, 'index.html.br')));
  assert.ok(!fs.existsSync(path.join(s, 'art', 'noise.png.gz')), 'random bytes do not compress: no copy');
  assert.ok(!fs.existsSync(path.join(s, 'old.js.gz')), 'a copy without its file is removed');
  assert.ok(zlib.gunzipSync(fs.readFileSync(path.join(s, 'index.html.gz'))).equals(fs.readFileSync(path.join(s, 'index.html'))));
  const worker1 = fs.readFileSync(path.join(s, 'sw.js'));
  step();
  assert.strictEqual(version(), first, 'nothing changed: the same version');
  assert.ok(fs.readFileSync(path.join(s, 'sw.js')).equals(worker1));
  fs.writeFileSync(path.join(s, 'index.html'), '<p>' + 'play '.repeat(401) + '</p>');
  fs.writeFileSync(path.join(s, 'more.data'), Buffer.alloc(10000, 7));
  step();
  assert.notStrictEqual(version(), first, 'a changed file: a new version');
  assert.deepStrictEqual(files(), ['./', 'art/noise.png', 'more.data']);
  assert.ok(zlib.brotliDecompressSync(fs.readFileSync(path.join(s, 'index.html.br'))).equals(fs.readFileSync(path.join(s, 'index.html'))),
    'the copy follows its file');
  fs.rmSync(path.join(s, 'more.data'));
  step();
  assert.ok(!fs.existsSync(path.join(s, 'more.data.gz')) && !fs.existsSync(path.join(s, 'more.data.br')));
});

// The manifest as Chromium reads it, and the page's home-screen details.
test('the manifest and the service worker are found and valid: Chromium finds the page installable', { timeout: 180000 }, async () => {
  // A profile of its own: Chromium installs nothing from an incognito window.
  const context = await h.launchPersistent(fs.mkdtempSync(path.join(os.tmpdir(), 'playday-profile-')), phone);
  const page = context.pages()[0] || await context.newPage();
  const said = [];
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
  await page.goto(site.url + '/?start=menu');
  const ready = await page.evaluate(async () => {
    const reg = await navigator.serviceWorker.ready;
    return { script: reg.active.scriptURL, scope: reg.scope };
  });
  assert.strictEqual(ready.script, site.url + '/sw.js');
  assert.strictEqual(ready.scope, site.url + '/');
  const cdp = await context.newCDPSession(page);
  const m = await cdp.send('Page.getAppManifest');
  assert.strictEqual(m.url, site.url + '/manifest.webmanifest');
  assert.deepStrictEqual(m.errors, []);
  const manifest = JSON.parse(m.data);
  assert.strictEqual(manifest.name, 'playday');
  assert.strictEqual(manifest.short_name, 'playday');
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
  assert.strictEqual(manifest.orientation, 'landscape');
  assert.match(manifest.theme_color, /^#[0-9a-f]{6}$/);
  assert.match(manifest.background_color, /^#[0-9a-f]{6}$/);
  const installable = await cdp.send('Page.getInstallabilityErrors');
  assert.deepStrictEqual(installable.installabilityErrors, []);
  // Every icon is a PNG of the size it claims; a maskable one fills its square.
  const icons = [...manifest.icons, { src: await page.getAttribute('link[rel=apple-touch-icon]', 'href'), sizes: '180x180', purpose: 'apple' }];
  const purposes = icons.map((i) => i.purpose + ' ' + i.sizes);
  for (const want of ['any 192x192', 'any 512x512', 'maskable 512x512', 'apple 180x180']) assert.ok(purposes.includes(want), want);
  for (const icon of icons) {
    const seen = await h.imagePixels(page, icon.src, (d, w, hh) => {
      let clear = 0;
      for (let k = 3; k < d.length; k += 4) if (d[k] < 255) clear++;
      return { w, h: hh, clear };
    });
    assert.strictEqual(seen.w + 'x' + seen.h, icon.sizes, icon.src);
    if (icon.purpose !== 'any') assert.strictEqual(seen.clear, 0, icon.src + ' is opaque to its corners');
    else assert.ok(seen.clear > 0, icon.src + ' has its own rounded corners');
  }
  const head = await page.evaluate(() => ({
    title: document.title,
    description: document.querySelector('meta[name=description]').content,
    theme: document.querySelector('meta[name=theme-color]').content,
  }));
  assert.strictEqual(head.title, 'playday');
  assert.ok(head.description.length > 20, head.description);
  assert.strictEqual(head.theme, manifest.theme_color);
  await context.close();
  assert.deepStrictEqual(problems(said), []);
});

// Polls an async function of the page until it gives true (waitForFunction does not await a promise).
async function until(page, fn, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await page.evaluate(fn).catch(() => false)) return;
    if (Date.now() > end) throw new Error('timed out waiting for ' + fn);
    await new Promise((r) => setTimeout(r, 200));
  }
}

async function cached(page) {
  return page.evaluate(async () => {
    const out = {};
    for (const name of await caches.keys()) out[name] = (await (await caches.open(name)).keys()).map((r) => new URL(r.url).pathname).sort();
    return out;
  });
}

test('a second start with the network off plays, from the files the first start kept', { timeout: 180000 }, async () => {
  const own = await serve(siteCopy());
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  try {
    const page = await context.newPage();
    const said = [];
    page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
    await page.goto(own.url + '/?start=2&seed=3');
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const kept = await cached(page);
    const version = fs.readFileSync(path.join(h.site, 'sw.js'), 'utf8').match(/const VERSION = "([0-9a-f]+)"/)[1];
    assert.deepStrictEqual(Object.keys(kept), ['playday-' + version]);
    for (const f of ['/', '/playday.js', '/playday.wasm', ...h.packs().map((p) => '/' + p.pack), '/picture-decoder.js',
      '/picture-decoder.wasm', '/manifest.webmanifest', '/art/turn.png'])
      assert.ok(kept['playday-' + version].includes(f), f + ' is kept');
    await page.waitForFunction(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length === 5);
    const online = await page.evaluate(() => window.playday.trace.slice());
    // No server, and the browser offline too.
    await own.stop();
    await context.setOffline(true);
    const failed = [];
    page.on('requestfailed', (r) => failed.push(r.url()));
    await page.reload();
    await page.waitForFunction(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length === 5,
      null, { timeout: 30000 });
    const offline = await page.evaluate(() => window.playday.trace.slice());
    assert.deepStrictEqual(offline.slice(0, online.length), online, 'the same start, line for line');
    assert.deepStrictEqual(failed.filter((u) => !u.endsWith('/sw.js')), []);
    assert.deepStrictEqual(problems(said), []);
  } finally {
    await context.close();
    await own.stop();
  }
});

// The browser hands over only once the old worker is stopped; a request the page makes through
// it meanwhile (the tab's icon, the page's own preloads) starts it again, and the hand-over stalls
// unless the page starts it anew. Here that happens in most runs: the page must still play the new
// build at once, and never start the old one on the way.
test('a new build served is taken up at the next start, and the old one\'s files are dropped', { timeout: 180000 }, async (t) => {
  const dir = siteCopy();
  const own = await serve(dir);
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  try {
    const page = await context.newPage();
    await page.goto(own.url + '/?start=menu');
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    const before = Object.keys(await cached(page));
    // The new build: another page, its worker made by the build step.
    const html = fs.readFileSync(path.join(dir, 'index.html'), 'utf8').replace('<title>', '<meta name="build" content="two">\n<title>');
    fs.writeFileSync(path.join(dir, 'index.html'), html);
    const out = execFileSync(python, [siteScript, dir, '--worker', worker, '--state', path.join(dir, '..', path.basename(dir) + '.json')]).toString();
    const version = out.match(/version ([0-9a-f]{16})/)[1];
    assert.ok(!before.includes('playday-' + version));
    // This start still runs the old build; its worker checks and finds the new one, which waits.
    await page.reload();
    await until(page, async () => {
      const reg = await navigator.serviceWorker.getRegistration();
      return !!reg && reg.waiting !== null;
    });
    assert.strictEqual(await page.evaluate(() => document.querySelector('meta[name=build]')), null);
    // The next start hands over to it and plays the new build; the old build's game never loads.
    const games = [];
    page.on('request', (r) => { if (r.url().endsWith('/playday.js')) games.push(r.url()); });
    const said = [];
    page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
    const handing = Date.now();
    await page.reload();
    await page.waitForFunction(() => document.querySelector('meta[name=build]') !== null && window.Module && Module.calledRun,
      null, { timeout: 60000, polling: 200 });
    t.diagnostic('the new build ran ' + (Date.now() - handing) + ' ms after the start');
    assert.strictEqual(games.length, 1, 'one game loaded, the new build\'s: ' + games.join(' '));
    assert.deepStrictEqual(problems(said), []);
    await until(page, async () => (await caches.keys()).length === 1);
    assert.deepStrictEqual(Object.keys(await cached(page)), ['playday-' + version]);
  } finally {
    await context.close();
    await own.stop();
  }
});

// On a slow link the later packs take a while (about 20 s at 1.6 Mbit/s); a touch or a key before
// they are in waits, and the page shows a small wordless sign until it goes on.
test('a touch that waits for the packs still coming shows the coming dots, gone once they are in', { timeout: 240000 }, async () => {
  const sign = (page) => page.evaluate(() => {
    const c = document.getElementById('coming'), box = c.getBoundingClientRect();
    return { shown: getComputedStyle(c).display !== 'none', w: box.width, h: box.height, left: box.left, top: box.top,
      text: c.textContent.trim(), through: getComputedStyle(c).pointerEvents === 'none' };
  });
  const cases = [
    { what: 'a tap on a phone', context: phone, press: (page) => page.touchscreen.tap(422, 300) },
    { what: 'a key', context: { viewport: { width: 1024, height: 768 } }, press: (page) => page.keyboard.press('Enter') },
  ];
  for (const c of cases) {
    const { context, page, console: said } = await h.openThrottled(browser, site.url, '', { context: c.context, cpu: 1 });
    try {
      await page.waitForFunction(() => window.Module && Module.calledRun && window.playday.firstWholeFrameMs !== undefined,
        null, { timeout: 60000, polling: 100 });
      assert.ok(await page.evaluate(() => window.playday.assetsPending > 0), c.what + ': packs are still coming');
      await page.waitForTimeout(500);
      assert.strictEqual((await sign(page)).shown, false, c.what + ': no sign before a touch');
      await c.press(page);
      await page.waitForFunction(() => getComputedStyle(document.getElementById('coming')).display !== 'none', null, { timeout: 2000 });
      const seen = await sign(page);
      const view = page.viewportSize();
      assert.ok(seen.w > 20 && seen.h > 10 && seen.w * seen.h < 0.1 * view.width * view.height, c.what + ': small: ' + JSON.stringify(seen));
      assert.ok(seen.left >= 0 && seen.top >= 0 && seen.left + seen.w <= view.width && seen.top + seen.h <= view.height, c.what + ': on the screen');
      assert.strictEqual(seen.text, '', c.what + ': no words');
      assert.strictEqual(seen.through, true, c.what + ': touches pass through it');
      assert.ok(await page.evaluate(() => window.playday.assetsPending > 0), c.what + ': shown while packs are coming');
      // The dots stay while the packs come, and go with the last one.
      await page.waitForFunction(() => window.playday.assetsPending === 0
        || getComputedStyle(document.getElementById('coming')).display === 'none', null, { timeout: 90000, polling: 50 });
      assert.strictEqual(await page.evaluate(() => window.playday.assetsPending), 0, c.what + ': no sign gone before the packs are in');
      await page.waitForFunction(() => getComputedStyle(document.getElementById('coming')).display === 'none', null, { timeout: 1000 });
      // Once everything is in, a touch goes straight on: no sign.
      await c.press(page);
      await page.waitForTimeout(300);
      assert.strictEqual((await sign(page)).shown, false, c.what + ': no sign once the packs are in');
      assert.deepStrictEqual(problems(said), [], c.what);
    } finally {
      await context.close();
    }
  }
});

test('held upright a phone shows the turn picture and the game waits; turned, it goes on where it was', { timeout: 180000 }, async () => {
  const upright = { width: 390, height: 844 }, sideways = { width: 844, height: 390 };
  const cases = [
    { what: 'upright from the start', context: { ...phone, viewport: upright }, turnAt: 'start' },
    { what: 'turned upright while playing', context: phone, turnAt: 'running' },
    { what: 'a tall window with a mouse', context: { viewport: { width: 600, height: 900 } }, turnAt: 'never' },
  ];
  for (const c of cases) {
    const context = await browser.newContext(c.context);
    const page = await context.newPage();
    const said = [];
    page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
    page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
    const hint = () => page.evaluate(() => {
      const t = document.getElementById('turn'), img = t.querySelector('img');
      return getComputedStyle(t).display !== 'none' && img.complete && img.naturalWidth > 0;
    });
    const sound = () => page.evaluate(() => window.playday.audio ? window.playday.audio().state : 'none');
    await page.goto(site.url + '/?start=2');
    await page.waitForFunction(() => window.playday.trace.some((l) => l.endsWith('running Girl_DressUp_View')) && window.playday.audio,
      null, { timeout: 30000 });
    if (c.turnAt === 'running') await page.setViewportSize(upright);  // before the first category button lands (1.2 s)
    if (c.turnAt === 'never') {
      assert.strictEqual(await hint(), false, c.what);
      await page.waitForFunction(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length === 5,
        null, { timeout: 10000 });
    } else {
      assert.strictEqual(await hint(), true, c.what);
      await page.waitForTimeout(2500);
      assert.strictEqual(await landed(page), 0, c.what + ': the level waits');
      assert.strictEqual(await sound(), 'suspended', c.what + ': and is silent');
      await page.setViewportSize(sideways);
      assert.strictEqual(await hint(), false, c.what);
      await page.waitForFunction(() => window.playday.audio().state === 'running', null, { timeout: 5000 });
      await page.waitForFunction(() => window.playday.trace.filter((l) => l.endsWith('sound "item_back_to_place.mp3"')).length === 5,
        null, { timeout: 10000 });
    }
    await context.close();
    assert.deepStrictEqual(problems(said), [], c.what);
  }
});

test('every request the page and its worker make is to the page\'s own files', { timeout: 180000 }, async () => {
  const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
  const seen = [];
  context.on('request', (r) => seen.push(r.url()));
  // Anything bound elsewhere is stopped and noted; the page's own go on.
  await context.route((url) => url.origin !== site.url, (route) => { seen.push(route.request().url()); route.abort(); });
  const page = await context.newPage();
  await page.goto(site.url + '/?demo&seed=2&fast');
  await page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
  await page.waitForFunction(() => window.playday.trace.filter((l) => / running /.test(l)).length >= 6, null, { timeout: 120000 });
  await context.close();
  const own = new Set(siteFiles(h.site).map((f) => site.url + '/' + f));
  const elsewhere = seen.filter((u) => !u.startsWith(site.url + '/'));
  assert.deepStrictEqual(elsewhere, []);
  const strange = seen.filter((u) => !own.has(u.split('?')[0]) && u.split('?')[0] !== site.url + '/');
  assert.deepStrictEqual(strange, [], 'nothing but the site\'s own files');
  assert.ok(seen.some((u) => u.endsWith('/assets-2.pack')) && seen.some((u) => u.endsWith('/sw.js')), seen.join('\n'));
});

test('--https serves the page with a certificate a phone can trust through its local authority', { timeout: 180000 }, async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'playday-tls-'));
  const own = await serve(h.site, ['--https', dir]);
  try {
    assert.match(own.url, /^https:\/\/127\.0\.0\.1:\d+$/);
    const ca = fs.readFileSync(path.join(dir, 'ca.pem'));
    const agent = { request: https.request, extra: { ca, servername: undefined } };
    const r = await get(own.url, '/', { 'Accept-Encoding': 'gzip' }, 'GET', agent);
    assert.strictEqual(r.status, 200);
    assert.ok(decode(r).equals(fs.readFileSync(path.join(h.site, 'index.html'))));
    // Without the authority the certificate is not trusted.
    await assert.rejects(get(own.url, '/', {}, 'GET', { request: https.request, extra: {} }), /self[- ]signed|unable to verify|certificate/);
    for (const f of fs.readdirSync(dir).filter((n) => n.includes('key'))) {
      assert.strictEqual(fs.statSync(path.join(dir, f)).mode & 0o077, 0, f + ' is for its owner alone');
    }
  } finally {
    await own.stop();
  }
});
