// The run on a Web Worker: the core (WebAssembly) takes the page's commands
// between two of its passes. The worker returns to its own event loop after
// every few milliseconds of steps, so a command is handled within a frame;
// a paused or idle run waits for the next message and costs nothing.
'use strict';

importScripts('raumsonde-core.js');

const Activity = ['idle', 'stepping', 'sampleDue', 'paused'];
const PauseOrStop = new Set([1, 3, 4, 5]);  // Pause, Neu, Löschen, Ende
const SliceMs = 4;        // steps between two looks at the messages
// While it steps, the run shows itself some 30 times a second: every view
// costs the page's thread work (pictures, readouts, layout) that on a small
// machine takes the processor from the steps; at a view per slice a run
// took about half again as long. A pause, an end or a sample's wait shows
// at once.
const ViewMs = 33;
const ChartWidth = 1000;

let core = null;
let m = null;
const early = [];
let pace = 300;
let activity = 'idle';
let scheduled = false;
let wait = null;  // the delay before a sample: {timer, began}

const tick = new MessageChannel();
tick.port1.onmessage = () => { scheduled = false; pump(); };
function schedule() {
  if (!scheduled) { scheduled = true; tick.port2.postMessage(0); }
}

function endWait() {
  if (!wait) return;
  clearTimeout(wait.timer);
  wait = null;
  schedule();
}
// The wait follows the scroll bar as it moves, from when it began.
function startWait(began) {
  const left = 300 - pace - (performance.now() - began);
  if (left <= 0) { wait = null; schedule(); return; }
  wait = { began, timer: setTimeout(endWait, left) };
}

function handle(message) {
  if (message.type === 'command') {
    core.post(message.command, message.speedText, message.jupiterOn ? 1 : 0);
    // A pause or a stop ends a sample's wait at once; anything else waits on.
    if (wait) {
      if (PauseOrStop.has(message.command)) endWait();
    } else {
      schedule();
    }
  } else if (message.type === 'pace') {
    pace = message.pace;
    if (wait) { clearTimeout(wait.timer); startWait(wait.began); }
  }
}

// Messages that come before the core is ready wait for it, the page's
// settings first.
onmessage = (e) => {
  if (!core) {
    early.push(e.data);
    begin();
    return;
  }
  handle(e.data);
};

// A pass of 6000 steps must stay well inside a frame on a slow machine:
// the passes between two looks at the messages follow the time they take.
let quietPasses = 1000;
function adapt(steps, ms) {
  if (steps < quietPasses / 2) return;  // a short pass (sample, pause) says nothing
  if (ms > 2 && quietPasses > 100) quietPasses = Math.max(100, Math.floor(quietPasses / 2));
  else if (ms < 0.5 && quietPasses < 6000) quietPasses = Math.min(6000, quietPasses * 2);
  core.setQuietPasses(quietPasses);
}

function pump() {
  if (wait) return;
  const began = performance.now();
  for (;;) {
    const before = core.stepCount();
    const t0 = performance.now();
    activity = Activity[core.advance()];
    adapt(core.stepCount() - before, performance.now() - t0);
    if (activity === 'sampleDue') {
      if (300 - pace > 0) {
        send();
        startWait(performance.now());
        return;
      }
      continue;
    }
    if (activity === 'paused' || activity === 'idle') break;
    if (performance.now() - began > SliceMs) {
      if (performance.now() - lastView >= ViewMs) send();
      schedule();
      return;
    }
  }
  send();
}

// What changed since the last view: the charts' changed parts as RGBA, the
// markers, the readouts and the pause pair.
function patches(chart) {
  const out = [];
  const n = core.changeCount(chart);
  if (n === 0) return out;
  const base = core.chartPixels(chart);
  const heap = m.HEAPU8;
  for (let i = 0; i < n; ++i) {
    const x = core.change(chart, i, 0), y = core.change(chart, i, 1);
    const w = core.change(chart, i, 2), h = core.change(chart, i, 3);
    const rgba = new Uint8ClampedArray(w * h * 4);
    let o = 0;
    for (let row = 0; row < h; ++row) {
      let s = base + ((y + row) * ChartWidth + x) * 3;
      for (let col = 0; col < w; ++col, s += 3) {
        rgba[o++] = heap[s];
        rgba[o++] = heap[s + 1];
        rgba[o++] = heap[s + 2];
        rgba[o++] = 255;
      }
    }
    out.push({ x, y, w, h, data: rgba.buffer });
  }
  return out;
}

let lastView = 0;
function send() {
  lastView = performance.now();
  const orbit = patches(0), velocity = patches(1);
  let markers = null;
  if (core.markersChanged()) {
    const n = core.markerSpans();
    markers = Array.from(m.HEAP32.subarray(core.markerSpanData() >> 2, (core.markerSpanData() >> 2) + 6 * n));
  }
  core.forgetChanges();
  const view = {
    type: 'view',
    activity,
    handled: core.commandsHandled(),
    pauseShown: core.pauseShown() === 1,
    readouts: [0, 1, 2, 3, 4, 5].map((i) => core.readout(i)),
    sampleStep: core.sampleStep(),
    orbit,
    velocity,
    markers,
    focusContinue: core.takeFocusOnContinue() === 1,
    error: core.takeError(),
  };
  postMessage(view, [...orbit, ...velocity].map((p) => p.data));
}

let loaded = null;
RaumsondeCore().then((module) => {
  loaded = module;
  begin();
});

function begin() {
  const init = early.find((message) => message.type === 'init');
  if (core || !loaded || !init) return;
  early.splice(early.indexOf(init), 1);
  m = loaded;
  const w = (name, ret, args) => m.cwrap(name, ret, args);
  w('page_create', null, ['number', 'number'])(init.separator, init.stepLimit);
  pace = init.pace;
  core = {
    post: w('page_post', null, ['number', 'string', 'number']),
    advance: w('page_advance', 'number', []),
    setQuietPasses: w('page_set_quiet_passes', null, ['number']),
    stepCount: w('page_step_count', 'number', []),
    chartPixels: w('page_chart_pixels', 'number', ['number']),
    changeCount: w('page_change_count', 'number', ['number']),
    change: w('page_change', 'number', ['number', 'number', 'number']),
    markersChanged: w('page_markers_changed', 'number', []),
    markerSpans: w('page_marker_spans', 'number', []),
    markerSpanData: w('page_marker_span_data', 'number', []),
    forgetChanges: w('page_forget_changes', null, []),
    readout: w('page_readout', 'string', ['number']),
    pauseShown: w('page_pause_shown', 'number', []),
    sampleStep: w('page_sample_step', 'number', []),
    commandsHandled: w('page_commands_handled', 'number', []),
    takeError: w('page_take_error', 'string', []),
    takeFocusOnContinue: w('page_take_focus_on_continue', 'number', []),
  };
  core.setQuietPasses(quietPasses);
  send();  // the charts and readouts as the window shows itself
  for (const message of early.splice(0)) handle(message);
}
