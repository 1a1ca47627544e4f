// The page around the game: the loading bar, the WebGL2 check, the progress store's file
// system, and what a browser allows only after a tap (fullscreen, landscape, motion sensors).
'use strict';

const loading = document.getElementById('loading');
const bar = document.querySelector('#bar > div');
const statusText = document.getElementById('status');

// The first problem is the one the player needs to read: what follows from it is not shown.
function showProblem(text) {
  if (!document.getElementById('problem').hidden) return;
  loading.hidden = true;
  document.getElementById('problem-text').textContent = text;
  document.getElementById('problem').hidden = false;
}

// A browser without WebGL2 is told at once. One that has it but cannot make a context here (a
// GPU it refuses, acceleration turned off) is told when the game asks for its context: a trial
// context made up front would hold the page up while the browser starts its GPU side, and the
// page could do nothing else meanwhile.
const kNoWebGl2 = 'Velmoro needs WebGL 2, which this browser does not offer or has turned off. ' +
                  'Try a current Chrome, Firefox or Safari, with hardware acceleration on.';
function hasWebGl2() {
  return typeof WebGL2RenderingContext !== 'undefined';
}
document.getElementById('canvas').addEventListener('webglcontextcreationerror',
                                                   () => showProblem(kNoWebGl2));

// WebGL answers a question about the viewport, the scissor box or the blending only after a
// round trip to the browser's GPU side, which answers once everything drawn so far has been
// drawn. The widgets' renderer asks for those every frame, to put them back as it found them
// after drawing: a frame then waits for its own 3D drawing several times over instead of going
// on while the GPU draws. They are answered here from the values last set on the context (a
// value the context would refuse, or a lost context, leaves the question to WebGL).
function answerDrawingStateFromWhatWasSet() {
  const GL = WebGL2RenderingContext;
  const methods = GL.prototype;
  const setValues = new WeakMap();  // context → {pname: the value it was last set to}
  const valuesOf = (context) => {
    let values = setValues.get(context);
    if (!values) {
      values = {};
      setValues.set(context, values);
      context.canvas.addEventListener('webglcontextlost', () => setValues.delete(context));
    }
    return values;
  };
  const factors = new Set([GL.ZERO, GL.ONE, GL.SRC_COLOR, GL.ONE_MINUS_SRC_COLOR, GL.SRC_ALPHA,
                           GL.ONE_MINUS_SRC_ALPHA, GL.DST_ALPHA, GL.ONE_MINUS_DST_ALPHA,
                           GL.DST_COLOR, GL.ONE_MINUS_DST_COLOR, GL.SRC_ALPHA_SATURATE]);
  const equations = new Set([GL.FUNC_ADD, GL.FUNC_SUBTRACT, GL.FUNC_REVERSE_SUBTRACT, GL.MIN,
                             GL.MAX]);
  // Each setter: the names it sets, and their values from its arguments (null: not known).
  const setters = {
    viewport: [[GL.VIEWPORT], (x, y, w, h) => {
      const box = Int32Array.of(x, y, w, h);
      // Larger than this the context clamps it; a test for that would be a round trip itself.
      return box[2] >= 0 && box[3] >= 0 && box[2] <= 4096 && box[3] <= 4096 ? [box] : null;
    }],
    scissor: [[GL.SCISSOR_BOX], (x, y, w, h) => {
      const box = Int32Array.of(x, y, w, h);
      return box[2] >= 0 && box[3] >= 0 ? [box] : null;
    }],
    blendFunc: [[GL.BLEND_SRC_RGB, GL.BLEND_DST_RGB, GL.BLEND_SRC_ALPHA, GL.BLEND_DST_ALPHA],
                (s, d) => (factors.has(s) && factors.has(d) ? [s, d, s, d] : null)],
    blendFuncSeparate: [[GL.BLEND_SRC_RGB, GL.BLEND_DST_RGB, GL.BLEND_SRC_ALPHA, GL.BLEND_DST_ALPHA],
                        (...f) => (f.length === 4 && f.every((v) => factors.has(v)) ? f : null)],
    blendEquation: [[GL.BLEND_EQUATION_RGB, GL.BLEND_EQUATION_ALPHA],
                    (e) => (equations.has(e) ? [e, e] : null)],
    blendEquationSeparate: [[GL.BLEND_EQUATION_RGB, GL.BLEND_EQUATION_ALPHA],
                            (...e) => (e.length === 2 && e.every((v) => equations.has(v)) ? e : null)],
  };
  for (const [name, [names, valuesFrom]] of Object.entries(setters)) {
    const set = methods[name];
    methods[name] = function (...args) {
      set.apply(this, args);
      const values = valuesOf(this);
      const given = valuesFrom(...args);
      names.forEach((pname, i) => {
        if (given) values[pname] = given[i];
        else delete values[pname];
      });
    };
  }
  const ask = methods.getParameter;
  methods.getParameter = function (pname) {
    const value = setValues.get(this)?.[pname];
    if (value === undefined) return ask.call(this, pname);
    return value instanceof Int32Array ? Int32Array.from(value) : value;
  };
}

