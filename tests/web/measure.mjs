// node measure.mjs [BUILD]: the browser build's start and frame figures in headless chromium, to
// set beside the desktop build's (README, "Play in a browser"):
//   start: from navigation to the first main-menu frame (the intro skipped), on a new profile
//          each time, so nothing is cached;
//   frames: the game's own benchmark drive (--benchmark), as it prints it.
import { join } from 'node:path';
import { launch, newProfile, removeProfile, serve } from './harness.mjs';

const build = process.argv[2] || join(import.meta.dirname, '../../build-web/web');
const kStarts = 5;

async function withPage(options, play) {
  const profile = newProfile();
  const browser = await launch(profile);
  try {
    await browser.page.addInitScript((given) => { window.velmoroOptions = given; }, options);
    return await play(browser.page);
  } finally {
    await browser.close();
    removeProfile(profile);
  }
}

// Milliseconds from navigation to the first frame of the main menu.
function firstMenuFrame(url) {
  return withPage(['--skip-intro'], async (page) => {
    await page.goto(url);
    const menuSeen = await page.waitForFunction(() => {
      // The wasm's functions exist before it is running.
      if (typeof _velmoro_inspect !== 'function' || !Module.calledRun) return false;
      const question = _malloc(1);
      HEAPU8[question] = 0;
      try {
        const state = JSON.parse(UTF8ToString(_velmoro_inspect(question)));
        return state !== null && state.scene === 'MainMenu' && performance.now();
      } finally {
        _free(question);
      }
    }, null, { polling: 'raf', timeout: 120000 });
    // The scene is in place; its first frame is drawn by the next animation frame.
    return page.evaluate((seen) => new Promise((resolve) => {
      requestAnimationFrame(() => resolve(Math.max(seen, performance.now())));
    }), await menuSeen.jsonValue());
  });
}

function benchmark(url) {
  return withPage(['--benchmark'], async (page) => {
    const lines = [];
    const done = new Promise((resolve) => {
      page.on('console', (message) => {
        const text = message.text();
        if (/^(velmoro benchmark|frame time|CPU per frame|peak memory)/.test(text)) lines.push(text);
        if (text.startsWith('peak memory')) resolve();
      });
    });
    await page.goto(url);
    await done;
    return lines.join('\n');
  });
}

const server = await serve(build);
try {
  const starts = [];
  for (let i = 0; i < kStarts; ++i) starts.push(await firstMenuFrame(server.url));
  starts.sort((a, b) => a - b);
  console.log(`first menu frame (ms from navigation): ${starts.map((t) => t.toFixed(0)).join(' ')}` +
              `; median ${starts[Math.floor(kStarts / 2)].toFixed(0)}`);
  console.log(await benchmark(server.url));
} finally {
  server.close();
}
