// The page around the program: the canvas, keys, the document viewer, beeps, the player bar, the
// live region and the end of the program. Built into nocarrier.js ahead of the program (emcc
// --pre-js).

(function () {
  // The picture the renderer draws: 720x400 and the border around it.
  const kWidth = 736;
  const kHeight = 416;
  // The BIOS beep: timer divisor 533h (about 896 Hz) for 31/64 s.
  const kBeepHz = 1193182 / 0x533;
  const kBeepSeconds = 31 / 64;
  const kKindNone = 0;
  const kKindToggleFullScreen = 3;

  // Launcher options from the address: ?key=16s=x&hold=17.5s&speed=2, ?demo for the
  // demonstration, and #t=SECONDS for the demonstration from that moment (a shared link).
  const options = [];
  // (No destructuring: emscripten's JavaScript optimizer mangles it.)
  const search = new URLSearchParams(location.search);
  search.forEach(function (value, name) {
    if (['key', 'hold', 'speed'].includes(name)) options.push('--' + name, value);
  });
  // The moment a link asks for, in ms of virtual time, or null.
  function LinkMomentMs() {
    const match = /(?:^#|&)t=(\d+(?:\.\d+)?)/.exec(location.hash);
    return match ? Math.round(parseFloat(match[1]) * 1000) : null;
  }
  const linkMs = LinkMomentMs();
  let demo = search.has('demo') || linkMs !== null;
  if (demo) options.push('--demo');
  if (linkMs) options.push('--start-at', linkMs + 'ms');

  // Reduced motion (fades as cuts, the raster bar as the still title): as the visitor last chose
  // it on this site, else as their system asks (prefers-reduced-motion).
  const kReduceMotionKey = 'nocarrier-reduce-motion';
  const reduceMotionQuery = matchMedia('(prefers-reduced-motion: reduce)');
  function StoredReduceMotion() {
    try {
      const stored = localStorage.getItem(kReduceMotionKey);
      return stored === 'on' ? true : stored === 'off' ? false : null;
    } catch {
      return null;  // storage refused (a private window, a sandboxed frame)
    }
  }
  let reduceMotion = StoredReduceMotion() ?? reduceMotionQuery.matches;
  if (reduceMotion) options.push('--reduce-motion');
  Module['arguments'] = options;

  const byId = (id) => document.getElementById(id);
  const status = {
    firstFrameMs: null,  // page time of the first frame drawn
    heldFrameMs: null,   // virtual time of the frame a hold stopped at
    holds: 0,            // holds reached so far
    exitCode: null,
    documentName: null,  // the document in the viewer
    documentsShown: [],  // every document the viewer showed, in order
    draws: 0,            // pictures put on the canvas
    spoken: 0,           // texts given to the live region
    keysPressed: 0,      // keys the page gave the PC
    paused: false,       // the player bar's pause
    demo: demo,          // the run is the demonstration
    runs: 1,             // runs started on this page
    copiedLink: null,    // the last link "copy link" made
    firstDrawnFrameMs: null,  // virtual time of the first frame drawn
    seeks: 0,            // seeks back to a chapter of the visitor's own run
    beeps: 0,            // beeps the program sounded (or would have, muted)
    reduceMotion: reduceMotion,
  };
  window.nocarrierStatus = () => Object.assign({}, status, {
    documentsShown: status.documentsShown.slice(),
    drawnFrameMs: context ? Module._nocarrier_drawn_frame_ms() : -1,  // virtual time of the frame on the canvas
    refreshPeriodMs: refresh.periodMs,  // the display's, as measured
    documentText: status.documentName ? byId('viewer-text').textContent : null,
  });
  window.nocarrierResume = () => { status.heldFrameMs = null; Module._nocarrier_resume(); Wake(); };
  // The keys the visitor typed in this run, each with the virtual time (dots) it was taken at.
  window.nocarrierTypedKeys = () => JSON.parse(Module.UTF8ToString(Module._nocarrier_typed_keys()));

  // The program's waits: a timer, cut short when the page has something for it. A wait shorter
  // than two refreshes ends at the start of the refresh that will show the frame: the program then
  // publishes what is due by then and the newest is drawn, one turn for each refresh instead of one
  // for each of its frames (70 a second), of which a 60 Hz display shows only 60.
  let wake = null;
  function Sleep(milliseconds) {
    const now = performance.now();
    let untilMs = now + milliseconds;
    if (milliseconds < 2 * refresh.periodMs) untilMs = RefreshStartMs(Math.ceil((untilMs - refresh.atMs) / refresh.periodMs));
    DrawWhenDue(untilMs);
    return new Promise((resolve) => {
      const timer = setTimeout(() => Wake(), Math.ceil(untilMs - now));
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
    if (kind !== kKindNone) {
      ++status.keysPressed;
      Wake();
    }
    return kind;
  }

  let audio = null;
  let muted = false;
  function Beep() {
    ++status.beeps;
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

  // The display's refresh, from a few of the browser's animation frames: its period, and the time
  // of one of its frames. The page draws from the program's own turns, when it yields, at most once
  // in each refresh; it asks for animation frames only to keep in step, now and then, as each one
  // makes the browser go through its whole rendering of the page, which costs more than the drawing.
  const kRefreshFramesMeasured = 8;
  const kRefreshLookEveryMs = 2000;
  const refresh = { periodMs: 1000 / 60, atMs: 0, lookedAtMs: -Infinity, looking: false };
  function LookAtRefresh(frames) {
    if (refresh.looking) return;
    refresh.looking = true;
    const times = [];
    function Step(time) {
      times.push(time);
      if (times.length < frames) {
        requestAnimationFrame(Step);
        return;
      }
      refresh.looking = false;
      refresh.lookedAtMs = performance.now();
      refresh.atMs = time;
      if (frames < 2) return;
      // A frame the browser skipped makes one step two periods long.
      const steps = times.slice(1).map((t, i) => t - times[i]).sort((x, y) => x - y);
      const span = times[times.length - 1] - times[0];
      const median = steps[steps.length >> 1];
      if (median > 0) refresh.periodMs = span / Math.max(1, Math.round(span / median));
    }
    requestAnimationFrame(Step);
  }
  const RefreshAt = (ms) => Math.floor((ms - refresh.atMs) / refresh.periodMs);
  const RefreshStartMs = (n) => refresh.atMs + n * refresh.periodMs;

  // Drawing: a published frame that looks different waits (the newest only) until the program
  // yields; it is drawn then if this refresh has none yet, else in the next one: by the program
  // when it is back by then, else by a timer.
  let frameWaiting = false;
  let drawnAtMs = -Infinity;
  let drawTimer = null;
  function DrawWhenDue(programBackMs) {
    if (!frameWaiting) return;
    const now = performance.now();
    if (now - refresh.lookedAtMs > kRefreshLookEveryMs) LookAtRefresh(1);
    const current = RefreshAt(now);
    if (current > RefreshAt(drawnAtMs)) {
      Draw(now);
      return;
    }
    const nextMs = RefreshStartMs(current + 1);
    if (programBackMs < nextMs + refresh.periodMs || drawTimer !== null) return;
    drawTimer = setTimeout(() => {
      drawTimer = null;
      DrawWhenDue(Infinity);
    }, Math.ceil(nextMs - now));
  }

  let context = null;
  let image = null;
  function Draw(now) {
    drawnAtMs = now;
    frameWaiting = false;
    if (drawTimer !== null) {
      clearTimeout(drawTimer);
      drawTimer = null;
    }
    if (!Module._nocarrier_draw()) return;
    // The image over the program's memory, made again only when that memory grew or moved.
    const address = Module._nocarrier_pixels();
    if (!image || image.data.buffer !== Module.HEAPU8.buffer || image.data.byteOffset !== address) {
      image = new ImageData(new Uint8ClampedArray(Module.HEAPU8.buffer, address, kWidth * kHeight * 4), kWidth, kHeight);
    }
    for (let band = Module._nocarrier_drawn_band_count() - 1; band >= 0; --band) {
      const first = Module._nocarrier_drawn_band_first(band);
      context.putImageData(image, 0, 0, 0, first, kWidth, Module._nocarrier_drawn_band_end(band) - first);
    }
    ++status.draws;
    if (status.firstFrameMs === null) {
      status.firstFrameMs = performance.now();
      status.firstDrawnFrameMs = Module._nocarrier_drawn_frame_ms();
      byId('poster').remove();
    }
    ShowTime();
  }

  function ToggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen();
    } else if (byId('stage').requestFullscreen) {
      byId('stage').requestFullscreen();
    }
  }

  // The viewer keeps a document's 80 columns on any width: the text is made as small as the
  // width needs, down to a legible size, below which the viewer scrolls sideways.
  const kViewerColumns = 80;
  const kViewerLargestPx = 14;
  const kViewerSmallestPx = 6;
  const kViewerFramePx = 12;  // the box's borders and the room left beside it
  function FitViewer() {
    const text = byId('viewer-text');
    const probe = document.createElement('span');
    probe.style.cssText = 'position: absolute; visibility: hidden; font-size: 100px';
    probe.textContent = '0'.repeat(kViewerColumns);
    text.append(probe);
    const columnsPerPx = probe.getBoundingClientRect().width / 100;
    probe.remove();
    const style = getComputedStyle(text);
    const padding = parseFloat(style.paddingLeft) + parseFloat(style.paddingRight);
    const room = byId('viewer').clientWidth - kViewerFramePx - padding;
    let px = Math.min(kViewerLargestPx, Math.floor(10 * room / columnsPerPx) / 10);
    text.style.fontSize = Math.max(kViewerSmallestPx, px) + 'px';
    // A scroll bar for the document's length takes some of the width.
    if (text.scrollWidth > text.clientWidth) px = Math.floor(10 * px * (text.clientWidth - padding) / (text.scrollWidth - padding)) / 10;
    text.style.fontSize = Math.max(kViewerSmallestPx, px) + 'px';
  }

  let closeViewer = null;
  let playAgain = null;
  Module['nocarrier'] = {
    showDocument(name, text) {
      DrawWhenDue(Infinity);
      status.documentName = name;
      status.documentsShown.push(name);
      byId('viewer-name').textContent = name;
      byId('viewer-text').textContent = text;
      byId('viewer').classList.add('shown');
      SetBehindViewerInert(true);
      FitViewer();
      byId('viewer-text').scrollTop = 0;
      byId('viewer-text').focus();
      return new Promise((resolve) => { closeViewer = resolve; });
    },
    programEnded(code) {
      DrawWhenDue(Infinity);
      status.exitCode = code;
      byId('ended').classList.add('shown');
    },
    playAgainPressed() { return new Promise((resolve) => { playAgain = resolve; }); },
    frameWaiting() { frameWaiting = true; },
    // The words of a screen that settled, for the live region.
    speak(text) {
      byId('spoken').textContent = text;
      ++status.spoken;
    },
    beep: Beep,
    sleep: Sleep,
    held(frameMs) {
      status.heldFrameMs = frameMs;
      ++status.holds;
    },
    // The chapters of the run, as the program shows them (found again when a run starts over).
    chaptersCleared() {
      ownChapters.length = 0;
      if (!demo) ListChapters();
    },
    chapterFound(name, startDots, startMs) {
      ownChapters.push({ name, startMs, startDots });
      if (demo) return;
      AddChapter(ownChapters[ownChapters.length - 1]);
      RefreshTime();
    },
  };

  // The page behind the viewer, out of reach while it is open. The touch keys stay: their Esc
  // closes it.
  function SetBehindViewerInert(inert) {
    for (const id of ['screen', 'ended', 'player', 'credit']) byId(id).inert = inert;
    document.body.classList.toggle('viewing', inert);
  }

  function CloseViewer() {
    byId('viewer').classList.remove('shown');
    SetBehindViewerInert(false);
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
      } else if (event.key === 'Tab') {
        // The focus goes round the viewer's two stops, its text and its close button.
        event.preventDefault();
        byId(document.activeElement === byId('viewer-text') ? 'viewer-close' : 'viewer-text').focus();
      }
      return;
    }
    // Tab moves the focus through the page's controls (the program has no use for it), and a
    // focused control keeps the keys that work it; every other key is the PC's.
    if (event.key === 'Tab') return;
    const onControl = event.target instanceof Element && event.target.closest('button, a');
    if (onControl && (event.key === 'Enter' || event.key === ' ')) return;
    if (event.target instanceof HTMLSelectElement) return;
    const kind = PressKey(event.key, event.ctrlKey, event.altKey);
    if (kind === kKindNone) return;
    event.preventDefault();
    if (kind === kKindToggleFullScreen) ToggleFullScreen();
  }

  // The player bar. Its pause is the page's clock standing still (not the PC's Pause key); a
  // restart, a change between the viewer's own visit and the demonstration, and a link's moment
  // start the program afresh (to a moment by running the machine free up to it).
  function SetPaused(paused) {
    status.paused = paused;
    Module._nocarrier_set_paused(paused ? 1 : 0);
    byId('pause').textContent = paused ? 'play' : 'pause';
    document.body.classList.toggle('paused', paused);
    ShowTime();
    Wake();
  }
  // A chapter chosen keeps the pause (the picture stops at the chapter's start); anything else
  // plays.
  function Restart(asDemo, startMs, keepPaused = false) {
    if (closeViewer) CloseViewer();
    const listChanged = demo !== asDemo;
    demo = asDemo;
    status.demo = asDemo;
    byId('mode').value = asDemo ? 'demo' : 'own';
    byId('copy-link').disabled = !asDemo;
    if (listChanged) ListChapters();
    if (!keepPaused) {
      status.paused = false;
      byId('pause').textContent = 'pause';
      document.body.classList.remove('paused');
    }
    Module._nocarrier_restart(asDemo ? 1 : 0, startMs, keepPaused ? 1 : 0);
    ++status.runs;
    PlayOn();
  }
  // Back to a chapter of the visitor's own run: the program runs again from its start, free to
  // the chapter with the keys typed before it (at the times they were taken).
  function SeekBack(startDots) {
    if (closeViewer) CloseViewer();
    if (!Module._nocarrier_seek_back(startDots)) return;
    ++status.seeks;
    PlayOn();
  }
  // The program goes on: after its end, it runs again.
  function PlayOn() {
    if (playAgain) {
      byId('ended').classList.remove('shown');
      status.exitCode = null;
      const resolve = playAgain;
      playAgain = null;
      resolve();
    }
    Wake();
  }
  // The time on the bar, in whole seconds, written only when it changes and the bar can be seen:
  // a change of the page's text costs the browser a layout and a paint of the page.
  let shownSecond = -1;
  function ShowTime() {
    const player = byId('player');
    if (!document.body.matches(':hover, .touched, .paused') && !player.matches(':focus-within')) return;
    const second = Math.floor(Module._nocarrier_drawn_frame_ms() / 1000);
    if (second === shownSecond || second < 0) return;
    shownSecond = second;
    byId('time').textContent = FormatSeconds(second);
    // The chapter under way.
    const chapters = byId('chapters');
    for (let i = chapters.options.length - 1; i > 0; --i) {
      if (Number(chapters.options[i].dataset.ms) <= second * 1000 + 999) {
        if (chapters.selectedIndex !== i) chapters.selectedIndex = i;
        break;
      }
    }
  }
  // The bar coming into sight, or a chapter found while the picture stands (a document open, the
  // program ended): the time and the chapter under way written afresh, not left from before.
  function RefreshTime() {
    shownSecond = -1;
    ShowTime();
  }
  const FormatSeconds = (second) => `${Math.floor(second / 60)}:${String(second % 60).padStart(2, '0')}`;
  // The chapters listed: the demo's all (found at build time by the native build in a recording
  // of the demo), or those of the visitor's own run so far (found as it plays, by the same finder).
  let demoChapters = [];
  const ownChapters = [];
  function FetchDemoChapters() {
    fetch('demo-chapters.json')
      .then((response) => response.json())
      .then((chapters) => {
        demoChapters = chapters.map((chapter) => ({ name: chapter.name, startMs: Math.round(chapter.seconds * 1000) }));
        if (demo) ListChapters();
      })
      .catch((error) => console.warn('no chapters:', error.message));
  }
  function AddChapter(chapter) {
    const option = document.createElement('option');
    option.dataset.ms = String(chapter.startMs);
    if (chapter.startDots !== undefined) option.dataset.dots = String(chapter.startDots);
    option.textContent = `${FormatSeconds(Math.floor(chapter.startMs / 1000))} ${chapter.name}`;
    byId('chapters').append(option);
  }
  function ListChapters() {
    const list = byId('chapters');
    while (list.options.length > 1) list.options[1].remove();
    list.selectedIndex = 0;
    for (const chapter of demo ? demoChapters : ownChapters) AddChapter(chapter);
    shownSecond = -1;
    ShowTime();
  }
  function ChooseChapter(option) {
    if (option.dataset.dots !== undefined) {
      SeekBack(Number(option.dataset.dots));
    } else {
      Restart(true, Number(option.dataset.ms), true);
    }
  }
  function SetReduceMotion(reduce) {
    reduceMotion = reduce;
    status.reduceMotion = reduce;
    Module._nocarrier_set_reduce_motion(reduce ? 1 : 0);
    byId('reduce-motion').setAttribute('aria-pressed', String(reduce));
    document.body.classList.toggle('reduce-motion', reduce);
    Wake();
  }
  // A link to the moment on the canvas, in the address bar and on the clipboard.
  async function CopyLink() {
    const seconds = Math.floor(Module._nocarrier_drawn_frame_ms() / 100) / 10;
    const link = new URL(location.href);
    link.hash = `t=${seconds}`;
    history.replaceState(null, '', link.href);
    status.copiedLink = link.href;
    let note = 'link copied';
    try {
      await navigator.clipboard.writeText(link.href);
    } catch {
      note = 'link in the address bar';
    }
    byId('player-note').textContent = note;
  }
  // A touch shows the bar for a while.
  let touchTimer = null;
  function Touched() {
    document.body.classList.add('touched');
    RefreshTime();
    clearTimeout(touchTimer);
    touchTimer = setTimeout(() => document.body.classList.remove('touched'), 4000);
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
      if (!document.hidden) LookAtRefresh(kRefreshFramesMeasured);
      Wake();
    });
    document.addEventListener('pointerdown', (event) => {
      UnlockAudio();
      if (event.pointerType === 'touch') Touched();
    });
    document.body.addEventListener('mouseenter', RefreshTime);
    byId('player').addEventListener('focusin', RefreshTime);
    byId('pause').addEventListener('click', () => SetPaused(!status.paused));
    byId('restart').addEventListener('click', () => Restart(demo, 0));
    byId('mode').addEventListener('change', (event) => Restart(event.target.value === 'demo', 0));
    byId('speed').addEventListener('change', (event) => {
      Module._nocarrier_set_speed(parseFloat(event.target.value));
      Wake();
    });
    byId('copy-link').addEventListener('click', CopyLink);
    byId('chapters').addEventListener('change', (event) => {
      const option = event.target.selectedOptions[0];
      if (option && option.dataset.ms !== undefined) ChooseChapter(option);
    });
    FetchDemoChapters();
    // The visitor's choice is kept for their next visit; without one the page follows the system.
    byId('reduce-motion').setAttribute('aria-pressed', String(reduceMotion));
    document.body.classList.toggle('reduce-motion', reduceMotion);
    byId('reduce-motion').addEventListener('click', () => {
      SetReduceMotion(!reduceMotion);
      try {
        localStorage.setItem(kReduceMotionKey, reduceMotion ? 'on' : 'off');
      } catch { /* not kept: storage refused */ }
    });
    reduceMotionQuery.addEventListener('change', () => {
      if (StoredReduceMotion() === null) SetReduceMotion(reduceMotionQuery.matches);
    });
    window.addEventListener('hashchange', () => {
      const ms = LinkMomentMs();
      if (ms !== null) Restart(true, ms);
    });
    byId('mode').value = demo ? 'demo' : 'own';
    byId('copy-link').disabled = !demo;
    const speed = search.get('speed');
    if (speed && [...byId('speed').options].some((option) => option.value === speed)) byId('speed').value = speed;
    byId('break').addEventListener('click', () => { UnlockAudio(); Module._nocarrier_press_break(); Wake(); });
    byId('mute').addEventListener('click', (event) => {
      muted = !muted;
      event.target.setAttribute('aria-pressed', String(muted));
    });
    byId('full-screen').addEventListener('click', ToggleFullScreen);
    byId('viewer-close').addEventListener('click', CloseViewer);
    window.addEventListener('resize', () => { if (closeViewer) FitViewer(); });
    // Shown smaller than its pixels, the picture is smoothed: dropping whole rows and columns of
    // pixels would take thin strokes out of the letters (a dash, an i's stem). Shown larger, each
    // pixel stays a sharp block.
    new ResizeObserver(() => {
      const shownPixels = byId('monitor').getBoundingClientRect().width * devicePixelRatio;
      byId('monitor').classList.toggle('reduced', shownPixels < kWidth);
    }).observe(byId('monitor'));
    for (const button of document.querySelectorAll('#touch button')) {
      button.addEventListener('click', () => {
        UnlockAudio();
        if (!closeViewer) {
          PressKey(button.dataset.key, false, false);
        } else if (button.dataset.key === 'Escape') {
          CloseViewer();
        }
      });
    }
    byId('play-again').addEventListener('click', PlayOn);
    byId('screen').focus();
    LookAtRefresh(kRefreshFramesMeasured);
    // Offline after one visit, and installable.
    if ('serviceWorker' in navigator) {
      navigator.serviceWorker.register('service-worker.js').catch((error) => console.warn('no offline copy:', error.message));
    }
  });

})();
