// Drives the web build (build-web/) in headless Chromium: serves it with web/serve.py on
// 127.0.0.1, opens it at a phone viewport with touch, and talks to the page's hooks
// (pinwood_* functions exported by the game, see engine/app/App.cpp).
'use strict';
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const puppeteer = require('puppeteer-core');

const root = path.resolve(__dirname, '..', '..');

function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
    } catch (e) { /* next */ }
  }
  throw new Error('chromium is not on PATH');
}

// Serves `folder` with the project's server on a free port; resolves to {url, close}.
function serve(folder = path.join(root, 'build-web')) {
  return new Promise((resolve, reject) => {
    const proc = spawn('python3', [path.join(root, 'web', 'serve.py'), folder, '0'],
                       { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '';
    const fail = (why) => { proc.kill(); reject(new Error(`serve.py: ${why}\n${out}`)); };
    const timer = setTimeout(() => fail('did not start'), 10000);
    proc.stdout.on('data', (d) => {
      out += d;
      const m = /http:\/\/127\.0\.0\.1:(\d+)\//.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: m[0], close: () => new Promise((r) => { proc.once('exit', r); proc.kill(); }) });
      }
    });
    proc.stderr.on('data', (d) => { out += d; });
    proc.once('exit', (code) => { clearTimeout(timer); if (!/127\.0\.0\.1:\d+/.test(out)) fail(`exited with ${code}`); });
  });
}

// Headless Chromium with a fresh profile; resolves to {browser, close}.
async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pinwood-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                // WebGL on the CPU (there is no GPU): asked for, not left to a fallback.
                '--enable-unsafe-swiftshader', `--user-data-dir=${profile}`];
  if (process.env.PINWOOD_CHROMIUM_FLAGS) args.push(...process.env.PINWOOD_CHROMIUM_FLAGS.split(' '));
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args,
                                           ignoreDefaultArgs: ['--enable-automation'] });
  return {
    browser,
    close: async () => {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// "390x844x3" -> a puppeteer viewport of a phone with touch.
function phoneViewport(size = '390x844x3') {
  const [width, height, scale] = size.split('x').map(Number);
  return { width, height, deviceScaleFactor: scale || 1, isMobile: true, hasTouch: true };
}

// A phone's notch and home bar, in CSS pixels (as on a 390 x 844 phone).
const notch = { top: 47, bottom: 34, left: 0, right: 0 };

// A page at `viewport` (with the notch's safe-area insets) that records every console error and uncaught exception in `errors`.
async function openPage(browser, viewport) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  const cdp = await page.createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets: notch });
  page.errors = [];
  page.on('console', (m) => { if (m.type() === 'error') page.errors.push(m.text()); });
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('requestfailed', (r) => page.errors.push(`request failed: ${r.url()}`));
  return page;
}

// Resolves once `fn` (run in the page) returns a truthy value; its value. Fails after `ms`.
async function until(page, what, fn, arg, ms = 30000) {
  const handle = await page.waitForFunction(fn, { timeout: ms, polling: 50 }, arg).catch((e) => {
    throw new Error(`waiting for ${what}: ${e.message}`);
  });
  return handle.jsonValue();
}

const hooks = {
  firstFrame: () => performance.getEntriesByName('pinwood-first-frame').length > 0,
  scene: () => (window.Module && Module.calledRun ? Module.ccall('pinwood_scene', 'string', [], []) : ''),
  // The page position of a named active object (centre, and top edge), or null.
  locate: (name) => (Module.ccall('pinwood_locate', 'number', ['string'], [name])
    ? { x: Module._pinwood_page_x(), y: Module._pinwood_page_y(), top: Module._pinwood_page_top() } : null),
  worldToPage: ([x, y]) => {
    Module._pinwood_world_to_page(x, y);
    return { x: Module._pinwood_page_x(), y: Module._pinwood_page_y() };
  },
  frames: () => Module._pinwood_frames(),
};

const scene = (page) => page.evaluate(hooks.scene);
const locate = (page, name) => page.evaluate(hooks.locate, name);
const frames = (page) => page.evaluate(hooks.frames);

// Waits until the game has run `n` more frames.
async function waitFrames(page, n, ms = 60000) {
  const target = (await frames(page)) + n;
  await until(page, `${n} frames`, (t) => Module._pinwood_frames() >= t, target, ms);
}

// Waits until `seconds` of game time have passed, and at least `minFrames` frames.
async function waitGame(page, seconds, minFrames = 2) {
  const now = () => page.evaluate(() => [Module._pinwood_time(), Module._pinwood_frames()]);
  const [t, f] = await now();
  try {
    await until(page, `${seconds} s of game time`,
                ([t1, f1]) => Module._pinwood_time() >= t1 && Module._pinwood_frames() >= f1,
                [t + seconds, f + minFrames], 120000);
  } catch (e) {
    // Where the game stood: a stopped clock and a stopped frame count tell different faults.
    const [t2, f2] = await now().catch(() => [NaN, NaN]);
    const errors = page.errors && page.errors.length ? `; page errors: ${page.errors.join(' | ')}` : '';
    throw new Error(`${e.message} (game time ${t} -> ${t2}, frames ${f} -> ${f2})${errors}`);
  }
}

async function tapWorld(page, p) {
  const at = await page.evaluate(hooks.worldToPage, p);
  await page.touchscreen.tap(at.x, at.y);
}

module.exports = { root, notch, serve, launch, phoneViewport, openPage, until, hooks, scene, locate, frames,
                   waitFrames, waitGame, tapWorld };
