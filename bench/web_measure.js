// Measures the web build (build-web/, made by scripts/web) in headless Chromium at a phone
// viewport, N times each (default 3):
//   - download size: pinwood.{wasm,js,data} raw and gzip -9;
//   - navigation -> first drawn frame, and -> stage 1.1 playable (consent already given:
//     scene 1.1 active, no loading overlay, its first screw on the board);
//   - frame time on stage 10.2: milliseconds spent inside the game's frames, over 120 frames,
//     and the wall time per frame (with the browser's own drawing).
//
//   node bench/web_measure.js [RUNS] [WxHxSCALE]      (from the repository root)
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');
const web = require('../tests/web/browser.js');

const runs = Number(process.argv[2] || 3);
const viewport = web.phoneViewport(process.argv[3] || '390x844x3');

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

const playable = () => {
  const c = (f, ...a) => Module.ccall(f, 'number', a.map(() => 'string'), a);
  return Module.ccall('pinwood_scene', 'string', [], []) === '1.1' && !c('pinwood_locate', 'UILoading') &&
         !c('pinwood_locate', 'UILoadingBlank') && c('pinwood_locate', 'Screw0') ? performance.now() : 0;
};

async function main() {
  const out = path.join(web.root, 'build-web');
  console.log('file          raw MB   gzip -9 MB');
  let raw = 0, gz = 0;
  for (const f of ['pinwood.wasm', 'pinwood.js', 'pinwood.data']) {
    const b = fs.readFileSync(path.join(out, f));
    const g = zlib.gzipSync(b, { level: 9 }).length;
    raw += b.length; gz += g;
    console.log(`${f.padEnd(13)} ${(b.length / 1e6).toFixed(2).padStart(6)}   ${(g / 1e6).toFixed(2).padStart(6)}`);
  }
  console.log(`${'total'.padEnd(13)} ${(raw / 1e6).toFixed(2).padStart(6)}   ${(gz / 1e6).toFixed(2).padStart(6)}`);

  const server = await web.serve();
  const firstFrame = [], toPlayable = [], frameMs = [], wallMs = [];
  try {
    for (let i = 0; i < runs; ++i) {
      const chromium = await web.launch();
      try {
        const page = await web.openPage(chromium.browser, viewport);
        // A fresh profile: give consent once, then measure loads with it given.
        await page.goto(server.url, { waitUntil: 'load' });
        const accept = await web.until(page, 'consent', web.hooks.locate, 'BtnAccept', 60000);
        await page.touchscreen.tap(accept.x, accept.y);
        await web.until(page, '1.1', playable, undefined, 60000);
        await page.reload({ waitUntil: 'load' });
        await web.until(page, 'first frame', web.hooks.firstFrame, undefined, 60000);
        firstFrame.push(await page.evaluate(() => performance.getEntriesByName('pinwood-first-frame')[0].startTime));
        toPlayable.push(await web.until(page, '1.1 playable', playable, undefined, 60000));

        await page.goto(`${server.url}?arg=--scene&arg=10.2`, { waitUntil: 'load' });
        await web.until(page, '10.2', () => Module.ccall('pinwood_scene', 'string', [], []) === '10.2', undefined, 60000);
        await web.waitFrames(page, 60);
        const a = await page.evaluate(() => [Module._pinwood_frames(), Module._pinwood_work_ms(), performance.now()]);
        await web.waitFrames(page, 120, 600000);
        const b = await page.evaluate(() => [Module._pinwood_frames(), Module._pinwood_work_ms(), performance.now()]);
        frameMs.push((b[1] - a[1]) / (b[0] - a[0]));
        wallMs.push((b[2] - a[2]) / (b[0] - a[0]));
        if (page.errors.length) console.log('console errors:', page.errors);
      } finally {
        await chromium.close();
      }
    }
  } finally {
    await server.close();
  }
  const fmt = (xs, d = 0) => `median ${median(xs).toFixed(d)} (runs: ${xs.map((x) => x.toFixed(d)).join(', ')})`;
  console.log(`viewport ${viewport.width}x${viewport.height}x${viewport.deviceScaleFactor}`);
  console.log(`navigation -> first frame, ms:      ${fmt(firstFrame)}`);
  console.log(`navigation -> 1.1 playable, ms:     ${fmt(toPlayable)}`);
  console.log(`stage 10.2 frame work, ms/frame:    ${fmt(frameMs, 2)}`);
  console.log(`stage 10.2 wall time, ms/frame:     ${fmt(wallMs, 1)}`);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
