// The browser edition's speed: preset 1 from START to its auto-pause
// (9,400,388 steps) at the fastest pace, in the page in Chromium (clicks,
// worker, views and all) and, for comparison, the same WebAssembly core
// under node, passes taken back to back, the runner for node and the native
// runner over the same steps (their start-up, a run of no steps, taken
// off). Also how soon "Pause" holds the run, and the processor time a
// paused run costs. A measurement, not a test.
//
//   node bench/browser_bench.js SITE_FOLDER [RUNS] [NATIVE_RUNNER] [NODE_RUNNER]
//
// NATIVE_RUNNER defaults to build/cli/raumsonde-sim, NODE_RUNNER to
// build-web/raumsonde-sim.mjs; the runners run on one processor
// (taskset -c 0) and as they like (the planets on a second thread or worker).
//
// Needs tests/browser's playwright-core (tools/setup.sh installs it) and
// Debian's chromium.
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const path = require('path');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'browser', 'node_modules', 'playwright-core'));

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = Number(process.argv[3] || 3);
const nativeRunner = path.resolve(process.argv[4] || 'build/cli/raumsonde-sim');
const nodeRunner = path.resolve(process.argv[5] || 'build-web/raumsonde-sim.mjs');
const AutoPauseStep = 9400388;
const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

function serve() {
  return new Promise((resolve) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1'],
      { cwd: site, stdio: ['ignore', 'pipe', 'ignore'] });
    // The line may come in pieces.
    let said = '';
    server.stdout.on('data', (d) => {
      said += String(d);
      const m = /port (\d+) /.exec(said);
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1]}/` });
    });
  });
}

async function inChromium(url) {
  const args = ['--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
  const seconds = [];
  const pauseMs = [];
  let pausedCpu = null;
  for (let i = 0; i < runs; ++i) {
    const page = await browser.newPage();
    await page.goto(`${url}?maxsteps=${AutoPauseStep + 1000000}`);
    await page.waitForFunction(() => document.body.dataset.run === 'idle');
    await page.keyboard.press('Enter');
    // From the press of START to the auto-pause as the page shows it.
    const ms = await page.evaluate(() => new Promise((resolve) => {
      const began = performance.now();
      const watch = new MutationObserver(() => {
        if (document.body.dataset.run === 'paused' && document.activeElement.id === 'Button5') {
          watch.disconnect();
          resolve(performance.now() - began);
        }
      });
      watch.observe(document.body, { attributes: true });
      document.getElementById('Button1').click();
    }));
    seconds.push(ms / 1000);
    if (i === runs - 1) {
      // "Weiter", then "Pause" ten times while the run steps: how long from
      // the click until the worker has stopped and said so.
      for (let k = 0; k < 10; ++k) {
        await page.click('#Button5');
        await page.waitForFunction(() => document.body.dataset.run === 'stepping');
        pauseMs.push(await page.evaluate(() => new Promise((resolve) => {
          const began = performance.now();
          const watch = new MutationObserver(() => {
            if (document.body.dataset.run === 'paused') {
              watch.disconnect();
              resolve(performance.now() - began);
            }
          });
          watch.observe(document.body, { attributes: true });
          document.getElementById('Button4').click();
        })));
      }
      // Processor time of the whole browser while the run stands paused.
      const cdp = await browser.newBrowserCDPSession();
      const cpu = async () => (await cdp.send('SystemInfo.getProcessInfo')).processInfo.reduce((s, p) => s + p.cpuTime, 0);
      const before = await cpu();
      await page.waitForTimeout(5000);
      pausedCpu = (await cpu()) - before;
    }
    await page.close();
  }
  await browser.close();
  return { seconds, pausedCpu, pauseMs };
}

async function inNode() {
  const corePath = path.join(site, 'raumsonde-core.js');
  const RaumsondeCore = require(corePath);
  const m = await RaumsondeCore({ wasmBinary: fs.readFileSync(path.join(site, 'raumsonde-core.wasm')) });
  const seconds = [];
  for (let i = 0; i < runs; ++i) {
    m.cwrap('page_create', null, ['number', 'number'])(46, -1);
    m.cwrap('page_post', null, ['number', 'string', 'number'])(0, '16260', 1);
    m.cwrap('page_set_quiet_passes', null, ['number'])(6000);
    const advance = m.cwrap('page_advance', 'number', []);
    const began = process.hrtime.bigint();
    while (advance() !== 3) { /* to the auto-pause */ }
    seconds.push(Number(process.hrtime.bigint() - began) / 1e9);
  }
  return seconds;
}

// Seconds of a runner's preset 1 over the steps, less those of no steps.
function runner(command, args) {
  const time = (steps) => {
    const began = process.hrtime.bigint();
    execFileSync(command, [...args, '--preset', '1', '--decimal-separator', '.', '--max-steps', String(steps)],
      { stdio: 'ignore' });
    return Number(process.hrtime.bigint() - began) / 1e9;
  };
  return time(AutoPauseStep) - time(0);
}
function runners() {
  const configurations = [
    ['native raumsonde-sim, 1 processor', 'taskset', ['-c', '0', nativeRunner]],
    ['native raumsonde-sim, 2 threads', nativeRunner, []],
    ['node raumsonde-sim.mjs, 1 processor', 'taskset', ['-c', '0', 'node', nodeRunner]],
    ['node raumsonde-sim.mjs, 2 workers', 'node', [nodeRunner]],
  ];
  const seconds = configurations.map(() => []);
  for (let i = 0; i < runs; ++i) {
    configurations.forEach(([, command, args], k) => seconds[k].push(runner(command, args)));
  }
  return configurations.map(([name], k) => [name, seconds[k]]);
}

(async () => {
  const { server, url } = await serve();
  try {
    const load = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ');
    console.log(`preset 1 to its auto-pause, ${AutoPauseStep.toLocaleString('en')} steps, median of ${runs}; load ${load()}`);
    const chromiumRuns = await inChromium(url);
    const nodeRuns = await inNode();
    const runnerRuns = runners();
    const show = (name, s) => console.log(`${name}: median ${median(s).toFixed(2)} s (${s.map((v) => v.toFixed(2)).join(', ')}), ` +
      `${Math.round(AutoPauseStep / median(s)).toLocaleString('en')} steps/s`);
    show('chromium page, START to auto-pause', chromiumRuns.seconds);
    show('node, the page\'s core, back to back', nodeRuns);
    for (const [name, s] of runnerRuns) show(name, s);
    console.log(`chromium, "Pause" clicked to the run standing: median ${median(chromiumRuns.pauseMs).toFixed(1)} ms, ` +
      `max ${Math.max(...chromiumRuns.pauseMs).toFixed(1)} ms (10 clicks)`);
    console.log(`chromium, paused for 5 s: ${chromiumRuns.pausedCpu.toFixed(3)} s of processor time (all processes)`);
    console.log(`load at the end ${load()}`);
  } finally {
    server.kill();
  }
})();
