// The browser build played in Debian's headless chromium as a phone's player plays it: touch on
// the widgets, the pedals and the wheel, tilt from device-motion events, progress kept in the
// page's IndexedDB across a killed browser.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { GamePage, sleep } from './game_page.mjs';
import { killBrowsers, launch, newProfile, removeProfile, serve } from './harness.mjs';

const kBuild = process.env.VELMORO_WEB_BUILD || join(import.meta.dirname, '../../build-web/web');
const kPictures = process.env.VELMORO_WEB_PICTURES || kBuild;
// The desktop build's generated level files, which the page makes itself.
const kLevelFiles = process.env.VELMORO_WEB_LEVELS ||
  join(import.meta.dirname, '../../build/content/templates/levels');
const kLevels = 'Canvas/LevelWindow/Window/Scroll/Levels';
const kTutorialPages = ['BrakePage', 'SteerPage', 'CameraPage'].map((p) => `TutorialHUD/${p}`);
const kGas = 'HUD/Pedals/Accelerator';
const kComplete = 'Panels/CompletePanel';
// A picture that is not one flat colour (or a blank canvas) has many.
const kFewestColours = 40;

let server;
before(async () => { server = await serve(kBuild); });
after(() => {
  killBrowsers();
  server.close();
});

async function startPlayer(profile) {
  const browser = await launch(profile);
  const game = new GamePage(browser.page);
  browser.page.on('pageerror', (e) => console.log(`page error: ${e.message}`));
  await game.open(server.url);
  return { browser, game };
}

// From the menu into level 1.
async function intoLevelOne(game) {
  await game.waitForScene('MainMenu');
  await game.tap('Canvas/Garage/Select');
  await game.waitForActive('Canvas/LevelWindow');
  await game.tap(`${kLevels}/0`);
  await game.waitForScene('GamePlay');
  await game.waitForActive(kGas);
}

// The tutorial's pages stop the road until their OK is tapped: the gas is let go for that, then
// held again.
async function answerTutorialPages(game, gas) {
  for (const page of kTutorialPages) {
    if (await game.isActive(page)) {
      await game.fingers([]);
      await game.tap(`${page}/Window/OK`);
      await game.fingers([{ id: 1, ...gas }]);
    }
  }
}

test('a new player goes from the intro through level 1 by touch, and keeps the progress after the browser is killed', async () => {
  const profile = newProfile();
  const browsers = [];
  try {
    const { browser, game } = await startPlayer(profile);
    browsers.push(browser);
    await game.waitForScene('MainMenu', 90000);
    await sleep(1000);
    assert.ok(await game.picture(join(kPictures, 'menu.png')) >= kFewestColours, 'the menu is drawn');
    await intoLevelOne(game);
    await sleep(1000);
    assert.ok(await game.picture(join(kPictures, 'level.png')) >= kFewestColours, 'the level is drawn');

    // The wheel turns under a finger and springs back when let go.
    const wheel = await game.centre('HUD/ControlsUI/SteeringPanel/Wheel');
    await game.fingers([{ id: 2, ...wheel }]);
    for (let dx = 10; dx <= 60; dx += 10) {
      await game.fingers([{ id: 2, x: wheel.x + dx, y: wheel.y - dx / 3 }]);
      await sleep(30);
    }
    await sleep(200);
    await game.fingers([]);

    // The gas pedal held down drives the tutorial's straight road; each page the road stops
    // on is answered with its OK.
    const gas = await game.centre(kGas);
    await game.fingers([{ id: 1, ...gas }]);
    const end = Date.now() + 120000;
    while (!(await game.isActive(kComplete))) {
      assert.ok(Date.now() < end, 'level 1 is completed within two minutes');
      await answerTutorialPages(game, gas);
      await sleep(100);
    }
    await game.fingers([]);
    await game.closeAd();
    await game.tap(`${kComplete}/Window/Continue`);
    await game.waitFor(kComplete, (o) => !o.object.activeInTree);
    await game.waitForActive(kGas);

    const coins = await game.pref('coins');
    assert.ok(coins > 0, `level 1 paid coins (${coins})`);
    assert.equal(await game.pref('levels'), 1);

    // Killed outright, as a phone ends a tab: what was stored is there on the next visit.
    await browser.kill();
    const again = await startPlayer(profile);
    browsers.push(again.browser);
    await again.game.waitForScene('MainMenu', 90000);
    assert.equal(await again.game.pref('coins'), coins);
    assert.equal(await again.game.pref('levels'), 1);
  } finally {
    for (const browser of browsers) await browser.close();
    removeProfile(profile);
  }
});

