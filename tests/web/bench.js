// The page's figures, in headless Chromium drawing WebGL on the CPU:
//   node bench.js size          the folder the page loads, as served and gzipped
//   node bench.js startup [N]   opening the page to its first drawn frame, N loads (median)
//   node bench.js transfer [N]  the same through tools/serve.py on a slow phone link (1.6 Mbit/s,
//                               150 ms round trip, CPU 4x), with the build's compressed copies and
//                               without them, taking turns, N loads each (median)
//   node bench.js first [N] [--gzip] [--cpu=K] [--mbit=M]
//                               opening the page on a phone's link (M Mbit/s down, default
//                               1.6, 150 ms round trip) and CPU (K times slower, default 4):
//                               its first drawn frame and the bytes come by then, N loads (median)
//   node bench.js tour [--dpr=N] [--cpu=K] [--for=S] [--eager] [--trace=FILE]
//                               the demo tour (with the CPU K times slower; only its first S s;
//                               eager: the browser compiles the WebAssembly up front) at 60 frames a second on a phone held sideways:
//                               wall time against game time, each animation frame's work,
//                               the WebAssembly heap and the textures at their peak;
//                               trace: the browser's trace of it written to FILE
//   node bench.js tours [N] [--cpu=K] [--for=S] [--against=SITE]
//                               N tours of each kind in turns, the WebAssembly compiled as it
//                               comes (the default) and up front: the slowest frame's median and range;
//                               against: this build and another built site instead, taking turns
//   node bench.js resize [N] [--cpu=K] [--against=SITE]
//                               the canvas given other pixels mid-game: the longest animation frame
//                               callback after each change against a second without one (N loads;
//                               against: another built site too, taking turns)
//   node bench.js posts [--cpu=K] [--for=S]
//                               the calls handed to the picture workers frame by frame over the first
//                               S s of the demo: the frames that hand over the most, and the longest
//   node bench.js frames FILE [N]
//                               the N slowest animation frames of a trace (tour --trace) and
//                               what the page's thread did in each
//   node bench.js sharp [N]     the canvas capped at 1 and at 2 pixels a design unit, and left to
//                               choose (the page's own watch), taking turns N times each (3x phone):
//                               20 s of the demo at the display's pace, the animation frames'
//                               intervals (median, 95th percentile, the share later than 25 ms)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const h = require('./harness');

const gzip = process.argv.includes('--gzip');
const dpr = Number((process.argv.find((a) => a.startsWith('--dpr=')) || '--dpr=3').slice(6));
const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: dpr, isMobile: true, hasTouch: true };
const mib = (n) => (n / 1048576).toFixed(2) + ' MiB';
const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[Math.floor(s.length / 2)]; };

