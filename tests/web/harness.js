// The page under test: a static server of the built site on the loopback, and
// Debian's Chromium, headless, drawing WebGL on the CPU.
'use strict';
const http = require('node:http');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..', '..');
const site = process.env.PLAYDAY_SITE || path.join(root, 'build', 'web', 'site');
const fixtures = path.join(__dirname, 'fixtures');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.pack': 'application/octet-stream', '.play': 'text/plain; charset=utf-8', '.png': 'image/png',
};

// Serves the site at / (or options.site, another built one) and the test scripts at /fixtures/;
// with gzip, compressed in transit to a browser that accepts it (each file compressed once).
function serve(options = {}) {
  const zipped = new Map();
  const siteDir = options.site || site;
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://127.0.0.1');
    let file = decodeURIComponent(url.pathname);
    if (file.endsWith('/')) file += 'index.html';
    const base = file.startsWith('/fixtures/') ? fixtures : siteDir;
    const rel = file.startsWith('/fixtures/') ? file.slice('/fixtures/'.length) : file.slice(1);
    const full = path.resolve(base, rel);
    if (!full.startsWith(base + path.sep) || !fs.existsSync(full) || !fs.statSync(full).isFile()) {
      res.writeHead(404);
      res.end('not found');
      return;
    }
    const type = types[path.extname(full)] || 'application/octet-stream';
    if (options.gzip && /\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
      if (!zipped.has(full)) zipped.set(full, zlib.gzipSync(fs.readFileSync(full), { level: 9 }));
      const body = zipped.get(full);
      res.writeHead(200, { 'Content-Type': type, 'Content-Encoding': 'gzip', 'Content-Length': body.length });
      res.end(body);
      return;
    }
    res.writeHead(200, { 'Content-Type': type });
    fs.createReadStream(full).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

function chromiumPath() {
  for (const p of [process.env.PLAYDAY_CHROMIUM, '/usr/bin/chromium', '/usr/bin/chromium-browser']) {
    if (p && fs.existsSync(p)) return p;
  }
  throw new Error('no Chromium: install Debian\'s chromium (tools/setup.sh does)');
}

function browserArgs(extra) {
  const args = [...extra, '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'];
  // Chromium's sandbox cannot start as root; as anyone else it stays on.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return args;
}

async function launch(extra = []) {
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: browserArgs(extra) });
}

// A browser with a profile in dir (not incognito), as one context.
async function launchPersistent(dir, options = {}, extra = []) {
  return chromium.launchPersistentContext(dir, { ...options, executablePath: chromiumPath(), headless: true, args: browserArgs(extra) });
}