// A browser that refuses to store the progress: the player is told, the game goes on, and the
// next change writes it all once the browser takes it again.
test('progress the browser would not store is kept and written with the next change', async () => {
  const profile = newProfile();
  const browsers = [];
  try {
    const { browser, game } = await startPlayer(profile);
    browsers.push(browser);
    const told = [];
    browser.page.on('console', (message) => told.push(message.text()));
    await game.waitForScene('MainMenu', 90000);
    await game.page.evaluate(() => {
      const write = FS.syncfs;
      window.velmoroRefuseWrites = true;
      FS.syncfs = (populate, done) => (window.velmoroRefuseWrites && !populate
        ? setTimeout(() => done(new Error('the quota is used up')), 0)
        : write(populate, done));
    });
    await game.tapUntil('Canvas/Garage/DailyGift', async () => (await game.pref('coins')) === 500);
    await game.waitFor('', () => told.some((line) => line.includes('the quota is used up')), 10000);
    assert.ok(told.some((line) => /could not write the progress.*trying again on the next change/.test(line)),
              told.join('\n'));
    // Still playing: the garage answers a tap on a paint, a change that writes the gift's coins
    // too, now that the browser takes them.
    await game.page.evaluate(() => { window.velmoroRefuseWrites = false; });
    await game.tapUntil('Canvas/Garage/PaintBar/Paint1', async () => (await game.pref('CarColor0')) === 1);

    await browser.kill();
    const again = await startPlayer(profile);
    browsers.push(again.browser);
    await again.game.waitForScene('MainMenu', 90000);
    assert.equal(await again.game.pref('coins'), 500);
    assert.equal(await again.game.pref('CarColor0'), 1);
  } finally {
    for (const browser of browsers) await browser.close();
    removeProfile(profile);
  }
});

// A new player's page, for the time `play` takes.
async function asNewPlayer(play) {
  const profile = newProfile();
  let browser;
  try {
    let game;
    ({ browser, game } = await startPlayer(profile));
    await play(game);
  } finally {
    await browser?.close();
    removeProfile(profile);
  }
}

test('tilting the phone steers the car', () => asNewPlayer(async (game) => {
    await intoLevelOne(game);
    const isPaused = () => game.isActive('Panels/PausePanel');
    await game.tapUntil('HUD/TopBar/PauseButton', isPaused);
    // The pause's test ad comes a moment after the panel.
    await game.closeAd();
    await game.tapUntil('Panels/PausePanel/Window/Tilt',
                        async () => (await game.isActive('HUD/ControlsUI/TiltPanel')));
    await game.tapUntil('Panels/PausePanel/Window/Resume', async () => !(await isPaused()));

    // The phone's right edge tipped down by 30 degrees, as the browser reports it.
    await game.page.evaluate(() => {
      const g = 9.80665;
      window.velmoroTilt = setInterval(() => {
        window.dispatchEvent(new DeviceMotionEvent('devicemotion', {
          accelerationIncludingGravity: { x: -g * 0.5, y: 0, z: g * 0.866 },
          interval: 33,
        }));
      }, 33);
    });
    await game.waitFor('', (state) => Math.abs(state.tilt - 0.5) < 0.01, 10000);
    const yaw = async () => (await game.inspect('car0')).object.rotation[1];
    const before = await yaw();
    const gas = await game.centre(kGas);
    await game.fingers([{ id: 1, ...gas }]);
    const end = Date.now() + 60000;
    let turned = 0;
    while (Date.now() < end && turned < 10 && !(await game.isActive(kComplete))) {
      turned = (((await yaw()) - before + 540) % 360) - 180;
      await answerTutorialPages(game, gas);
      await sleep(100);
    }
    await game.fingers([]);
    assert.ok(turned >= 10, `the car turned right (by ${turned.toFixed(1)} degrees)`);
}));