// Every file of the site with the precompressed copies the build left beside it.
function size() {
  const walk = (rel) => fs.readdirSync(path.join(h.site, rel), { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? walk(path.join(rel, e.name)) : /\.(gz|br)$/.test(e.name) ? [] : [path.join(rel, e.name)]);
  const bytes = (f) => (fs.existsSync(path.join(h.site, f)) ? fs.statSync(path.join(h.site, f)).size : null);
  const total = { raw: 0, gz: 0, br: 0 };
  console.log('| file | raw | gzip | brotli |\n|---|---|---|---|');
  for (const f of walk('').sort()) {
    const raw = bytes(f), gz = bytes(f + '.gz'), br = bytes(f + '.br');
    total.raw += raw;
    total.gz += gz === null ? raw : gz;  // a file without its copy goes as it is
    total.br += br === null ? (gz === null ? raw : gz) : br;
    console.log(`| ${f} | ${raw} | ${gz === null ? '-' : gz} | ${br === null ? '-' : br} |`);
  }
  console.log(`| all | ${total.raw} (${mib(total.raw)}) | ${total.gz} (${mib(total.gz)}) | ${total.br} (${mib(total.br)}) |`);
}

async function startup(browser, base, runs) {
  const first = [], whole = [];
  for (let i = 0; i < runs; i++) {
    const { context, page } = await h.open(browser, base, '', { context: phone });
    await page.waitForFunction(() => window.playday && window.playday.firstWholeFrameMs !== undefined, null, { timeout: 60000 });
    const t = await page.evaluate(() => [window.playday.firstFrameMs, window.playday.firstWholeFrameMs]);
    first.push(t[0]);
    whole.push(t[1]);
    await context.close();
  }
  const list = (xs) => xs.map((t) => t.toFixed(1)).join(', ');
  console.log(`opening the page (at ${dpr} device pixels a point) to its first drawn frame, ${runs} loads: median ` +
    `${median(first).toFixed(1)} ms (${list(first)}); to the first frame with every picture of the loading screen: ` +
    `median ${median(whole).toFixed(1)} ms (${list(whole)})`);
}

const option = (name, fallback) => {
  const a = process.argv.find((x) => x.startsWith('--' + name + '='));
  return a ? Number(a.slice(name.length + 3)) : fallback;
};

async function first(browser, base, runs) {
  const cpu = option('cpu', 4), mbit = option('mbit', 1.6);
  const link = { ...h.slowLink, downloadThroughput: mbit * 1e6 / 8 };
  const frames = [], wholes = [], bytes = [], allIn = [];
  for (let i = 0; i < runs; i++) {
    const { context, page, cdp } = await h.openThrottled(browser, base, '', { link, cpu, context: phone });
    let got = 0;
    cdp.on('Network.dataReceived', (e) => { got += e.encodedDataLength; });
    await page.waitForFunction(() => window.playday && window.playday.firstFrameMs !== undefined, null, { timeout: 120000, polling: 50 });
    const t = await page.evaluate(() => [window.playday.firstFrameMs, window.playday.firstWholeFrameMs]);
    bytes.push(got);
    frames.push(t[0]);
    wholes.push(t[1]);
    await page.waitForFunction(() => window.playday.assetsPending === 0, null, { timeout: 300000, polling: 100 });
    allIn.push(await page.evaluate(() => performance.now()));
    await context.close();
  }
  const list = (xs) => xs.map((t) => (t / 1000).toFixed(2)).join(', ');
  console.log(`${gzip ? 'gzip in transit' : 'uncompressed'}, ${mbit} Mbit/s down, 150 ms round trip, CPU ${cpu}x, ` +
    `${runs} loads: first drawn frame (the loading screen whole) median ${(median(frames) / 1000).toFixed(2)} s ` +
    `(${list(frames)}), ${median(bytes)} bytes received by then; every asset pack in at ${(median(allIn) / 1000).toFixed(2)} s`);
}

async function transfer(browser, runs) {
  const { spawn } = require('node:child_process');
  const os = require('node:os');
  const plain = fs.mkdtempSync(path.join(os.tmpdir(), 'playday-plain-'));
  fs.cpSync(h.site, plain, { recursive: true, filter: (f) => !/\.(gz|br)$/.test(f) });
  const serve = (dir) => new Promise((resolve, reject) => {
    const child = spawn('/usr/bin/python3', [path.join(h.root, 'tools', 'serve.py'), '--port', '0', '--quiet', dir]);
    child.stdout.on('data', (d) => { const m = String(d).match(/(http:\/\/[^/\s]+)\//); if (m) resolve({ url: m[1], child }); });
    child.on('exit', reject);
  });
  const servers = { compressed: await serve(h.site), plain: await serve(plain) };
  const times = { compressed: [], plain: [] }, bytes = { compressed: [], plain: [] };
  try {
    for (let i = 0; i < runs; i++) {
      for (const kind of i % 2 ? ['plain', 'compressed'] : ['compressed', 'plain']) {
        const context = await browser.newContext(phone);
        const page = await context.newPage();
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 150,
          downloadThroughput: 1.6e6 / 8, uploadThroughput: 0.75e6 / 8 });
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
        let received = 0;
        cdp.on('Network.loadingFinished', (e) => { received += e.encodedDataLength; });
        await page.goto(servers[kind].url + '/');
        await page.waitForFunction(() => window.playday && window.playday.firstFrameMs !== undefined, null, { timeout: 120000 });
        times[kind].push(await page.evaluate(() => window.playday.firstFrameMs));
        bytes[kind].push(received);
        await context.close();
      }
    }
  } finally {
    for (const s of Object.values(servers)) s.child.kill();
  }
  for (const kind of ['compressed', 'plain'])
    console.log(`${kind}: first drawn frame median ${(median(times[kind]) / 1000).toFixed(2)} s ` +
      `(${times[kind].map((t) => (t / 1000).toFixed(2)).join(', ')}); bytes received ${median(bytes[kind])}`);
}

// What the browser's trace records: its tasks, the page's timeline, V8's compiling of
// WebAssembly (lazily at a first call, tiering up) and its garbage collection.
const traceCategories = ['toplevel', 'devtools.timeline', 'v8', 'v8.wasm', 'v8.execute',
  'disabled-by-default-v8.wasm.detailed', 'disabled-by-default-v8.compile', 'disabled-by-default-v8.gc', 'blink.user_timing', 'gpu'];
// --samples: the CPU profiler's too (which costs time of its own).
if (process.argv.includes('--samples')) traceCategories.push('disabled-by-default-v8.cpu_profiler');

// The n slowest animation frames of the trace in file: each with the events within it on
// the page's thread of 0.2 ms or more, nested, and what took the time by event name.
function frames(file, n) {
  const events = JSON.parse(fs.readFileSync(file, 'utf8'));
  const all = Array.isArray(events) ? events : events.traceEvents;
  const main = new Set(all.filter((e) => e.ph === 'M' && e.name === 'thread_name' && e.args.name === 'CrRendererMain')
    .map((e) => e.pid + ':' + e.tid));
  // Complete events on the page's threads; begin/end pairs made whole.
  const spans = [], open = new Map();
  for (const e of all) {
    const at = e.pid + ':' + e.tid;
    if (!main.has(at)) continue;
    if (e.ph === 'X') spans.push({ at, name: e.name, ts: e.ts, dur: e.dur || 0, args: e.args });
    else if (e.ph === 'B') (open.get(at) || open.set(at, []).get(at)).push(e);
    else if (e.ph === 'E') {
      const b = (open.get(at) || []).pop();
      if (b) spans.push({ at, name: b.name, ts: b.ts, dur: e.ts - b.ts, args: b.args });
    }
  }
  spans.sort((a, b) => a.ts - b.ts || b.dur - a.dur);
  // The CPU profiler's samples, where the trace has them: the function each fell in.
  const samples = [], nodes = new Map(), clock = new Map();
  for (const e of all) {
    const at = e.pid + ':' + e.tid;
    const profile = e.pid + ':' + e.id;  // (ids are the process's own)
    if (e.name === 'Profile' && e.args.data) clock.set(profile, { at, ts: e.args.data.startTime });
    if (e.name !== 'ProfileChunk' || !clock.has(profile)) continue;
    const c = clock.get(profile), p = e.args.data.cpuProfile || {};
    for (const n of p.nodes || []) nodes.set(profile + ':' + n.id, n.callFrame.functionName || '(' + (n.callFrame.url || 'program').split('/').pop() + ')');
    (p.samples || []).forEach((id, i) => {
      c.ts += e.args.data.timeDeltas[i];
      samples.push({ at: c.at, ts: c.ts, name: nodes.get(profile + ':' + id) });
    });
  }
  const byThread = new Map();
  for (const s of spans) (byThread.get(s.at) || byThread.set(s.at, []).get(s.at)).push(s);
  const slow = spans.filter((s) => s.name === 'FireAnimationFrame').sort((a, b) => b.dur - a.dur).slice(0, n);
  const t0 = spans.length ? spans[0].ts : 0;
  for (const f of slow) {
    console.log(`animation frame at ${((f.ts - t0) / 1e6).toFixed(2)} s: ${(f.dur / 1000).toFixed(2)} ms`);
    const inside = byThread.get(f.at).filter((s) => s !== f && s.ts >= f.ts && s.ts + s.dur <= f.ts + f.dur);
    const stack = [], self = new Map();
    for (const s of inside) {
      while (stack.length && stack[stack.length - 1].ts + stack[stack.length - 1].dur <= s.ts) stack.pop();
      if (stack.length) stack[stack.length - 1].child += s.dur;
      s.child = 0;
      stack.push(s);
      if (s.dur >= 200) {
        const what = s.args && s.args.data && s.args.data.functionName ? ' ' + s.args.data.functionName :
          s.args && s.args.func_index !== undefined ? ' func ' + s.args.func_index : '';
        console.log(`  ${'  '.repeat(stack.length - 1)}${s.name}${what} ${(s.dur / 1000).toFixed(2)} ms`);
      }
    }
    for (const s of inside) self.set(s.name, (self.get(s.name) || 0) + s.dur - s.child);
    const hot = new Map();
    for (const x of samples.filter((x) => x.at === f.at && x.ts >= f.ts && x.ts <= f.ts + f.dur)) hot.set(x.name, (hot.get(x.name) || 0) + 1);
    if (hot.size) console.log('  samples: ' + [...hot].sort((a, b) => b[1] - a[1]).slice(0, 12).map(([k, v]) => `${k} ${v}`).join(', '));
    const top = [...self].sort((a, b) => b[1] - a[1]).slice(0, 8);
    console.log('  self time: ' + top.map(([k, v]) => `${k} ${(v / 1000).toFixed(2)}`).join(', ') +
      `; the frame's own ${((f.dur - inside.filter((s) => !inside.some((p) => p !== s && p.ts <= s.ts && p.ts + p.dur >= s.ts + s.dur)).reduce((a, s) => a + s.dur, 0)) / 1000).toFixed(2)} ms`);
  }
}

async function tour(browser, base) {
  const cpu = option('cpu', 1), seconds = option('for', 0);
  const trace = (process.argv.find((a) => a.startsWith('--trace=')) || '').slice(8);
  if (trace) await browser.startTracing(undefined, { path: trace, categories: traceCategories });
  const { context, page, console: said } = await h.openThrottled(browser, base, 'demo&seed=2', { link: null, cpu, context: phone });
  const t0 = Date.now();
  if (seconds > 0) {
    await page.waitForTimeout(seconds * 1000);
    await page.evaluate(() => new Promise((ok) => setTimeout(ok, 1100)));  // the loop publishes its figures each second
  } else {
    await h.waitEnded(page, 900000);
  }
  const wall = (Date.now() - t0) / 1000;
  const s = await page.evaluate(() => window.playday.stats);
  const sharp = await page.evaluate(() => (window.playday.sharpness ? window.playday.sharpness() : null));
  if (trace) await browser.stopTracing();
  if (cpu > 1 || seconds > 0) console.log(`CPU ${cpu}x${seconds > 0 ? `, the first ${seconds} s of wall time` : ''}:`);
  await context.close();
  const errors = said.filter((m) => m.type === 'error' || m.type === 'pageerror');
  console.log(`demo tour on 844 x 390 at ${dpr} device pixels a point: ${s.steps} engine frames (${(s.steps / 60).toFixed(1)} s of play) ` +
    `in ${wall.toFixed(1)} s of wall time from the page's opening; ${s.frames} animation frames drawn; ` +
    `the game fell ${(s.behindMs / 1000).toFixed(2)} s behind the wall clock (frames late by more than 4 steps)`);
  console.log(`  each animation frame's work (steps and drawing): first ${s.firstMs.toFixed(2)} ms, then ${s.averageMs.toFixed(2)} ms ` +
    `on average, the slowest ${s.slowestMs.toFixed(2)} ms (engine frame ${s.slowestFrame}: steps ${s.slowestStepsMs.toFixed(2)} ms, ` +
    `drawing ${s.slowestDrawMs.toFixed(2)} ms with ${s.slowestTextures} textures made: ${s.slowestDecodeMs.toFixed(2)} ms ` +
    `decoding pictures, ${s.slowestUploadMs.toFixed(2)} ms making textures, ${(s.slowestTextMs || 0).toFixed(2)} ms laying text out; ` +
    `${(s.slowestAheadMs || 0).toFixed(2)} ms decoding pictures ahead)`);
  if (s.takenAhead !== undefined)
    console.log(`  pictures made textures: ${s.takenAhead} decoded ahead, ${s.takenUndecoded} decoded in the frame that drew them` +
      (s.decodedByWorkers !== undefined ? `; ${s.decodedByWorkers} decoded by the workers, ${s.waitedFor} times a frame waited for one` : ''));
  if (s.warmed !== undefined)
    console.log(`  warmed ahead: ${s.warmed} pieces${s.warmedAll ? ', all' : ''} (the functions later screens call first, run once and thrown away)`);
  console.log(`  peak WebAssembly heap ${mib(s.peakHeap)}; textures at most ${mib(s.peakTextures)} at once (engine frame ${s.peakTexturesFrame})`);
  if (sharp) console.log(`  the canvas: ${sharp.perUnit.toFixed(2)} pixels a design unit at the end` +
    `${sharp.dropped ? ', dropped to one since the display could not keep up' : ''}; the layout read ${s.layoutReads} times; ` +
    `resized ${s.resizes} times (${s.resizesAfterDrawing} right after a drawn frame), the slowest resize ${(s.slowestResizeMs || 0).toFixed(2)} ms`);
  console.log(`  console errors: ${errors.length}`);
  s.dropped = !!(sharp && sharp.dropped);
  return s;
}

// Tours in turns, the browser compiling the WebAssembly as it comes and up front: each
// run's slowest frame, then the median and the range of each kind. With --against=SITE,
// this build and that built site instead, both compiled as it comes, the first side
// swapped each round; the load average is told before and after.
async function tours(runs) {
  const os = require('node:os');
  const against = (process.argv.find((a) => a.startsWith('--against=')) || '').slice(10);
  const kinds = against
    ? { 'this build': { site: h.site, flags: [] }, [against]: { site: path.resolve(against), flags: [] } }
    : { 'as it comes': { site: h.site, flags: [] }, 'up front': { site: h.site, flags: ['--js-flags=--no-wasm-lazy-compilation'] } };
  const load = () => os.loadavg().map((x) => x.toFixed(1)).join(', ');
  console.log(`load average ${load()}`);
  const got = {}, servers = {};
  for (const [k, v] of Object.entries(kinds)) {
    got[k] = [];
    const server = await h.serve({ gzip, site: v.site });
    servers[k] = { server, base: 'http://127.0.0.1:' + server.address().port };
  }
  try {
    for (let i = 0; i < runs; i++) {
      const order = Object.keys(kinds);
      if (against && i % 2) order.reverse();
      for (const kind of order) {
        const browser = await h.launch(kinds[kind].flags);
        try {
          console.log(`run ${i + 1}, ${against ? kind : 'WebAssembly compiled ' + kind} (load average ${load()}):`);
          got[kind].push(await tour(browser, servers[kind].base));
        } finally {
          await browser.close();
        }
      }
    }
  } finally {
    for (const s of Object.values(servers)) s.server.close();
  }
  console.log(`load average ${load()}`);
  for (const [kind, ss] of Object.entries(got)) {
    const ms = ss.map((s) => s.slowestMs);
    console.log(`${against ? kind : 'compiled ' + kind}, ${runs} runs: the slowest frame median ${median(ms).toFixed(1)} ms, ` +
      `${Math.min(...ms).toFixed(1)}-${Math.max(...ms).toFixed(1)} (${ss.map((s) => `${s.slowestMs.toFixed(1)} at ${s.slowestFrame}` +
      ` [steps ${s.slowestStepsMs.toFixed(1)}, drawing ${s.slowestDrawMs.toFixed(1)}]`).join(', ')}); ` +
      `each frame's work on average ${median(ss.map((s) => s.averageMs)).toFixed(2)} ms; the canvas dropped to one pixel a unit in ` +
      `${ss.filter((s) => s.dropped).length} of ${ss.length}`);
  }
}

// The canvas given other pixels while the demo plays at CPU K times slower (the window
// changes, as the page's own drop to one pixel a design unit does it): the longest
// animation frame callback of the second after each change, against a second with none,
// timed from outside the page. With --against=SITE, that built site too, taking turns.
async function resize(browser, runs) {
  const cpu = option('cpu', 4);
  const against = (process.argv.find((a) => a.startsWith('--against=')) || '').slice(10);
  const sites = { 'this build': h.site };
  if (against) sites[against] = path.resolve(against);
  const servers = {};
  for (const [k, dir] of Object.entries(sites)) {
    const server = await h.serve({ site: dir });
    servers[k] = { server, base: 'http://127.0.0.1:' + server.address().port };
  }
  const got = {};
  for (const k of Object.keys(sites)) got[k] = { resized: [], still: [] };
  try {
    for (let i = 0; i < runs; i++) {
      for (const k of Object.keys(sites)) {
        const context = await browser.newContext(phone);
        await context.addInitScript(() => {
          // Every animation frame callback's length, the page's own loop's among them.
          const raf = window.requestAnimationFrame.bind(window);
          window.longestCallback = 0;
          window.requestAnimationFrame = (f) => raf((t) => {
            const t0 = performance.now();
            try { f(t); } finally { window.longestCallback = Math.max(window.longestCallback, performance.now() - t0); }
          });
        });
        const page = await context.newPage();
        const cdp = await context.newCDPSession(page);
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
        await page.goto(servers[k].base + '/?demo&seed=2');
        await page.waitForFunction(() => window.playday.trace.some((l) => l.endsWith('running HelloWorld')), null, { timeout: 120000 });
        await page.waitForTimeout(3000);
        for (const [width, height] of [[800, 380], [844, 390], [800, 380], [844, 390]]) {
          for (const what of ['still', 'resized']) {
            await page.evaluate(() => { window.longestCallback = 0; });
            if (what === 'resized') await page.setViewportSize({ width, height });
            await page.waitForTimeout(1000);
            got[k][what].push(await page.evaluate(() => window.longestCallback));
          }
        }
        await context.close();
      }
    }
  } finally {
    for (const s of Object.values(servers)) s.server.close();
  }
  for (const [k, g] of Object.entries(got))
    console.log(`${k}, CPU ${cpu}x, ${g.resized.length} changes: the longest animation frame callback of the second after ` +
      `a change median ${median(g.resized).toFixed(1)} ms (${Math.min(...g.resized).toFixed(1)}-${Math.max(...g.resized).toFixed(1)}); ` +
      `of a second without one ${median(g.still).toFixed(1)} ms (${Math.min(...g.still).toFixed(1)}-${Math.max(...g.still).toFixed(1)})`);
}

// The pictures and texts handed to the workers while the demo plays at CPU K times slower,
// frame by frame: the frames that hand over the most, and the longest of those frames (each
// animation frame callback timed from outside the page), over the first S s.
async function posts(browser, base) {
  const cpu = option('cpu', 4), seconds = option('for', 40);
  const context = await browser.newContext(phone);
  await h.countHandOffs(context);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpu });
  await page.goto(base + '/?demo&seed=2');
  await page.waitForTimeout(seconds * 1000);
  const got = await page.evaluate(() => window.handOffs);
  await context.close();
  const show = (fs) => fs.map((f) => `${f.calls} (${f.bytes} bytes, ${f.ms.toFixed(1)} ms)`).join(', ');
  console.log(`CPU ${cpu}x, the first ${seconds} s of the demo: ${got.length} frames handed the workers something; ` +
    `the most in one frame: ${show([...got].sort((a, b) => b.calls - a.calls).slice(0, 5))}; ` +
    `the longest of those frames: ${show([...got].sort((a, b) => b.ms - a.ms).slice(0, 5))}`);
}

