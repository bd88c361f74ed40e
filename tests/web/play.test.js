// The web build as a phone player meets it: headless Chromium at a phone viewport with touch,
// a notch and a fresh profile. Accept the privacy consent, win stages 1.1 and 1.2 with the
// taps of their recorded solutions (content/solutions), the stage's top bar below the notch,
// see the win popup, reload the page: the game opens at level 2 with no consent popup, so
// progress and consent survived in IndexedDB. Any console error or uncaught exception fails.
//
// Needs build-web/ (scripts/web). PINWOOD_VIEWPORT=WxHxSCALE picks another phone (default
// 390x844x1: WebGL runs on the CPU here, and three times the pixels cost three times the
// time); PINWOOD_SHOTS=DIR saves screenshots of the consent popup, the stages and the win
// popup there.
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const web = require('./browser.js');

const shots = process.env.PINWOOD_SHOTS || '';
const viewportName = process.env.PINWOOD_VIEWPORT || '390x844x1';

const started = Date.now();
// Progress on stderr, so a slow or stuck run shows where it is.
function log(what) { process.stderr.write(`  [${((Date.now() - started) / 1000).toFixed(1)} s] ${what}\n`); }

async function shot(page, name) {
  if (!shots) return;
  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `web-${viewportName}-${name}.png`) });
}

function solution(stage) {
  const file = path.join(web.root, 'content', 'solutions', `${stage}.json`);
  return JSON.parse(fs.readFileSync(file, 'utf8'));
}

// Plays a stage's recorded steps: taps at world points, waits in game time (the browser's
// frames are longer than the recording's, and the countdown runs on game time).
async function play(page, stage, settled = async () => {}) {
  await web.until(page, `stage ${stage}`, (s) => Module.ccall('pinwood_scene', 'string', [], []) === s, stage, 60000);
  log(`stage ${stage}`);
  await web.waitGame(page, 1.0, 10);  // the stage's board settles and the game takes taps
  await shot(page, `stage-${stage}`);
  await settled();
  const sol = solution(stage);
  for (const step of sol.steps) {
    if (step.tap) await web.tapWorld(page, step.tap);
    else await web.waitGame(page, step.wait * sol.frameTime * 1.3 + 0.1, 3);
  }
}

test('a phone player accepts the consent, wins level 1 and keeps it across a reload', { timeout: 900000 },
  async () => {
    const server = await web.serve();
    const chromium = await web.launch();
    try {
      const page = await web.openPage(chromium.browser, web.phoneViewport(viewportName));
      await page.goto(server.url, { waitUntil: 'load' });
      await web.until(page, 'the first frame', web.hooks.firstFrame, undefined, 60000);

      // A fresh profile: the consent popup comes first.
      const accept = await web.until(page, 'the consent popup', web.hooks.locate, 'BtnAccept', 30000);
      await web.waitFrames(page, 30);
      await shot(page, 'consent');
      log('consent popup');
      await page.touchscreen.tap(accept.x, accept.y);

      // 1.1 is the first-move walk-through, which hides the top bar. 1.2 opens with the undo
      // booster's introduction: closed with a tap once it has been in view (past the loading
      // overlay's fade) for over a second, as a fresh player does, before the stage's own taps.
      await play(page, '1.1');
      await play(page, '1.2', async () => {
        const intro = await web.until(page, 'the undo introduction', web.hooks.locate, 'PopupUnlockItem', 30000);
        await web.waitGame(page, 2.2, 10);
        await page.touchscreen.tap(intro.x, intro.y);
        await web.waitGame(page, 2.0, 10);  // the icon's flight to the HUD and the bars' return
        // The stage's top bar keeps out of the notch the page reports to the game.
        const pause = await web.locate(page, 'btnPause');
        assert.ok(pause && pause.top >= web.notch.top - 0.5, `pause button at ${JSON.stringify(pause)}`);
      });
      await web.until(page, 'the win popup', web.hooks.locate, 'PopUpWinGame', 30000);
      await web.waitFrames(page, 60);
      log('win popup');
      await shot(page, 'win');
      assert.deepStrictEqual(page.errors, []);

      // The same profile after a reload: no consent popup, and the game opens at level 2.
      await page.reload({ waitUntil: 'load' });
      await web.until(page, 'the first frame after the reload', web.hooks.firstFrame, undefined, 60000);
      await web.until(page, 'stage 2.1', (s) => Module.ccall('pinwood_scene', 'string', [], []) === s, '2.1', 60000);
      log('stage 2.1 after the reload');
      await web.waitFrames(page, 60);
      assert.strictEqual(await web.locate(page, 'BtnAccept'), null, 'the consent popup came back');
      assert.deepStrictEqual(page.errors, []);
    } finally {
      await chromium.close();
      await server.close();
    }
  });
