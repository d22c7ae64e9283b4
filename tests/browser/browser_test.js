// The browser edition in Debian's Chromium, driven as a user drives it: by
// clicks and keys. One browser for every case; each case reports "ok" or
// "FAIL" with what differed, and the last line counts them.
//
//   node browser_test.js SITE_FOLDER NATIVE_RUNNER [NAME_PART]
//
// SITE_FOLDER is what tools/web.sh built (build-web/site), NATIVE_RUNNER the
// desktop build's raumsonde-sim, whose CSV lines and pictures the page must
// show; NAME_PART runs only the cases whose name holds it. The site is served by python3's http.server on 127.0.0.1, with every
// answer marked not to be kept: offline, only the service worker has it.
'use strict';

const { spawn, execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { chromium } = require('playwright-core');

const [siteArg, runnerArg, only] = process.argv.slice(2);
if (!siteArg || !runnerArg) {
  console.error('usage: node browser_test.js SITE_FOLDER NATIVE_RUNNER');
  process.exit(2);
}
const site = path.resolve(siteArg);
const runner = path.resolve(runnerArg);
const browserPath = process.env.RAUMSONDE_CHROMIUM || '/usr/bin/chromium';

// The flight: preset 1 to its auto-pause (step 9,400,388), "Weiter", and on
// to this limit, the next sample.
const FlightLimit = 9402000;
// The offline flight: two samples.
const OfflineLimit = 12000;

// ------------------------------------------------------------ helpers

let passed = 0, failed = 0;
async function check(name, body) {
  if (only && !name.includes(only)) return;
  const began = Date.now();
  try {
    await body();
    ++passed;
    console.log(`ok   ${name} (${((Date.now() - began) / 1000).toFixed(1)} s)`);
  } catch (e) {
    ++failed;
    console.log(`FAIL ${name}: ${e && e.message ? e.message : e}`);
  }
}
function expectEqual(actual, expected, what) {
  const a = JSON.stringify(actual), b = JSON.stringify(expected);
  if (a !== b) throw new Error(`${what}: ${a}, expected ${b}`);
}
function expect(condition, what) {
  if (!condition) throw new Error(what);
}

// The native runner's CSV lines by step, and its pictures, for a preset run.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'raumsonde-browser-'));
function native(steps, separator) {
  const csv = path.join(work, `flight-${steps}.csv`);
  const orbit = path.join(work, `orbit-${steps}.png`);
  const velocity = path.join(work, `velocity-${steps}.png`);
  execFileSync(runner, ['--preset', '1', '--max-steps', String(steps), '--decimal-separator', separator,
    '--output', csv, '--orbit-png', orbit, '--velocity-png', velocity], { stdio: ['ignore', 'ignore', 'pipe'] });
  const lines = new Map();
  for (const line of fs.readFileSync(csv, 'utf8').trim().split('\n').slice(1)) {
    // step, ..., speed, day, month, year, years, distance_au: what the
    // window shows; the decimal fields are quoted when "," separates.
    const fields = line.match(/("[^"]*"|[^,]+)/g).map((f) => f.replace(/^"|"$/g, ''));
    const n = fields.length;
    lines.set(Number(fields[0]), {
      speed: fields[n - 6], day: fields[n - 5], month: fields[n - 4], year: fields[n - 3],
      years: fields[n - 2], distance: fields[n - 1],
    });
  }
  return { lines, orbit: fs.readFileSync(orbit).toString('base64'), velocity: fs.readFileSync(velocity).toString('base64') };
}

// The six readouts as the page shows them, and the sample they belong to.
async function shown(page) {
  return page.evaluate(() => {
    const v = (id) => document.getElementById(id).value;
    return {
      step: Number(document.body.dataset.sampleStep),
      texts: { speed: v('Edit2'), day: v('Edit4'), month: v('Edit7'), year: v('Edit8'), years: v('Edit5'), distance: v('Edit3') },
    };
  });
}
async function expectReadoutsOfTheirSample(page, lines) {
  const now = await shown(page);
  expect(lines.has(now.step), `no CSV line for step ${now.step}`);
  expectEqual(now.texts, lines.get(now.step), `readouts at step ${now.step}`);
  return now.step;
}

// Every context's pages get a PNG decoder before their own scripts: the
// pictures and screenshots are compared with the canvases in the page, whose
// browser has the decoder. window.pngPixels(base64) gives width, height and
// the RGBA bytes, colours as stored.
async function newContext(browser, options) {
  const context = await browser.newContext(options);
  await context.addInitScript(() => {
    window.pngPixels = async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
        { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
      const off = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = off.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      return { width: bitmap.width, height: bitmap.height, data: g.getImageData(0, 0, bitmap.width, bitmap.height).data };
    };
  });
  return context;
}

// Pixels of a canvas against a PNG, compared in the page: the count of
// differing pixels and the first of them.
async function compareCanvas(page, canvasId, pngBase64) {
  return page.evaluate(async ({ canvasId, pngBase64 }) => {
    const bitmap = await window.pngPixels(pngBase64);
    const want = bitmap.data;
    const canvas = document.getElementById(canvasId);
    const have = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let differing = 0, first = null;
    if (have.length !== want.length) return { size: [canvas.width, canvas.height, bitmap.width, bitmap.height] };
    for (let i = 0; i < have.length; i += 4) {
      if (have[i] !== want[i] || have[i + 1] !== want[i + 1] || have[i + 2] !== want[i + 2]) {
        if (differing++ === 0) first = [(i / 4) % canvas.width, Math.floor(i / 4 / canvas.width)];
      }
    }
    return { pixels: have.length / 4, differing, first };
  }, { canvasId, pngBase64 });
}

const activeId = (page) => page.evaluate(() => {
  const a = document.activeElement;
  if (!a || a === document.body) return 'body';
  return a.id || (a.closest('label') ? a.closest('label').id : a.tagName);
});

// ------------------------------------------------------------ server

function serve() {
  return new Promise((resolve, reject) => {
    const script = [
      'import http.server, sys',
      'class Handler(http.server.SimpleHTTPRequestHandler):',
      '    def end_headers(self):',
      '        self.send_header("Cache-Control", "no-store")',
      '        super().end_headers()',
      'server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)',
      'print("port", server.server_address[1], flush=True)',
      'server.serve_forever()',
    ].join('\n');
    const server = spawn('python3', ['-u', '-c', script], { cwd: site, stdio: ['ignore', 'pipe', 'pipe'] });
    // The line may come in pieces.
    let said = '';
    server.stdout.on('data', (data) => {
      said += String(data);
      const m = /port (\d+)\n/.exec(said);
      if (m) resolve({ server, url: `http://127.0.0.1:${m[1]}/` });
    });
    server.stderr.on('data', () => {});  // the request log
    server.on('exit', (code) => reject(new Error(`http.server ended (${code})`)));
  });
}

// ------------------------------------------------------------ cases

async function main() {
  const { server, url } = await serve();
  // Whatever hangs, the test ends, and takes its server with it.
  setTimeout(() => {
    console.log('FAIL the browser test did not end within 10 minutes');
    server.kill();
    process.exit(1);
  }, 600000).unref();
  let serverRunning = true;
  const stopServer = () => { if (serverRunning) { serverRunning = false; server.kill(); } };
  const args = ['--disable-dev-shm-usage'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: browserPath, args });
  const errors = [];
  const context = await newContext(browser, { viewport: { width: 1366, height: 768 }, locale: 'de-DE' });
  context.on('weberror', (e) => errors.push(String(e.error())));
  try {
    const flight = native(FlightLimit, ',');

    await check('a flight by clicks and keys: readouts and pictures of the runner', async () => {
      const page = await context.newPage();
      await page.goto(`${url}?maxsteps=${FlightLimit}`);
      await page.waitForFunction(() => document.body.dataset.run === 'idle');
      expectEqual(await activeId(page), 'Button7', 'the focus at start');
      await page.keyboard.press('Enter');  // "Simulation"
      expectEqual(await activeId(page), 'Button1', 'the focus after "Simulation"');
      // Another preset and back to the first, by mouse: each puts its speed
      // and switch in place and the focus on START.
      await page.click('#RadioButton4');
      expectEqual([await page.inputValue('#Edit1'), await page.isChecked('#CheckBox1 input')], ['16260', false], 'preset 2');
      await page.click('#RadioButton3');
      expectEqual([await page.inputValue('#Edit1'), await page.isChecked('#CheckBox1 input')], ['16260', true], 'preset 1');
      expectEqual(await activeId(page), 'Button1', 'the focus after a preset');
      await page.keyboard.press('Enter');  // START
      // Two looks on the way, each at a pause of the user's: the readouts
      // are the runner's for the sample they show.
      const looked = [];
      for (const atLeast of [6000, 3000000]) {
        await page.waitForFunction((n) => Number(document.body.dataset.sampleStep) >= n, atLeast, { timeout: 120000 });
        await page.click('#Button4');
        await page.waitForFunction(() => document.body.dataset.run === 'paused');
        looked.push(await expectReadoutsOfTheirSample(page, flight.lines));
        await page.click('#Button5');
      }
      // The auto-pause: "Weiter" shown and focused.
      await page.waitForFunction(() => document.body.dataset.run === 'paused' &&
        document.activeElement === document.getElementById('Button5'), null, { timeout: 180000 });
      expect(await page.isHidden('#Button4'), '"Pause" hidden at the auto-pause');
      looked.push(await expectReadoutsOfTheirSample(page, flight.lines));
      expectEqual(looked[2], 9396000, 'the last sample before the auto-pause');
      await page.keyboard.press('Enter');  // "Weiter", which hands the focus to "Pause"
      expectEqual(await activeId(page), 'Button4', 'the focus after "Weiter"');
      await page.waitForFunction(() => document.body.dataset.run === 'idle', null, { timeout: 60000 });
      looked.push(await expectReadoutsOfTheirSample(page, flight.lines));
      expectEqual(looked[3], FlightLimit, 'the last sample at the step limit');
      for (const [canvas, png] of [['Image1', flight.orbit], ['Image2', flight.velocity]]) {
        const result = await compareCanvas(page, canvas, png);
        expectEqual(result, { pixels: 500000, differing: 0, first: null }, `${canvas} against the runner's PNG`);
      }
      console.log(`     samples compared: ${looked.join(', ')}; 2 × 500,000 pixels compared, 0 differing`);
      await page.close();
    });

    await check('keyboard: Tab order, arrows in both groups, Enter, covered controls, Ende', async () => {
      const page = await context.newPage();
      await page.goto(`${url}?maxsteps=0`);
      await page.waitForFunction(() => document.body.dataset.run === 'idle');
      // The info page: "Simulation" is all Tab reaches; what lies under the
      // page takes no click.
      for (const key of ['Tab', 'Shift+Tab']) {
        await page.keyboard.press(key);
        expectEqual(await activeId(page), 'Button7', `${key} on the info page`);
      }
      const under = await page.evaluate(() => {
        const r = document.getElementById('Button1').getBoundingClientRect();
        return document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2).closest('#Panel5') !== null;
      });
      expect(under, 'START lies under the info page');
      await page.keyboard.press('Enter');
      const order = [];
      for (let i = 0; i < 16; ++i) {
        order.push(await activeId(page));
        await page.keyboard.press('Tab');
      }
      expectEqual(order, ['Button1', 'Button4', 'Button3', 'Button2', 'Button6', 'CheckBox1', 'RadioButton3',
        'Edit2', 'Edit3', 'Edit5', 'Edit4', 'Edit7', 'Edit8', 'RadioButton1', 'ScrollBar1', 'Edit1'], 'Tab order');
      expectEqual(await activeId(page), 'Button1', 'Tab from the start-speed field');
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Shift+Tab');
      expectEqual(await activeId(page), 'ScrollBar1', 'Shift+Tab from the start-speed field goes round');
      // Arrows in the presets: the next one, its values, the focus on START;
      // past the first the last.
      await page.focus('#RadioButton3 input');
      await page.keyboard.press('ArrowDown');
      expectEqual([await page.inputValue('#Edit1'), await page.isChecked('#CheckBox1 input'), await activeId(page)],
        ['16260', false, 'Button1'], 'ArrowDown from preset 1');
      await page.focus('#RadioButton4 input');
      await page.keyboard.press('ArrowUp');
      await page.focus('#RadioButton3 input');
      await page.keyboard.press('ArrowUp');
      expectEqual([await page.inputValue('#Edit1'), await page.isChecked('#RadioButton7 input'), await activeId(page)],
        ['13670', true, 'Button1'], 'ArrowUp from preset 1 to preset 5');
      // Arrows in the chart choice: the velocity page with "Löschen" focused
      // and reached by Tab after the scroll bar; back to the orbit chart.
      await page.focus('#RadioButton1 input');
      await page.keyboard.press('ArrowDown');
      expectEqual([await page.isVisible('#panel_v'), await activeId(page)], [true, 'Button9'], 'the velocity page');
      await page.focus('#ScrollBar1');
      await page.keyboard.press('Tab');
      expectEqual(await activeId(page), 'Button9', 'Tab after the scroll bar on the velocity page');
      await page.focus('#RadioButton2 input');
      await page.keyboard.press('ArrowUp');
      expectEqual(await page.isVisible('#panel_v'), false, 'the orbit chart again');
      // The scroll bar: Home slowest, End fastest, arrows a step.
      await page.focus('#ScrollBar1');
      await page.keyboard.press('Home');
      await page.keyboard.press('ArrowRight');
      expectEqual(await page.inputValue('#ScrollBar1'), '1', 'Home, then a step right');
      await page.keyboard.press('End');
      // Space on "Info": the info page, the focus on "Simulation".
      await page.focus('#Button6');
      await page.keyboard.press('Space');
      expectEqual([await page.isVisible('#Panel5'), await activeId(page)], [true, 'Button7'], 'Space on "Info"');
      // "Ende" in a browser: "Pause" back in place of "Weiter", the info
      // page, the focus on "Simulation".
      await page.keyboard.press('Enter');
      await page.click('#Button4');
      await page.focus('#Button2');
      await page.keyboard.press('Enter');
      expectEqual([await page.isVisible('#Panel5'), await page.isVisible('#Button4'), await page.isHidden('#Button5'),
        await activeId(page)], [true, true, true, 'Button7'], 'Enter on "Ende"');
      await page.close();
    });

    await check('a bad start speed: the German message, markup shown as text', async () => {
      // An English browser, whose "." the page's ?sep=, overrides.
      const english = await newContext(browser, { viewport: { width: 1366, height: 768 }, locale: 'en-US' });
      english.on('weberror', (e) => errors.push(String(e.error())));
      const page = await english.newPage();
      await page.goto(`${url}?sep=,&maxsteps=0`);
      await page.waitForFunction(() => document.body.dataset.run === 'idle');
      await page.keyboard.press('Enter');
      const cases = [
        ['16.260', "'16.260' ist kein gültiger Gleitkommawert."],
        ['<b>fett</b><img src=x onerror="window.hacked=1">',
          '\'<b>fett</b><img src=x onerror="window.hacked=1">\' ist kein gültiger Gleitkommawert.'],
      ];
      for (const [typed, message] of cases) {
        await page.fill('#Edit1', typed);
        // Enter on the focused START once, a click the other time.
        if (typed === cases[0][0]) {
          await page.focus('#Button1');
          await page.keyboard.press('Enter');
        } else {
          await page.click('#Button1');
        }
        await page.waitForSelector('#ErrorBox', { state: 'visible' });
        const box = await page.evaluate(() => ({
          caption: document.getElementById('ErrorCaption').textContent,
          text: document.getElementById('ErrorText').textContent,
          elements: document.getElementById('ErrorText').children.length,
          hacked: window.hacked === 1,
          focus: document.activeElement.id,
        }));
        expectEqual(box, { caption: 'Raumsonde', text: message, elements: 0, hacked: false, focus: 'ErrorOk' },
          `the error box for ${typed}`);
        await page.keyboard.press('Enter');
        expectEqual([await page.isHidden('#ErrorBox'), await activeId(page)], [true, 'Button1'], 'the box closed');
      }
      await english.close();
    });

    await check('zoom 1, 2 and 1.5: the designed positions, every chart pixel a sharp square, even lines', async () => {
      // Designed client rectangles of five controls (left, top, width, height).
      const designed = {
        Image1: [8, 8, 1000, 500], Edit1: [250, 552, 65, 24], Button1: [250, 590, 97, 35],
        Button6: [418, 606, 73, 25], ScrollBar1: [795, 624, 191, 12],
      };
      // One page for the zooms the page makes itself and the window sizes;
      // the browser's own zoom (a device scale) needs a context of its own.
      const own = await context.newPage();
      const scaled = await newContext(browser, { viewport: { width: 1100, height: 760 }, deviceScaleFactor: 2 });
      for (const [zoom, query, scale, page, viewport] of [
        [1, '', 1, own, { width: 1366, height: 768 }],
        [2, '&zoom=2', 1, own, { width: 2100, height: 1500 }],
        [2, '', 2, await scaled.newPage(), null],  // the browser's own zoom
      ]) {
        if (viewport) await page.setViewportSize(viewport);
        await page.goto(`${url}?maxsteps=0${query}`);
        await page.waitForFunction(() => document.body.dataset.run === 'idle');
        await page.keyboard.press('Enter');
        const rects = await page.evaluate((ids) => Object.fromEntries(ids.map((id) => {
          const r = document.getElementById(id).getBoundingClientRect();
          return [id, [r.left, r.top, r.width, r.height].map((v) => Math.round(v * 100) / 100)];
        })), Object.keys(designed));
        const css = zoom / scale;
        for (const [id, r] of Object.entries(designed)) {
          expectEqual(rects[id], r.map((v) => v * css), `${id} at zoom ${zoom} (device scale ${scale})`);
        }
        const fits = await page.evaluate(() => [document.documentElement.scrollWidth <= innerWidth,
          document.documentElement.scrollHeight <= innerHeight]);
        expectEqual(fits, [true, true], `the page fits its window at zoom ${zoom}`);
        // The chart as shown, device pixel by device pixel, against its
        // picture and the markers above it, each pixel a zoom × zoom square:
        // the part with the Sun, two orbits, their names and the border.
        const [left, top, width, height] = [780, 100, 220, 320];
        const shot = await page.screenshot({
          clip: { x: (8 + left) * css, y: (8 + top) * css, width: width * css, height: height * css } });
        const crisp = await page.evaluate(async ({ png, zoom, left, top, width, height }) => {
          const bitmap = await window.pngPixels(png);
          const seen = bitmap.data;
          const chart = document.getElementById('Image1').getContext('2d').getImageData(0, 0, 1000, 500).data;
          const marks = document.getElementById('PaintBox1').getContext('2d').getImageData(0, 0, 1000, 500).data;
          if (bitmap.width !== width * zoom || bitmap.height !== height * zoom) return { size: [bitmap.width, bitmap.height] };
          let differing = 0;
          for (let y = 0; y < bitmap.height; ++y) {
            for (let x = 0; x < bitmap.width; ++x) {
              const s = ((top + Math.floor(y / zoom)) * 1000 + left + Math.floor(x / zoom)) * 4;
              const src = marks[s + 3] ? marks : chart;
              const d = (y * bitmap.width + x) * 4;
              if (seen[d] !== src[s] || seen[d + 1] !== src[s + 1] || seen[d + 2] !== src[s + 2]) ++differing;
            }
          }
          return { differing };
        }, { png: shot.toString('base64'), zoom, left, top, width, height });
        expectEqual(crisp, { differing: 0 }, `the orbit chart at zoom ${zoom} (device scale ${scale})`);
      }
      await scaled.close();
      // At 150 % (the browser's zoom, or the screen's scaling) a chart pixel
      // covers one and a half screen pixels: the velocity chart's grid lines,
      // all one pixel high in the picture, must show with one weight, not
      // some one screen row and others two.
      const oneAndAHalf = await newContext(browser, { viewport: { width: 1100, height: 760 }, deviceScaleFactor: 1.5 });
      {
        const page = await oneAndAHalf.newPage();
        await page.goto(`${url}?maxsteps=0`);
        await page.waitForFunction(() => document.body.dataset.run === 'idle');
        await page.keyboard.press('Enter');
        await page.click('#RadioButton2');
        // A strip of the bare chart, x 560 to 640, crossed by the grid only;
        // the picture's top row shows at 6 (its panel at 8, the picture two
        // rows higher).
        const [left, width, height] = [560, 80, 470];
        const shot = await page.screenshot({ clip: { x: 8 + left, y: 6, width, height } });
        const weights = await page.evaluate(async ({ png, left, width, height }) => {
          const bitmap = await window.pngPixels(png);
          const seen = bitmap.data;
          const chart = document.getElementById('Image2').getContext('2d').getImageData(0, 0, 1000, 500).data;
          // The grid: rows whose whole strip has the colour of the first
          // such row; each one's ink, summed over the screen rows around it.
          let grid = null;
          const weight = [];
          for (let y = 2; y < height - 1; ++y) {
            const colour = chart[(y * 1000 + left) * 4];
            let line = colour !== 255;
            for (let x = left; x < left + width && line; ++x) line = chart[(y * 1000 + x) * 4] === colour;
            if (!line || (grid !== null && colour !== grid)) continue;
            grid = colour;
            let ink = 0;
            for (let r = Math.floor((y - 1) * 1.5); r < Math.ceil((y + 2) * 1.5); ++r) {
              for (let x = 0; x < bitmap.width; ++x) ink += 255 - seen[(r * bitmap.width + x) * 4];
            }
            weight.push(ink / bitmap.width);
          }
          return weight;
        }, { png: shot.toString('base64'), left, width, height });
        expect(weights.length >= 8, `grid lines found at 150 %: ${weights.length}`);
        const uneven = Math.max(...weights) / Math.min(...weights);
        expect(uneven < 1.2, `grid lines at 150 % of weights ${weights.map(Math.round).join(', ')}`);
      }
      await oneAndAHalf.close();
      // Smaller windows: the whole page still fits (1366 × 768 with a
      // browser's bars, 1920 × 1080), the page following its window.
      await own.goto(`${url}?maxsteps=0`);
      for (const viewport of [{ width: 1366, height: 650 }, { width: 1920, height: 1080 }]) {
        await own.setViewportSize(viewport);
        const fits = await own.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => {
          const r = document.getElementById('Form1').getBoundingClientRect();
          resolve([r.right <= innerWidth + 0.01, r.bottom <= innerHeight + 0.01]);
        })));
        expectEqual(fits, [true, true], `the page fits ${viewport.width} × ${viewport.height}`);
      }
      await own.close();
    });

    await check('installable, and offline: loaded once, the server stopped, reloaded, a flight runs', async () => {
      const offline = native(OfflineLimit, ',');
      const page = await context.newPage();
      await page.goto(`${url}?sep=,&maxsteps=${OfflineLimit}`);
      await page.evaluate(() => navigator.serviceWorker.ready);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 30000 });
      // What the browser asks of an app it offers to install (manifest,
      // icons, service worker); a test's context is a private window, which
      // only says so.
      const cdp = await context.newCDPSession(page);
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      expectEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), [], 'installability');
      await cdp.detach();
      stopServer();
      await page.reload();
      await page.waitForFunction(() => document.body.dataset.run === 'idle');
      await page.keyboard.press('Enter');  // "Simulation"
      await page.keyboard.press('Enter');  // START
      await page.waitForFunction((n) => document.body.dataset.run === 'idle' &&
        document.body.dataset.sampleStep === String(n), OfflineLimit, { timeout: 60000 });
      await expectReadoutsOfTheirSample(page, offline.lines);
      await page.close();
    });
    expectEqual(errors, [], 'script errors in the pages');
  } catch (e) {
    ++failed;
    console.log(`FAIL ${e.message}`);
  } finally {
    await browser.close();
    stopServer();
    fs.rmSync(work, { recursive: true, force: true });
  }
  console.log(`browser: ${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.log(`FAIL ${e.stack || e}`);
  process.exit(1);
});
