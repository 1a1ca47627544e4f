// A player's view of the game's page: what it shows (asked of the game between two frames),
// touches on its widgets, and pictures of it.
import assert from 'node:assert/strict';

const kStep = 100;  // ms between looks

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export class GamePage {
  constructor(page) {
    this.page = page;
    this.touch = null;
  }

  async open(url) {
    await this.page.goto(url);
    await this.page.waitForFunction(() => document.getElementById('loading').hidden, null,
                                    { timeout: 120000 });
    this.touch = await this.page.context().newCDPSession(this.page);
    // The page is a phone's: touch events, not a mouse's.
    await this.touch.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  }

  // "" for {scene, prefs}; a path for {object, rect} or null. The game answers only from a state
  // that is saved (as the picture shows only such a state): while a save is on its way it says
  // so, and is asked again.
  async inspect(what = '') {
    for (;;) {
      const answer = await this.page.evaluate((question) => {
        const size = lengthBytesUTF8(question) + 1;
        const text = _malloc(size);
        stringToUTF8(question, text, size);
        try {
          return JSON.parse(UTF8ToString(_velmoro_inspect(text)));
        } finally {
          _free(text);
        }
      }, what);
      if (!answer?.saving) return answer;
      await sleep(10);
    }
  }

  async waitFor(what, test, timeoutMs = 60000) {
    const end = Date.now() + timeoutMs;
    let last;
    while (Date.now() < end) {
      last = await this.inspect(what);
      if (last && test(last)) return last;
      await sleep(kStep);
    }
    assert.fail(`waited ${timeoutMs} ms for ${what || 'the game'}; last seen: ${JSON.stringify(last)?.slice(0, 300)}`);
  }

  waitForScene(name, timeoutMs) {
    return this.waitFor('', (s) => s.scene === name, timeoutMs);
  }

  waitForActive(path, timeoutMs) {
    return this.waitFor(path, (o) => o.object.activeInTree, timeoutMs);
  }

  async isActive(path) {
    const o = await this.inspect(path);
    return o !== null && o.object.activeInTree;
  }

  // The centre of a widget in the page's CSS pixels.
  async centre(path) {
    const o = await this.waitForActive(path);
    assert.ok(o.rect, `${path} is not a widget`);
    const ratio = await this.page.evaluate(() => Module.canvas.width / Module.canvas.clientWidth);
    const [left, top, width, height] = o.rect;
    return { x: (left + width / 2) / ratio, y: (top + height / 2) / ratio };
  }

  // Fingers: a list of {id, x, y} held on the screen now (an empty list lifts them all).
  async fingers(points) {
    const type = points.length === 0 ? 'touchEnd' : (this.held ? 'touchMove' : 'touchStart');
    await this.touch.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: points.map((p) => ({ id: p.id, x: p.x, y: p.y, radiusX: 4, radiusY: 4, force: 1 })),
    });
    this.held = points.length > 0;
  }

  async tap(path) {
    const at = await this.centre(path);
    await this.fingers([{ id: 1, ...at }]);
    await sleep(120);
    await this.fingers([]);
    await sleep(120);
  }

  // Taps the widget until `done` holds: a tap the game missed (a busy frame, a panel still
  // fading in) is tapped again.
  async tapUntil(path, done, timeoutMs = 30000) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      await this.tap(path);
      const wait = Date.now() + 3000;
      while (Date.now() < wait) {
        if (await done()) return;
        await sleep(kStep);
      }
      assert.ok(Date.now() < end, `tapping ${path} did not take within ${timeoutMs} ms`);
    }
  }

  // Closes the full-screen test ad (its close button is top right), once it shows: waits up to
  // `showsWithinMs` for it.
  async closeAd(showsWithinMs = 5000) {
    const shows = Date.now() + showsWithinMs;
    while ((await this.inspect()).focus) {
      if (Date.now() > shows) return false;
      await sleep(kStep);
    }
    const width = await this.page.evaluate(() => Module.canvas.clientWidth);
    const end = Date.now() + 30000;
    while (!(await this.inspect()).focus) {
      assert.ok(Date.now() < end, 'the test ad closes when its close button is tapped');
      await this.tapAt(width - 44, 44);
      await sleep(300);
    }
    return true;
  }

  async tapAt(x, y) {
    await this.fingers([{ id: 1, x, y }]);
    await sleep(120);
    await this.fingers([]);
    await sleep(120);
  }

  async pref(key) {
    const state = await this.inspect();
    return state.prefs[key]?.value;
  }

  // A picture of the page, and how many distinct colours a sample of its pixels has.
  async picture(file) {
    const png = await this.page.screenshot({ path: file });
    return this.page.evaluate(async (base64) => {
      const image = new Image();
      image.src = `data:image/png;base64,${base64}`;
      await image.decode();
      const canvas = new OffscreenCanvas(image.width, image.height);
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      const pixels = context.getImageData(0, 0, image.width, image.height).data;
      const colours = new Set();
      for (let i = 0; i < pixels.length; i += 4 * 97) {
        colours.add((pixels[i] >> 3) << 10 | (pixels[i + 1] >> 3) << 5 | (pixels[i + 2] >> 3));
      }
      return colours.size;
    }, png.toString('base64'));
  }
}
