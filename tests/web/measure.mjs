// node measure.mjs [BUILD [DESKTOP_VELMORO]]: the browser build's start and frame figures in
// headless chromium, each beside the desktop build's on the same machine (README, "Play in a
// browser"). The two take turns, so that a busy machine slows both alike; both draw 1280x720.
//   start: the page from navigation to the first main-menu frame (the intro skipped, a new
//          profile each time, so nothing is cached, in a browser that is up), beside the desktop program's whole run to
//          its first menu frame in a window (--skip-intro --frames 1) on one Xvfb display;
//   frames: the game's own benchmark drive (--benchmark), as each prints it, and the median
//          frame time of each run.
// Both draw with the same software renderer: chromium's WebGL goes to Mesa's llvmpipe, as the
// desktop's OpenGL does on Xvfb (VELMORO_MEASURE_RENDERER=swiftshader for chromium's own, the
// one the browser tests use, held to a 60 Hz refresh). Neither waits for a display's refresh:
// Xvfb has none, and chromium is told to draw as fast as it can.
// DESKTOP_VELMORO defaults to build/app/velmoro; without it (or Xvfb) only the page is timed.
// VELMORO_MEASURE_RUNS sets the number of starts of each (default 5), VELMORO_MEASURE_DRIVES
// the number of benchmark drives of each (default 3); either may be 0.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, newProfile, removeProfile, serve } from './harness.mjs';

const root = join(import.meta.dirname, '../..');
const build = process.argv[2] || join(root, 'build-web/web');
const desktop = process.argv[3] || join(root, 'build/app/velmoro');
const kStarts = Number(process.env.VELMORO_MEASURE_RUNS || 5);
const kDrives = Number(process.env.VELMORO_MEASURE_DRIVES || 3);
const kSize = { width: 1280, height: 720 };
// Unthrottled, chromium's SwiftShader takes the frames' drawing faster than it draws them, and
// the backlog comes due in one frame of many seconds: it is left at the display's refresh.
const kRenderers = {
  llvmpipe: ['--use-angle=gl-egl', '--ignore-gpu-blocklist', '--disable-gpu-vsync',
             '--disable-frame-rate-limit'],
  swiftshader: [],
};
const kRenderer = process.env.VELMORO_MEASURE_RENDERER || 'llvmpipe';
if (!kRenderers[kRenderer]) throw new Error(`VELMORO_MEASURE_RENDERER: ${kRenderer} is not one of ${Object.keys(kRenderers)}`);

async function withPage(options, play) {
  const profile = newProfile();
  const browser = await launch(profile, { flags: kRenderers[kRenderer] });
  try {
    await browser.page.setViewportSize(kSize);
    // A browser just started is still starting its GPU side, which the page's first WebGL
    // context would wait for: the page is opened in a browser that has drawn its first frames,
    // as a player's has (and as the desktop program finds its X server and driver running).
    await browser.page.evaluate(() => new Promise((resolve) => {
      requestAnimationFrame(() => requestAnimationFrame(resolve));
    }));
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

const kBenchmarkLines = /^(velmoro benchmark|frame time|CPU per frame|peak memory)/;

function pageBenchmark(url) {
  return withPage(['--benchmark'], async (page) => {
    const lines = [];
    const done = new Promise((resolve) => {
      page.on('console', (message) => {
        const text = message.text();
        if (kBenchmarkLines.test(text)) lines.push(text);
        if (text.startsWith('peak memory')) resolve();
      });
    });
    await page.goto(url);
    await done;
    const renderer = await page.evaluate(() => {
      const gl = Module.canvas.getContext('webgl2');
      return gl.getParameter(gl.getExtension('WEBGL_debug_renderer_info').UNMASKED_RENDERER_WEBGL);
    });
    return { output: lines.join('\n'), renderer };
  });
}

const medianFrame = (output) => Number(/frame time \(ms\): p50 ([\d.]+)/.exec(output)[1]);

// The desktop program run to its end on the display; { ms, output }.
function runDesktop(display, args) {
  const data = mkdtempSync(join(tmpdir(), 'velmoro-measure-'));
  const started = performance.now();
  const child = spawn(desktop, [...args, '--data-dir', data, '--size', `${kSize.width}x${kSize.height}`],
                      { env: { ...process.env, DISPLAY: display }, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => { output += chunk; });
  return new Promise((resolve, reject) => {
    child.on('exit', (code) => {
      const ms = performance.now() - started;
      rmSync(data, { recursive: true, force: true });
      if (code === 0) resolve({ ms, output });
      else reject(new Error(`${desktop} ${args.join(' ')} ended with ${code}`));
    });
  });
}

// An Xvfb display of its own for the desktop runs, or null when there is no desktop build.
async function startDisplay() {
  if (!existsSync(desktop)) return null;
  const number = 90 + (process.pid % 100);
  const server = spawn('Xvfb', [`:${number}`, '-screen', '0', '1280x720x24', '-nolisten', 'tcp'],
                       { stdio: 'ignore' });
  const failed = new Promise((resolve) => { server.on('error', () => resolve(true)); });
  const ready = new Promise((resolve) => setTimeout(() => resolve(false), 1000));
  if (await Promise.race([failed, ready])) return null;
  return { display: `:${number}`, stop: () => server.kill() };
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];
const describe = (list, digits = 0) =>
  `${[...list].sort((a, b) => a - b).map((t) => t.toFixed(digits)).join(' ')}` +
  `; min ${Math.min(...list).toFixed(digits)}, median ${median(list).toFixed(digits)}`;

const server = await serve(build);
const display = await startDisplay();
try {
  const page = [];
  const native = [];
  for (let i = 0; i < kStarts; ++i) {
    page.push(await firstMenuFrame(server.url));
    if (display) native.push((await runDesktop(display.display, ['--skip-intro', '--frames', '1'])).ms);
  }
  if (kStarts > 0) console.log(`first menu frame, page (ms from navigation): ${describe(page)}`);
  if (display && kStarts > 0) {
    console.log(`first menu frame, desktop in a window (ms of the run): ${describe(native)}`);
    console.log(`  page / desktop: min ${(Math.min(...page) / Math.min(...native)).toFixed(2)}x, ` +
                `median ${(median(page) / median(native)).toFixed(2)}x`);
  }
  const pageFrames = [];
  const nativeFrames = [];
  let last;
  for (let i = 0; i < kDrives; ++i) {
    last = await pageBenchmark(server.url);
    pageFrames.push(medianFrame(last.output));
    if (display) {
      const { output } = await runDesktop(display.display, ['--benchmark']);
      last.desktop = output.split('\n').filter((line) => kBenchmarkLines.test(line)).join('\n');
      nativeFrames.push(medianFrame(last.desktop));
    }
  }
  if (kDrives > 0) {
    console.log(`page, ${kSize.width}x${kSize.height}, on ${last.renderer} (the last drive):\n${last.output}`);
    console.log(`median frame of each drive, page (ms): ${describe(pageFrames, 1)}`);
  }
  if (display && kDrives > 0) {
    console.log(`desktop in a window, ${kSize.width}x${kSize.height} (the last drive):\n${last.desktop}`);
    console.log(`median frame of each drive, desktop (ms): ${describe(nativeFrames, 1)}`);
    console.log(`  page / desktop: min ${(Math.min(...pageFrames) / Math.min(...nativeFrames)).toFixed(2)}x, ` +
                `median ${(median(pageFrames) / median(nativeFrames)).toFixed(2)}x`);
  }
} finally {
  display?.stop();
  server.close();
}