// Opens the page with the query and records what its console says.
async function open(browser, base, query, options = {}) {
  const context = await browser.newContext(options.context || { viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const console_ = [];
  page.on('console', (m) => console_.push({ type: m.type(), text: m.text() }));
  page.on('response', (r) => { if (r.status() >= 400) console_.push({ type: 'http', text: r.status() + ' ' + r.url() }); });
  page.on('pageerror', (e) => console_.push({ type: 'pageerror', text: String(e) }));
  await page.goto(base + '/' + (query ? '?' + query : ''));
  return { context, page, console: console_ };
}

// The site's asset packs (see app/web/packs.py), in order: each file's name and
// where its bytes lie in its pack.
function packs() {
  const out = [];
  for (let n = 1; fs.existsSync(path.join(site, `assets-${n}.pack`)); n++) {
    const bytes = fs.readFileSync(path.join(site, `assets-${n}.pack`));
    const head = bytes.readUInt32LE(0);
    let at = 4 + head;
    const files = JSON.parse(bytes.subarray(4, at).toString('utf8')).map(([name, size]) => {
      const f = { name, start: at, end: at + size };
      at += size;
      return f;
    });
    out.push({ pack: `assets-${n}.pack`, bytes: bytes.length, files });
  }
  return out;
}
function packed(file) {
  for (const p of packs()) {
    const f = p.files.find((e) => e.name === file);
    if (f) return { pack: p.pack, start: f.start, end: f.end };
  }
  return null;
}

// A phone on a slow link: DevTools' network and CPU throttling, before the page is opened.
const slowLink = { latency: 150, downloadThroughput: 1.6e6 / 8, uploadThroughput: 750e3 / 8 };
async function openThrottled(browser, base, query, { link = slowLink, cpu = 4, context: ctx, watch } = {}) {
  const context = await browser.newContext(ctx || { viewport: { width: 1024, height: 768 } });
  const page = await context.newPage();
  const said = [];
  page.on('console', (m) => said.push({ type: m.type(), text: m.text() }));
  page.on('pageerror', (e) => said.push({ type: 'pageerror', text: String(e) }));
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  if (link) await cdp.send('Network.emulateNetworkConditions', { offline: false, ...link });
  if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  if (watch) watch(cdp);
  await page.goto(base + '/' + (query ? '?' + query : ''), { waitUntil: 'commit' });
  return { context, page, console: said, cdp };
}

async function waitEnded(page, timeoutMs) {
  await page.waitForFunction(() => window.playday && window.playday.ended === true, null,
    { timeout: timeoutMs, polling: 100 });
}

// What a page's console said that is a fault: errors and uncaught exceptions.
const problems = (said) => said.filter((m) => m.type === 'error' || m.type === 'pageerror');

// Decodes the picture at url in the page and gives reduce (a function of the pixels' RGBA
// bytes, the width and the height, run in the page) its pixels; returns what reduce returns.
function imagePixels(page, url, reduce) {
  return page.evaluate(async ([src, body]) => {
    const i = new Image();
    await new Promise((ok, no) => { i.onload = ok; i.onerror = no; i.src = src; });
    const c = document.createElement('canvas');
    c.width = i.naturalWidth;
    c.height = i.naturalHeight;
    const g = c.getContext('2d');
    g.drawImage(i, 0, 0);
    return (0, eval)('(' + body + ')')(g.getImageData(0, 0, c.width, c.height).data, c.width, c.height);
  }, [url, reduce.toString()]);
}

// The headless game's trace for the same arguments (the optimised build's playday, or PLAYDAY_HEADLESS).
const playday = process.env.PLAYDAY_HEADLESS || path.join(root, 'build', 'release', 'app', 'playday');
function headless(args, cwd = fixtures) {
  const { execFileSync } = require('node:child_process');
  return execFileSync(playday, ['--headless', ...args], { cwd, maxBuffer: 1 << 28 })
    .toString().split('\n').filter((l) => l.length > 0);
}

// The first line where two traces part, or null.
function firstDifference(a, b) {
  for (let i = 0; i < Math.max(a.length, b.length); i++)
    if (a[i] !== b[i]) return { line: i + 1, page: a[i], headless: b[i] };
  return null;
}

// Counts in window.handOffs, frame by frame, what the page hands its workers with bytes in the
// message (only the calls named `only`, if given): each animation frame that handed something,
// with its calls, their bytes and how long the frame's callback took.
function countHandOffs(context, only) {
  return context.addInitScript((name) => {
    window.handOffs = [];
    let frame = null;
    const raf = window.requestAnimationFrame.bind(window);
    window.requestAnimationFrame = (f) => raf((t) => {
      frame = { calls: 0, bytes: 0, ms: 0 };
      const t0 = performance.now();
      try { f(t); } finally {
        frame.ms = performance.now() - t0;
        if (frame.calls) window.handOffs.push(frame);
        frame = null;
      }
    });
    const post = Worker.prototype.postMessage;
    Worker.prototype.postMessage = function (m, ...rest) {
      if (frame && m && (!name || m.funcName === name) && m.data && m.data.length) { frame.calls++; frame.bytes += m.data.length; }
      return post.call(this, m, ...rest);
    };
  }, only || null);
}

module.exports = { countHandOffs, headless, firstDifference, problems, imagePixels, serve, launch, launchPersistent, open, openThrottled, slowLink, waitEnded, packs, packed, root, site };