// The display's frames as the page sees them while the demo plays: their
// intervals, from a requestAnimationFrame loop of the bench's own.
async function sharpRun(browser, base, maxScale) {
  const context = await browser.newContext(phone);
  await context.addInitScript((m) => {
    if (m) window.playdayMaxScale = m;
    window.frameTimes = [];
    const tick = (t) => { window.frameTimes.push(t); requestAnimationFrame(tick); };
    requestAnimationFrame(tick);
  }, maxScale);
  const page = await context.newPage();
  await page.goto(base + '/?demo&seed=2');
  await page.waitForFunction(() => window.playday.trace.some((l) => l.endsWith('running HelloWorld')), null, { timeout: 60000 });
  const from = await page.evaluate(() => window.frameTimes.length);
  await page.waitForTimeout(20000);
  const r = await page.evaluate((n) => ({
    times: window.frameTimes.slice(n), stats: window.playday.stats,
    canvas: [document.getElementById('canvas').width, document.getElementById('canvas').height],
    sharpness: window.playday.sharpness ? window.playday.sharpness() : null,
  }), from);
  await context.close();
  const gaps = [];
  for (let i = 1; i < r.times.length; i++) gaps.push(r.times[i] - r.times[i - 1]);
  gaps.sort((a, b) => a - b);
  return { canvas: r.canvas, median: gaps[Math.floor(gaps.length / 2)], p95: gaps[Math.floor(gaps.length * 0.95)],
    late: gaps.filter((g) => g > 25).length / gaps.length, work: r.stats ? r.stats.averageMs : NaN, sharpness: r.sharpness };
}

