// Which pictures the page sends its decoding workers, and how often, over the demo tour at the
// display's pace: on entering SCREEN (default the skate dress-up) and the 8 s after.
//   node decodes.js [SCREEN]
// Each pw_decode_picture call is counted in the page (Worker.prototype.postMessage wrapped) and
// named by its bytes, looked up in the site's packs.
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const h = require('./harness');

const screen = process.argv[2] || 'Skatting_DressUP_View';
const after = 8000;
const key = (bytes) => {  // the same sum in the page and here
  let x = bytes.length;
  for (let i = 0; i < bytes.length; i += 97) x = (x * 31 + bytes[i]) >>> 0;
  return x;
};

(async () => {
  const names = new Map();
  for (const p of h.packs()) {
    const bytes = fs.readFileSync(path.join(h.site, p.pack));
    for (const f of p.files) names.set(key(bytes.subarray(f.start, f.end)), f.name);
  }
  const server = await h.serve();
  const browser = await h.launch();
  try {
    const context = await browser.newContext({ viewport: { width: 1024, height: 768 } });
    const page = await context.newPage();
    await page.addInitScript((sum) => {
      const key = (0, eval)('(' + sum + ')');
      const sent = window.decodesSent = [];
      const post = Worker.prototype.postMessage;
      Worker.prototype.postMessage = function (m, ...rest) {
        if (m && m.funcName === 'pw_decode_picture' && m.data && m.data.length) sent.push([performance.now(), key(m.data)]);
        return post.call(this, m, ...rest);
      };
      window.screensRun = [];
      const watch = setInterval(() => {
        const p = window.playday;
        if (!p) return;
        clearInterval(watch);
        const push = p.trace.push;
        p.trace.push = function (...lines) {
          for (const l of lines) if (/ running /.test(l)) window.screensRun.push([performance.now(), l.split(' running ')[1]]);
          return push.apply(this, lines);
        };
      }, 0);
    }, key.toString());
    await page.goto('http://127.0.0.1:' + server.address().port + '/?demo&seed=1');
    await page.waitForFunction((s) => window.screensRun.some((r) => r[1] === s), screen, { timeout: 900000, polling: 250 });
    await page.waitForTimeout(after);
    const { sent, at } = await page.evaluate((s) => ({ sent: window.decodesSent, at: window.screensRun.find((r) => r[1] === s)[0] }), screen);
    await context.close();
    const count = (list) => { const c = new Map(); for (const [, k] of list) c.set(k, (c.get(k) || 0) + 1); return c; };
    const here = sent.filter(([t]) => t >= at && t < at + after);
    const c = count(here);
    console.log(`over the tour until ${after / 1000} s into ${screen}: ${sent.length} pictures sent to the workers, ` +
      `${count(sent).size} different ones`);
    console.log(`from entering ${screen}: ${here.length} sent, ${c.size} different; per second: ` +
      Array.from({ length: after / 1000 }, (_, i) => here.filter(([t]) => t >= at + i * 1000 && t < at + (i + 1) * 1000).length).join(', '));
    for (const [k, n] of [...c].sort((a, b) => b[1] - a[1]).filter(([, n]) => n > 1))
      console.log(`  ${n} x ${names.get(k) || 'unknown ' + k}`);
  } finally {
    await browser.close();
    server.close();
  }
})();