// What the page answers for WebGL's viewport, scissor and blending, beside what WebGL itself
// answers (asked through a frame of the page's own that the page did not touch), after each of
// a list of calls: values set, and values the context refuses or clamps.
async function drawingStateAnswers(page) {
  return page.evaluate(async () => {
    const frame = document.createElement('iframe');
    document.body.appendChild(frame);
    await new Promise((resolve) => { frame.onload = resolve; frame.src = 'about:blank'; });
    const askWebGl = frame.contentWindow.WebGL2RenderingContext.prototype.getParameter;
    const gl = document.createElement('canvas').getContext('webgl2');
    const names = [gl.VIEWPORT, gl.SCISSOR_BOX, gl.BLEND_SRC_RGB, gl.BLEND_DST_RGB,
                   gl.BLEND_SRC_ALPHA, gl.BLEND_DST_ALPHA, gl.BLEND_EQUATION_RGB, gl.BLEND_EQUATION_ALPHA];
    const calls = [
      ['viewport', 1, 2, 300, 200], ['viewport', 0, 0, -5, 10], ['viewport', 0, 0, 100000, 10],
      ['viewport', 7, 8, 9, 10],
      ['scissor', 3, 4, 50, 60], ['scissor', 0, 0, 10, -1],
      ['blendFuncSeparate', gl.SRC_ALPHA, gl.ONE_MINUS_SRC_ALPHA, gl.ONE, gl.ZERO],
      ['blendFunc', gl.CONSTANT_COLOR, gl.CONSTANT_ALPHA], ['blendFunc', 0x1234, gl.ONE],
      ['blendFunc', gl.DST_COLOR, gl.ONE_MINUS_SRC_COLOR],
      ['blendEquationSeparate', gl.FUNC_ADD, gl.MAX], ['blendEquation', 0x9999],
      ['blendEquation', gl.FUNC_REVERSE_SUBTRACT],
    ];
    const show = (value) => JSON.stringify(ArrayBuffer.isView(value) ? [...value] : value);
    return calls.map(([name, ...args]) => {
      gl[name](...args);
      return { call: `${name}(${args.join(', ')})`,
               page: names.map((n) => show(gl.getParameter(n))),
               webgl: names.map((n) => show(askWebGl.call(gl, n))) };
    });
  });
}

test('the page makes each level byte for byte as the desktop build generates it, and answers WebGL state questions as WebGL does', () => asNewPlayer(async (game) => {
    // Hand-drawn levels, the first composed ones and the last.
    for (const level of [1, 2, 13, 25, 26, 27, 137, 250, 499, 500]) {
      const made = await game.page.evaluate((n) => UTF8ToString(_velmoro_level_text(n)), level);
      const file = readFileSync(join(kLevelFiles, `level${level}.json`), 'utf8');
      assert.ok(made === file, `level ${level}: the page's ${made.length} characters are the file's ${file.length}`);
    }
    assert.equal(await game.page.evaluate(() => UTF8ToString(_velmoro_level_text(501))), '');

    for (const { call, page, webgl } of await drawingStateAnswers(game.page)) {
      assert.deepEqual(page, webgl, `after ${call}`);
    }
}));

test('a browser that cannot make a WebGL2 context shows a message instead of a black page', async () => {
  for (const flags of [['--disable-webgl2'], ['--disable-3d-apis']]) {
    const profile = newProfile();
    const browser = await launch(profile, { flags });
    try {
      await browser.page.goto(server.url);
      await browser.page.waitForFunction(() => !document.getElementById('problem').hidden, null,
                                         { timeout: 60000 });
      const shown = await browser.page.evaluate(() => ({
        text: document.getElementById('problem-text').textContent,
        isLoading: !document.getElementById('loading').hidden,
      }));
      assert.match(shown.text, /needs WebGL 2/, flags.join(' '));
      assert.equal(shown.isLoading, false, flags.join(' '));
    } finally {
      await browser.close();
      removeProfile(profile);
    }
  }
});