async function sharp(browser, base, turns) {
  const kinds = [1, 2, 0];  // 0: the page chooses
  const runs = { 1: [], 2: [], 0: [] };
  for (let i = 0; i < turns; i++) for (const m of kinds) runs[m].push(await sharpRun(browser, base, m));
  for (const m of kinds) {
    const rs = runs[m];
    const how = m ? `at most ${m} canvas pixel(s) a design unit` : 'the page choosing';
    console.log(`${how}, ${turns} runs: canvas ${rs.map((r) => r.canvas.join(' x ')).join(', ')}; ` +
      `frame interval median ${median(rs.map((r) => r.median)).toFixed(2)} ms, 95th percentile ` +
      `${median(rs.map((r) => r.p95)).toFixed(2)} ms, later than 25 ms ${(100 * median(rs.map((r) => r.late))).toFixed(1)} % ` +
      `(medians of the runs; each: ${rs.map((r) => (100 * r.late).toFixed(1)).join(', ')} % late); ` +
      `each frame's own work ${median(rs.map((r) => r.work)).toFixed(2)} ms on average` +
      (m ? '' : `; dropped to one pixel a unit in ${rs.filter((r) => r.sharpness && r.sharpness.dropped).length} of ${rs.length}`));
  }
}

(async () => {
  const what = process.argv[2] || 'size';
  if (what === 'size') return size();
  if (what === 'frames') return frames(process.argv[3], Number(process.argv[4] || 5));
  const server = await h.serve({ gzip });
  const base = 'http://127.0.0.1:' + server.address().port;
  if (what === 'tours') {
    server.close();
    await tours(Number(process.argv[3]) || 5);
    return;
  }
  // --eager: WebAssembly compiled up front, not function by function at its first call.
  const browser = await h.launch(process.argv.includes('--eager') ? ['--js-flags=--no-wasm-lazy-compilation'] : []);
  try {
    if (what === 'startup') await startup(browser, base, Number(process.argv[3] || 7));
    else if (what === 'first') await first(browser, base, Number(process.argv[3]) || 5);
    else if (what === 'transfer') await transfer(browser, Number(process.argv[3] || 3));
    else if (what === 'tour') await tour(browser, base);
    else if (what === 'sharp') await sharp(browser, base, Number(process.argv[3] || 3));
    else if (what === 'resize') await resize(browser, Number(process.argv[3] || 3));
    else if (what === 'posts') await posts(browser, base);
    else throw new Error('node bench.js size | startup [N] | first [N] [--gzip] | transfer [N] | tour | tours [N] | frames FILE [N] | sharp [N]');
  } finally {
    await browser.close();
    server.close();
  }
})();
