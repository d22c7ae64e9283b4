// The page: the window's controls and what they do in the page itself
// (pages, focus, presets), the run's commands passed on to the core on its
// Web Worker, and what the worker reports shown on the canvases and fields.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const params = new URLSearchParams(location.search);

  // ------------------------------------------------------------ settings

  // The decimal separator, as the desktop takes it from the locale: ","
  // under German, "." otherwise; ?sep=, or ?sep=. overrides.
  const separator = params.get('sep') === ',' || params.get('sep') === '.'
    ? params.get('sep')
    : /^de\b/i.test(navigator.language || '') ? ',' : '.';

  // A test's step limit: every run stops after that many steps.
  const stepLimit = /^[0-9]{1,10}$/.test(params.get('maxsteps') || '') ? Number(params.get('maxsteps')) : -1;
  const testing = stepLimit >= 0;

  // The zoom: ?zoom=2 (1 to 4, "," or "." before decimals) scales the whole
  // window; without it the window keeps its designed size, or shrinks to
  // fit a smaller screen.
  const Width = 1016, Height = 721;
  const askedZoom = (() => {
    const text = (params.get('zoom') || '').trim().replace(',', '.');
    if (!/^[0-9]+(\.[0-9]+)?$/.test(text)) return null;
    const z = Number(text);
    return z >= 1 && z <= 4 ? z : null;
  })();
  function applyZoom() {
    const fit = Math.min(window.innerWidth / Width, window.innerHeight / Height);
    const zoom = askedZoom !== null ? askedZoom : Math.max(0.5, Math.min(1, fit));
    document.documentElement.style.setProperty('--zoom', String(zoom));
    $('Stage').style.width = `${Math.ceil(Width * zoom)}px`;
    $('Stage').style.height = `${Math.ceil(Height * zoom)}px`;
    // A chart pixel becomes a sharp square only where it covers a whole
    // number of the screen's pixels (the page's zoom times the browser's);
    // elsewhere, at 125 % or 150 % say, squares of one and two pixels would
    // make lines of two widths: smoothed, every line keeps one width.
    const factor = zoom * (window.devicePixelRatio || 1);
    document.body.classList.toggle('smooth', Math.abs(factor - Math.round(factor)) > 0.01);
  }
  applyZoom();
  // The browser's zoom changes the window's size in CSS pixels; another
  // screen changes only the resolution.
  window.addEventListener('resize', applyZoom);
  (function watchResolution() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`).addEventListener('change', () => {
      applyZoom();
      watchResolution();
    }, { once: true });
  })();

  // ------------------------------------------------------------ controls

  const Button1 = $('Button1'), Button2 = $('Button2'), Button3 = $('Button3'), Button4 = $('Button4');
  const Button5 = $('Button5'), Button6 = $('Button6'), Button7 = $('Button7'), Button9 = $('Button9');
  const Edit1 = $('Edit1'), Jupiter = $('CheckBox1').querySelector('input');
  const Panel5 = $('Panel5'), panel_v = $('panel_v'), ScrollBar1 = $('ScrollBar1');
  const readouts = ['Edit2', 'Edit3', 'Edit4', 'Edit7', 'Edit8', 'Edit5'].map($);  // the core's order
  const covered = ['Image1', 'PaintBox1', 'Panel1', 'Panel2', 'Panel3', 'panel_v'].map($);
  const presets = [['16260', true], ['16260', false], ['16132', false], ['15661', false], ['13670', false]];

  // The info page covers everything but its own button: what lies under it
  // can be neither clicked nor reached by Tab.
  function showInfoPage(shown) {
    Panel5.hidden = !shown;
    for (const c of covered) c.inert = shown;
  }
  function isCovered(control) {
    return control.closest('[inert]') !== null || control.closest('[hidden]') !== null;
  }
  // A control hidden or covered meanwhile is not given the focus: Enter must
  // not press what the user cannot see.
  function focus(control) {
    if (!isCovered(control) && !errorShown()) control.focus();
  }
  // A focused control that hides itself leaves the focus with the window.
  function hide(control) {
    if (document.activeElement === control) control.blur();
    control.hidden = true;
  }
  // The pair shares one place: a focus on the button going away passes to
  // the one taking its place, so Enter and Space go on working there.
  function swap(hiding, showing) {
    if (hiding.hidden) return;
    const hadFocus = document.activeElement === hiding;
    showing.hidden = false;
    if (hadFocus) focus(showing);
    hide(hiding);
  }
  function showPauseButton(pauseShown) {
    if (pauseShown) swap(Button5, Button4); else swap(Button4, Button5);
  }

  // A readout too narrow for its value shows it in a smaller face, down to
  // 9 px, then cut; the field keeps the whole text, and its tip shows it.
  function showReadout(field, text) {
    if (field.value === text) return;
    field.value = text;
    field.title = text;
    field.style.fontSize = '';
    for (let size = 12; size >= 9 && field.scrollWidth > field.clientWidth; --size) field.style.fontSize = `${size}px`;
    field.scrollLeft = 0;
  }

  // ------------------------------------------------------------ worker

  const Command = { Start: 0, Pause: 1, Continue: 2, New: 3, Clear: 4, Quit: 5 };
  const worker = new Worker('worker.js');
  let sent = 0;
  let runPaused = false;  // a run is in progress and stands paused
  function post(command, speedText = '', jupiterOn = false) {
    ++sent;
    worker.postMessage({ type: 'command', command, speedText, jupiterOn });
  }
  // A browser that cannot run the core (no WebAssembly, a worker that
  // failed) says so.
  worker.onerror = () => showError('Raumsonde kann in diesem Browser nicht rechnen.');
  worker.postMessage({ type: 'init', separator: separator.charCodeAt(0), stepLimit, pace: Number(ScrollBar1.value) });

  const orbit = $('Image1').getContext('2d');
  const markers = $('PaintBox1').getContext('2d');
  const velocity = $('Image2').getContext('2d');

  worker.onmessage = (e) => {
    const view = e.data;
    if (view.type !== 'view') return;
    for (const p of view.orbit) orbit.putImageData(new ImageData(new Uint8ClampedArray(p.data), p.w, p.h), p.x, p.y);
    for (const p of view.velocity) velocity.putImageData(new ImageData(new Uint8ClampedArray(p.data), p.w, p.h), p.x, p.y);
    if (view.markers) {
      markers.clearRect(0, 0, 1000, 500);
      const s = view.markers;
      for (let i = 0; i < s.length; i += 6) {
        markers.fillStyle = `rgb(${s[i + 3]}, ${s[i + 4]}, ${s[i + 5]})`;
        markers.fillRect(s[i + 1], s[i], s[i + 2] - s[i + 1] + 1, 1);
      }
    }
    view.readouts.forEach((text, i) => showReadout(readouts[i], text));
    runPaused = view.activity === 'paused';
    // The pair follows the core once it has every command the page sent;
    // until then the page's own switching stands.
    if (view.handled === sent) showPauseButton(view.pauseShown);
    if (view.focusContinue && !Button5.hidden) focus(Button5);
    if (testing) {
      document.body.dataset.sampleStep = String(view.sampleStep);
      document.body.dataset.run = view.activity;
    }
    if (view.error) showError(view.error);
  };

  // ------------------------------------------------------------ commands

  Button1.addEventListener('click', () => post(Command.Start, Edit1.value, Jupiter.checked));
  Button4.addEventListener('click', () => { showPauseButton(false); post(Command.Pause); });
  Button5.addEventListener('click', () => { showPauseButton(true); post(Command.Continue); });
  Button3.addEventListener('click', () => { showPauseButton(true); post(Command.New); });
  Button9.addEventListener('click', () => { showPauseButton(true); post(Command.Clear); });
  // "Ende" in a browser: the run stops and the info page comes back.
  Button2.addEventListener('click', () => {
    showPauseButton(true);
    post(Command.Quit);
    showInfoPage(true);
    focus(Button7);
  });
  Button6.addEventListener('click', () => { showInfoPage(true); focus(Button7); });
  // Back to a paused flight, Enter must continue it: on START it would
  // throw the flight away and start again from the launch.
  Button7.addEventListener('click', () => { showInfoPage(false); focus(runPaused && !Button5.hidden ? Button5 : Button1); });

  for (const radio of document.querySelectorAll('input[name="preset"]')) {
    radio.addEventListener('change', () => {
      const [speed, jupiter] = presets[Number(radio.value)];
      Edit1.value = speed;
      Jupiter.checked = jupiter;
      focus(Button1);
    });
  }
  for (const radio of document.querySelectorAll('input[name="chart"]')) {
    radio.addEventListener('change', () => {
      if (radio.value === 'velocity') {
        panel_v.hidden = false;
        focus(Button9);
      } else {
        panel_v.hidden = true;
      }
    });
  }
  ScrollBar1.addEventListener('input', () => worker.postMessage({ type: 'pace', pace: Number(ScrollBar1.value) }));

  // Tab and Shift+Tab go round, as in the window: past the last control
  // reached to the first and back.
  function reachable() {
    return [...$('Form1').querySelectorAll('button, input')].filter((c) =>
      !isCovered(c) && !c.disabled && c.getClientRects().length > 0 && (c.type !== 'radio' || c.checked));
  }
  document.addEventListener('keydown', (e) => {
    if (e.key !== 'Tab' || errorShown()) return;
    const order = reachable();
    if (order.length === 0) return;
    const at = order.indexOf(document.activeElement);
    if (e.shiftKey ? at === 0 : at === order.length - 1) {
      e.preventDefault();
      order[e.shiftKey ? order.length - 1 : 0].focus();
    }
  });

  // ------------------------------------------------------------ error box

  const ErrorBox = $('ErrorBox'), ErrorOk = $('ErrorOk');
  let focusBeforeError = null;
  function errorShown() { return !ErrorBox.hidden; }
  function showError(text) {
    if (!errorShown()) focusBeforeError = document.activeElement;
    // Text, never markup: whatever was typed into the field shows as typed.
    $('ErrorText').textContent = text;
    ErrorBox.hidden = false;
    $('Form1').inert = true;
    ErrorOk.focus();
  }
  function closeError() {
    ErrorBox.hidden = true;
    $('Form1').inert = false;
    const back = focusBeforeError;
    focusBeforeError = null;
    if (back && back !== document.body && !isCovered(back)) back.focus();
  }
  ErrorOk.addEventListener('click', closeError);
  ErrorBox.addEventListener('keydown', (e) => {
    if (e.key === 'Escape') { e.preventDefault(); closeError(); }
    if (e.key === 'Tab') e.preventDefault();  // the box holds the focus
  });

  // ------------------------------------------------------------ start

  // The info page first, with the focus on "Simulation".
  showInfoPage(true);
  Button7.focus();

  if ('serviceWorker' in navigator && location.protocol !== 'file:') {
    navigator.serviceWorker.register('sw.js').catch(() => {});
  }
})();