// Fullscreen and landscape on the first tap, and the motion sensor where the browser asks the
// player first (iOS). Audio starts on its own at the first touch.
function onFirstTap() {
  const page = document.documentElement;
  if (page.requestFullscreen && !document.fullscreenElement) {
    page.requestFullscreen({ navigationUI: 'hide' })
      .then(() => screen.orientation && screen.orientation.lock && screen.orientation.lock('landscape'))
      .catch(() => {});
  }
  if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
    DeviceMotionEvent.requestPermission().catch(() => {});
  }
}

// The game's code, compiling as it downloads, from the page's first moment (a server that does
// not call the file application/wasm gets it compiled once it is all here). `meanwhile` runs once
// the compile has begun, away from the page's thread, which is then free for the page's own work.
function compileGame(meanwhile) {
  return fetch('velmoro.wasm', { credentials: 'same-origin' }).then((response) => {
    if (!response.ok) throw new Error(`velmoro.wasm: ${response.status}`);
    const compiled = WebAssembly.compileStreaming(response.clone())
      .catch(() => response.arrayBuffer().then((bytes) => WebAssembly.compile(bytes)));
    setTimeout(meanwhile, 0);
    return compiled;
  });
}
const compiledGame = typeof WebAssembly === 'object' && hasWebGl2()
  ? compileGame(startAudioSide)
  : null;
function instantiateGame(imports, receive) {
  compiledGame
    .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module)))
    .catch(() => showProblem('The game could not be downloaded. Check the connection and reload.'));
  return {};
}

// The browser starts its audio side for a page's first audio context, which holds the page up
// for a tenth of a second on a desktop and longer on a phone, and the game asks for its own only
// once its code runs. One asked for and let go here, while that code is still compiling, lets the
// game's come at once.
function startAudioSide() {
  const Audio = window.AudioContext || window.webkitAudioContext;
  try {
    if (Audio) new Audio().close().catch(() => {});
  } catch { /* no sound here: the game plays silent */ }
}

// The data folder is kept in IndexedDB: read back before the game starts; the store's every
// commit writes it there again before the game goes on (fsync).
const kDataDir = '/data';
function mountProgress() {
  FS.mkdir(kDataDir);
  FS.mount(IDBFS, {}, kDataDir);
  Module.addRunDependency('progress');
  FS.syncfs(true, (error) => {
    if (error) console.warn('velmoro: the saved progress could not be read back:', error);
    Module.removeRunDependency('progress');
  });
}

window.Module = {
  canvas: document.getElementById('canvas'),
  // A script of the page's own (a test's, say) may add options before this one runs.
  arguments: ['--data-dir', kDataDir, '--controls', 'device', ...(window.velmoroOptions || [])],
  preRun: [mountProgress],
  instantiateWasm: instantiateGame,
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
  setStatus: (text) => {
    const parts = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text);
    if (parts) bar.style.width = `${Math.round((100 * Number(parts[1])) / Number(parts[2]))}%`;
    if (text) statusText.textContent = text.replace(/\s*\(.*\)$/, '…');
  },
  onRuntimeInitialized: () => {
    loading.hidden = true;
    document.getElementById('canvas').focus();
  },
  onAbort: (what) => showProblem(`The game stopped: ${what}. Reload the page to play again.`),
};

if (compiledGame === null || !hasWebGl2()) {
  showProblem(kNoWebGl2);
} else {
  answerDrawingStateFromWhatWasSet();
  window.addEventListener('touchend', onFirstTap, { once: true });
  window.addEventListener('click', onFirstTap, { once: true });
  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('service-worker.js').catch(() => {});
  }
  const script = document.createElement('script');
  script.src = 'velmoro.js';
  script.onerror = () => showProblem('The game could not be downloaded. Check the connection and reload.');
  document.body.appendChild(script);
}
