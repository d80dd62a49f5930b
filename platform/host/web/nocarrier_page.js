// The page around the program: the canvas, keys, the document viewer, beeps and the end of the
// program. Built into nocarrier.js ahead of the program (emcc --pre-js).

(function () {
  // The picture the renderer draws: 720x400 and the border around it.
  const kWidth = 736;
  const kHeight = 416;
  // The BIOS beep: timer divisor 533h (about 896 Hz) for 31/64 s.
  const kBeepHz = 1193182 / 0x533;
  const kBeepSeconds = 31 / 64;
  const kKindNone = 0;
  const kKindToggleFullScreen = 3;

  // Launcher options from the address: ?key=16s=x&hold=17.5s&speed=2
  const options = [];
  // (No destructuring: emscripten's JavaScript optimizer mangles it.)
  new URLSearchParams(location.search).forEach(function (value, name) {
    if (['key', 'hold', 'speed'].includes(name)) options.push('--' + name, value);
  });
  Module['arguments'] = options;

  const byId = (id) => document.getElementById(id);
  const status = {
    firstFrameMs: null,  // page time of the first frame drawn
    drawnFrameMs: -1,    // virtual time of the frame on the canvas
    heldFrameMs: null,   // virtual time of the frame a hold stopped at
    holds: 0,            // holds reached so far
    exitCode: null,
    documentName: null,  // the document in the viewer
  };
  window.nocarrierStatus = () => Object.assign({}, status, { documentText: status.documentName ? byId('viewer-text').textContent : null });
  window.nocarrierResume = () => { status.heldFrameMs = null; Module._nocarrier_resume(); Wake(); };

  // The program's waits: a timer, cut short when the page has something for it.
  let wake = null;
  function Sleep(milliseconds) {
    return new Promise((resolve) => {
      const timer = setTimeout(() => Wake(), milliseconds);
      wake = () => { clearTimeout(timer); resolve(); };
    });
  }
  function Wake() {
    const resolve = wake;
    wake = null;
    if (resolve) resolve();
  }
  function PressKey(key, ctrl, alt) {
    const kind = Module.ccall('nocarrier_key_down', 'number', ['string', 'number', 'number'], [key, ctrl ? 1 : 0, alt ? 1 : 0]);
    if (kind !== kKindNone) Wake();
    return kind;
  }

  let audio = null;
  let muted = false;
  let beeps = 0;
  function Beep() {
    if (!audio || muted) return;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = kBeepHz;
    gain.gain.value = 0.1;
    oscillator.connect(gain).connect(audio.destination);
    oscillator.start();
    oscillator.stop(audio.currentTime + kBeepSeconds);
  }
  // Browsers let a page sound only after a gesture.
  function UnlockAudio() {
    if (audio) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (Context) audio = new Context();
  }

  // An animation frame is asked for only when the program published a picture that changed.
  let drawPending = false;
  function FrameChanged() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(Draw);
  }

  let context = null;
  let image = null;
  let imageAddress = 0;
  function Draw() {
    drawPending = false;
    if (Module._nocarrier_draw()) {
      // The image over the program's memory, made again only when that memory grew or moved.
      const address = Module._nocarrier_pixels();
      if (!image || image.data.buffer !== Module.HEAPU8.buffer || imageAddress !== address) {
        image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, address, kWidth * kHeight * 4), kWidth, kHeight);
        imageAddress = address;
      }
      const first = Module._nocarrier_drawn_first_row();
      context.putImageData(image, 0, 0, 0, first, kWidth, Module._nocarrier_drawn_end_row() - first);
      if (status.firstFrameMs === null) status.firstFrameMs = performance.now();
    }
    status.drawnFrameMs = Module._nocarrier_drawn_frame_ms();
    const count = Module._nocarrier_beep_count();
    if (count > beeps) Beep();
    beeps = count;
  }

  function ToggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (byId('stage').requestFullscreen) {
      byId('stage').requestFullscreen();
    }
  }

  let closeViewer = null;
  let playAgain = null;
  Module['nocarrier'] = {
    showDocument(name, text) {
      status.documentName = name;
      byId('viewer-name').textContent = name;
      byId('viewer-text').textContent = text;
      byId('viewer').classList.add('shown');
      byId('viewer-close').focus();
      return new Promise((resolve) => { closeViewer = resolve; });
    },
    programEnded(code) {
      status.exitCode = code;
      byId('ended').classList.add('shown');
    },
    playAgainPressed() { return new Promise((resolve) => { playAgain = resolve; }); },
    frameChanged: FrameChanged,
    sleep: Sleep,
    held(frameMs) {
      status.heldFrameMs = frameMs;
      ++status.holds;
      FrameChanged();  // the canvas is to show the held frame even when it looks like the last
    },
  };

  function CloseViewer() {
    byId('viewer').classList.remove('shown');
    status.documentName = null;
    byId('screen').focus();
    const resolve = closeViewer;
    closeViewer = null;
    if (resolve) resolve();
  }

  function KeyDown(event) {
    UnlockAudio();
    if (closeViewer) {
      if (event.key === 'Escape') {
        event.preventDefault();
        CloseViewer();
      }
      return;
    }
    const kind = PressKey(event.key, event.ctrlKey, event.altKey);
    if (kind === kKindNone) return;
    event.preventDefault();
    if (kind === kKindToggleFullScreen) ToggleFullScreen();
  }

  // The file packager's start-up runs before this one: add to its list.
  Module['preRun'] = Module['preRun'] || [];
  Module['preRun'].push(function () {
    context = byId('screen').getContext('2d', { alpha: false, desynchronized: true });
    context.fillStyle = '#000';
    context.fillRect(0, 0, kWidth, kHeight);
    window.addEventListener('keydown', KeyDown);
    document.addEventListener('visibilitychange', () => {
      Module._nocarrier_set_hidden(document.hidden ? 1 : 0);
      Wake();
    });
    document.addEventListener('pointerdown', UnlockAudio);
    byId('break').addEventListener('click', () => { UnlockAudio(); Module._nocarrier_press_break(); Wake(); });
    byId('mute').addEventListener('click', (event) => {
      muted = !muted;
      event.target.textContent = muted ? 'unmute' : 'mute';
    });
    byId('full-screen').addEventListener('click', ToggleFullScreen);
    byId('viewer-close').addEventListener('click', CloseViewer);
    for (const button of document.querySelectorAll('#touch button')) {
      button.addEventListener('click', () => {
        UnlockAudio();
        if (!closeViewer) PressKey(button.dataset.key, false, false);
      });
    }
    byId('play-again').addEventListener('click', () => {
      byId('ended').classList.remove('shown');
      status.exitCode = null;
      const resolve = playAgain;
      playAgain = null;
      if (resolve) resolve();
    });
    byId('screen').focus();
  });

})();
