// Serving the browser build on 127.0.0.1 and driving Debian's chromium (headless, WebGL2 in
// software) against it, in a process of our own that a test can kill outright.
import { spawn } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { constants, tmpdir } from 'node:os';
import { extname, join, normalize } from 'node:path';
import { chromium } from 'playwright-core';

const kTypes = {
  '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json',
};

// A static server for `dir` on 127.0.0.1 (at a free port by default); resolves to
// { url, close }.
export function serve(dir, port = 0) {
  const server = createServer((request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, 'http://x').pathname));
    const file = join(dir, path.endsWith('/') ? `${path}index.html` : path);
    if (!file.startsWith(dir)) {
      response.writeHead(403).end();
      return;
    }
    try {
      statSync(file);
      response.writeHead(200, { 'Content-Type': kTypes[extname(file)] || 'application/octet-stream' });
      response.end(readFileSync(file));
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

export function chromiumPath() {
  if (process.env.VELMORO_CHROMIUM) return process.env.VELMORO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(':')) {
    for (const name of ['chromium', 'chromium-browser']) {
      try {
        statSync(join(dir, name));
        return join(dir, name);
      } catch { /* not here */ }
    }
  }
  throw new Error('chromium is not on the PATH (scripts/web installs Debian\'s)');
}

export function newProfile() {
  return mkdtempSync(join(tmpdir(), 'velmoro-chromium-'));
}

export function removeProfile(dir) {
  // A browser just ended may still be writing its last files: a few tries.
  rmSync(dir, { recursive: true, force: true, maxRetries: 25, retryDelay: 200 });
}

// Every chromium started here and not yet ended: a test that fails, or a run that is stopped,
// leaves none behind.
const running = new Set();
// Each chromium runs in a process group of its own, its helper processes with it.
function signalBrowser(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch { /* already gone */ }
}
export function killBrowsers() {
  for (const child of running) signalBrowser(child, 'SIGKILL');
}
process.on('exit', killBrowsers);
for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => {
    killBrowsers();
    process.exit(128 + constants.signals[signal]);
  });
}

// Starts chromium on `profile` and connects to it; { browser, page, kill, close }.
// `flags`: more of chromium's command-line switches.
export async function launch(profile, { width = 1280, height = 720, flags = [] } = {}) {
  const args = [
    '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    '--no-first-run', '--no-default-browser-check', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', '--disable-quic', '--mute-audio',
    '--autoplay-policy=no-user-gesture-required', `--window-size=${width},${height}`,
    `--user-data-dir=${profile}`, '--remote-debugging-port=0', ...flags, 'about:blank',
  ];
  // Chromium will not start as root without this; the players' browsers keep their sandbox.
  if (process.getuid?.() === 0) args.unshift('--no-sandbox');
  const child = spawn(chromiumPath(), args, { stdio: ['ignore', 'ignore', 'pipe'], detached: true });
  running.add(child);
  const exited = new Promise((resolve) => child.on('exit', () => {
    running.delete(child);
    resolve();
  }));
  const endpoint = await new Promise((resolve, reject) => {
    let seen = '';
    const timer = setTimeout(() => reject(new Error(`chromium did not start:\n${seen}`)), 120000);
    child.stderr.on('data', (chunk) => {
      seen += chunk;
      const found = /DevTools listening on (ws:\/\/\S+)/.exec(seen);
      if (found) {
        clearTimeout(timer);
        resolve(found[1]);
      }
    });
    child.on('exit', (code) => reject(new Error(`chromium ended (${code}):\n${seen}`)));
  }).catch((error) => {
    signalBrowser(child, 'SIGKILL');
    throw error;
  });
  let browser;
  let page;
  try {
    browser = await chromium.connectOverCDP(endpoint);
    const context = browser.contexts()[0];
    page = context.pages()[0] || (await context.newPage());
  } catch (error) {
    signalBrowser(child, 'SIGKILL');
    throw error;
  }
  const context = browser.contexts()[0];
  return {
    browser, context, page,
    // Ends the browser at once, as a phone ends a tab it needs the memory of.
    kill: async () => {
      signalBrowser(child, 'SIGKILL');
      await exited;
    },
    close: async () => {
      await browser.close().catch(() => {});
      signalBrowser(child, 'SIGTERM');
      const late = setTimeout(() => signalBrowser(child, 'SIGKILL'), 10000);
      await exited;
      clearTimeout(late);
      // Helpers that outlived the browser, if any.
      signalBrowser(child, 'SIGKILL');
    },
  };
}
