// The browser page in headless chromium against the native program: the same keys at the same
// virtual times give the same pixels on the canvas as the native renderer's screenshots; the
// page's own keys reach the program, a document opens in the viewer and closes, Ctrl-C breaks,
// and the page reports the exit code.
//
// usage: node --test tests/web/browser_test.mjs   with NOCARRIER (the native binary), SITE
// (build-web/site) and ARTIFACTS (a folder for screenshots) in the environment.
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser } from './cdp.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const nocarrier = resolve(process.env.NOCARRIER || join(root, 'build/app/nocarrier'));
const nativeFrame = resolve(process.env.NATIVE_FRAME || join(root, 'build/tests/web/web_native_frame'));
const site = resolve(process.env.SITE || join(root, 'build-web/site'));
const artifacts = resolve(process.env.ARTIFACTS || join(root, 'build/test-artifacts/web'));
const kWidth = 736;
const kHeight = 416;

let server;
let address;
let browser;

before(async () => {
  if (!existsSync(join(site, 'index.html'))) throw new Error(`no site in ${site}: build it with scripts/build-web`);
  mkdirSync(artifacts, { recursive: true });
  server = spawn(process.execPath, [join(root, 'scripts/static-server.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  address = await new Promise((resolve) => server.stdout.once('data', (line) => resolve(line.toString().trim())));
  browser = await Browser.launch();
});

after(async () => {
  if (browser) {
    await browser.close();
    writeFileSync(join(artifacts, 'chromium-stderr.txt'), browser.stderr);
  }
  if (server) server.kill();
});

// The native program's screenshots with the same keys (and options), as RGB bytes.
function NativeFrames(keys, holdsMs, name, options = []) {
  const args = ['--headless', ...options];
  for (const key of keys) args.push('--key', key);
  const files = holdsMs.map((ms) => join(artifacts, `${name}-native-${ms}ms.png`));
  holdsMs.forEach((ms, i) => args.push('--screenshot-at', `${ms}ms`, files[i]));
  execFileSync(nocarrier, args, { cwd: join(root, 'documents'), stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
  return files.map((file) => execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 24 }));
}

// The native frame of a visitor's run at `atDots`, with the keys of the page's key log at the
// virtual times the page's machine took them, as RGB bytes.
function NativeFrameOfVisit(keys, atDots, name) {
  const file = join(artifacts, `${name}-native.png`);
  execFileSync(nativeFrame, [String(atDots), file, ...keys.map(([dots, keystroke, isBreak]) => `${dots}:${keystroke}:${isBreak}`)],
    { stdio: ['ignore', 'ignore', 'inherit'], timeout: 60000 });
  return execFileSync('convert', [file, '-depth', '8', 'rgb:-'], { maxBuffer: 1 << 24 });
}

async function CanvasRgba(page) {
  const base64 = await page.evaluate(`(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return btoa(text);
  })()`);
  return Buffer.from(base64, 'base64');
}

// Where the canvas differs from the native picture: the count and the first pixel, or null.
function Difference(rgba, rgb) {
  let count = 0;
  let first = null;
  for (let p = 0; p < kWidth * kHeight; ++p) {
    if (rgba[4 * p] !== rgb[3 * p] || rgba[4 * p + 1] !== rgb[3 * p + 1] || rgba[4 * p + 2] !== rgb[3 * p + 2]) {
      if (first === null) first = `(${p % kWidth},${Math.floor(p / kWidth)})`;
      ++count;
    }
  }
  return count ? `${count} pixels differ, the first at ${first}` : null;
}

function SaveCanvas(rgba, file) {
  writeFileSync(file + '.rgba', rgba);
  execFileSync('convert', ['-size', `${kWidth}x${kHeight}`, '-depth', '8', `rgba:${file}.rgba`, file]);
}

async function OpenPage(query) {
  const page = await browser.newPage();
  await page.open(address + query);
  return page;
}

const status = (field) => `window.nocarrierStatus && nocarrierStatus().${field}`;

// Waits for the page's hold number `count` (at the first frame at or after `ms`, or at the last
// frame) and until the canvas shows the frame it holds.
async function WaitForHold(page, count, ms) {
  const held = await page.waitFor(`${status('holds')} >= ${count} && nocarrierStatus().heldFrameMs`, { what: `the hold at ${ms} ms` });
  await page.waitFor(`nocarrierStatus().drawnFrameMs === ${held}`, { what: `the frame at ${held} ms on the canvas` });
  return held;
}

describe('the page against the native program', () => {
  // Login, the raster bar, introduction, menu, the tour with its login scene, leaving, credits.
  const keys = ['18s=x', '22s=q', '31s=5', '31.1s=Enter', '36s=6', '36.1s=Enter', '88s=z'];
  const holdsMs = [5000, 17500, 23000, 29500, 33000, 40000, 50000, 70000, 86000, 120000];

  // Each well inside ctest's limit, so that a page that stops answering fails with what it did.
  const limit = { timeout: 120000 };

  it('shows the native pixels at every hold of a walk from the login to the credits, and ends with 0', limit, async () => {
    const native = NativeFrames(keys, holdsMs, 'walk');
    // Four times real time: the same frames, sooner.
    const page = await OpenPage('?speed=4&' + keys.map((k) => 'key=' + encodeURIComponent(k)).concat(holdsMs.map((ms) => `hold=${ms}ms`)).join('&'));
    for (let i = 0; i < holdsMs.length; ++i) {
      await WaitForHold(page, i + 1, holdsMs[i]);
      const canvas = await CanvasRgba(page);
      const difference = Difference(canvas, native[i]);
      if (difference) SaveCanvas(canvas, join(artifacts, `walk-page-${holdsMs[i]}ms.png`));
      assert.equal(difference, null, `at ${holdsMs[i]} ms (see ${artifacts})`);
      await page.evaluate('nocarrierResume()');
    }
    assert.equal(await page.waitFor(`${status('exitCode')} !== null && nocarrierStatus().exitCode + 1`) - 1, 0);
    assert.deepEqual(page.errors, []);
  });

  it('draws at most once per display refresh while the program publishes four times as many frames', limit, async () => {
    // The raster bar at four times real time, with no key to end it: every frame changes.
    const page = await OpenPage('?speed=4');
    await page.waitFor(`${status('drawnFrameMs')} > 17000`, { what: 'the raster bar' });
    const sample = `(() => { const s = nocarrierStatus(); return [performance.now(), s.draws, s.drawnFrameMs, s.refreshPeriodMs]; })()`;
    const [t0, draws0, frame0] = await page.evaluate(sample);
    await new Promise((resolve) => setTimeout(resolve, 2000));
    const [t1, draws1, frame1, periodMs] = await page.evaluate(sample);
    const refreshes = (t1 - t0) / periodMs;
    const published = (frame1 - frame0) / (1000 / 70);
    assert.ok(published > 2 * refreshes, `the program published ${published} frames in ${refreshes} refreshes`);
    assert.ok(draws1 - draws0 <= refreshes + 1, `${draws1 - draws0} drawings in ${refreshes} refreshes`);
    assert.ok(draws1 - draws0 >= refreshes / 4, `${draws1 - draws0} drawings in ${refreshes} refreshes`);
    assert.deepEqual(page.errors, []);
  });

  it('opens a document typed for at the menu in the viewer, closes it with Esc, and breaks with Ctrl-C', limit, async () => {
    const page = await OpenPage('?speed=4&key=18s=x&key=22s=q&hold=31s');
    await WaitForHold(page, 1, 31000);
    // The page's own keys, typed while the picture is held: they wait in the keyboard.
    await page.press('1');
    await page.press('Enter');
    await page.evaluate('nocarrierResume()');
    const name = await page.waitFor(status('documentName'), { what: 'the document viewer' });
    assert.equal(name, 'sux1.dat');
    const text = await page.evaluate(status('documentText'));
    const asciiLines = readFileSync(join(root, 'documents/sux1.dat'), 'latin1').split(/\r?\n/).filter((l) => /^[\x20-\x7e]{8,}$/.test(l));
    assert.ok(asciiLines.length > 0);
    for (const line of asciiLines) assert.ok(text.includes(line), `the viewer shows "${line}"`);
    await page.press('Escape');
    await page.waitFor(`${status('documentName')} === null`, { what: 'the viewer to close' });
    // The menu is back: Ctrl-C is Ctrl-Break, which ends the program with 255.
    const afterViewer = await page.evaluate(status('drawnFrameMs'));
    await page.waitFor(`nocarrierStatus().drawnFrameMs > ${afterViewer + 2000}`, { what: 'the program going on' });
    await page.press('c', { ctrl: true });
    assert.equal(await page.waitFor(`${status('exitCode')} !== null && nocarrierStatus().exitCode + 1`) - 1, 255);
    // Play again: the program starts afresh.
    await page.evaluate(`document.getElementById('play-again').click()`);
    await page.waitFor(`${status('exitCode')} === null && nocarrierStatus().drawnFrameMs < 1000`, { what: 'the program to start again' });
    assert.deepEqual(page.errors, []);
  });
});

describe('the page on a phone', () => {
  const limit = { timeout: 120000 };

  it("takes the menu's keys from the touch row and shows a document in its 80 columns, no line broken", limit, async () => {
    const page = await browser.newPage();
    await page.setViewport(360, 740, { mobile: true });
    await page.open(address + '?speed=4&key=18s=x&key=22s=q&hold=31s');
    await WaitForHold(page, 1, 31000);
    // "12" would leave the menu: the Backspace makes it 2, the second document.
    for (const key of ['1', 'Backspace', '2', 'Enter']) await page.tap(`#touch button[data-key="${key}"]`);
    await page.evaluate('nocarrierResume()');
    assert.equal(await page.waitFor(status('documentName'), { what: 'the document viewer' }), 'sux2.dat');
    const layout = await page.evaluate(`(() => {
      const text = document.getElementById('viewer-text');
      const node = text.firstChild;
      const broken = [];
      let start = 0;
      for (const line of node.data.split('\\n')) {
        if (line.trim()) {
          const range = document.createRange();
          range.setStart(node, start);
          range.setEnd(node, start + line.length);
          if (range.getClientRects().length !== 1) broken.push(line);
        }
        start += line.length + 1;
      }
      return { broken, scrollWidth: text.scrollWidth, clientWidth: text.clientWidth, fontPx: parseFloat(getComputedStyle(text).fontSize),
               boxHeight: document.getElementById('viewer-box').getBoundingClientRect().height,
               room: document.getElementById('touch').getBoundingClientRect().top };
    })()`);
    assert.deepEqual(layout.broken, [], 'lines wrapped in the viewer');
    assert.ok(layout.scrollWidth <= layout.clientWidth, `the 80 columns fit the width (${layout.scrollWidth} > ${layout.clientWidth})`);
    assert.ok(layout.fontPx >= 6, `the text at ${layout.fontPx} px`);
    // The player bar and the credit make way: the document has nearly all above the touch keys.
    assert.ok(layout.boxHeight >= 0.85 * layout.room, `the document ${layout.boxHeight} px high of ${layout.room}`);
    await page.tap('#touch button[data-key="Escape"]');
    await page.waitFor(`${status('documentName')} === null`, { what: 'the viewer to close' });
    assert.deepEqual(page.errors, []);
  });
});

describe('the picture at every size', () => {
  // Phones upright and on their side, a laptop, a short desktop window: the bars wrap into more
  // or fewer rows, and the picture takes what they leave.
  const sizes = [
    [360, 740, true],
    [740, 360, true],
    [320, 568, true],
    [1280, 800, false],
    [1000, 420, false],
  ];

  it('is whole, 4:3, as large as the room beside the bars allows, under none of them, smoothed only when shown smaller', { timeout: 60000 }, async () => {
    for (const [width, height, mobile] of sizes) {
      const page = await browser.newPage();
      await page.setViewport(width, height, { mobile });
      await page.open(address);
      await page.waitFor(`${status('firstFrameMs')} !== null`, { what: 'the first frame' });
      const layout = await page.evaluate(`(() => {
        const box = (id) => document.getElementById(id).getBoundingClientRect();
        const bars = ['player', 'touch', 'credit'].map(box).filter((r) => r.height > 0);
        // The room: the stage inside its padding.
        const stage = box('stage');
        const padding = parseFloat(getComputedStyle(document.getElementById('stage')).padding) || 0;
        const room = { top: stage.top + padding, bottom: stage.bottom - padding, left: stage.left + padding,
                       right: stage.right - padding, width: stage.width - 2 * padding, height: stage.height - 2 * padding };
        return { screen: box('screen').toJSON(), stage: room, bars: bars.map((r) => r.toJSON()),
                 pixelRatio: devicePixelRatio, rendering: getComputedStyle(document.getElementById('screen')).imageRendering,
                 scrollHeight: document.documentElement.scrollHeight, scrollWidth: document.documentElement.scrollWidth };
      })()`);
      const where = `at ${width}x${height}`;
      const { screen, stage } = layout;
      assert.ok(layout.scrollHeight <= height && layout.scrollWidth <= width, `${where}: the page fits without scrolling`);
      assert.ok(screen.top >= stage.top - 0.5 && screen.bottom <= stage.bottom + 0.5 &&
                screen.left >= stage.left - 0.5 && screen.right <= stage.right + 0.5, `${where}: the picture inside its room`);
      for (const bar of layout.bars) {
        assert.ok(screen.bottom <= bar.top + 0.5 || screen.top >= bar.bottom - 0.5, `${where}: a bar over the picture`);
      }
      assert.ok(Math.abs(screen.width / screen.height - 4 / 3) < 0.01, `${where}: 4:3`);
      assert.ok(Math.abs(screen.width - stage.width) < 1 || Math.abs(screen.height - stage.height) < 1,
        `${where}: ${screen.width}x${screen.height} in a room of ${stage.width}x${stage.height}`);
      // Nearest-neighbour scaling below the picture's own size drops whole columns of pixels.
      const smaller = screen.width * layout.pixelRatio < kWidth;
      assert.equal(layout.rendering === 'auto', smaller, `${where}: ${layout.rendering} at ${screen.width} px x ${layout.pixelRatio}`);
      assert.deepEqual(page.errors, []);
      await page.close();
    }
  });
});

describe('keys typed ahead of the viewer', () => {
  it('an Esc typed while the program fades to the viewer closes it as it opens, and the next entry is clean', { timeout: 120000 }, async () => {
    // The first document chosen at 31 s, Esc during its blackout, then the second.
    const keys = ['18s=x', '22s=q', '31s=1', '31.1s=Enter', '32s=Esc', '40s=2', '40.1s=Enter'];
    const page = await OpenPage('?speed=4&' + keys.map((k) => 'key=' + encodeURIComponent(k)).join('&'));
    await page.waitFor(`${status('documentName')} === 'sux2.dat'`, { what: 'the second document in the viewer' });
    assert.deepEqual(await page.evaluate(status('documentsShown')), ['sux2.dat']);
    assert.deepEqual(page.errors, []);
  });
});

describe("the site's link preview and icons", () => {
  // A PNG's size from its header.
  const PngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];

  it('names a description, and every picture it names is there at its stated size', async () => {
    const html = await (await fetch(address)).text();
    const meta = (key) => (html.match(new RegExp(`<meta (?:name|property)="${key}" content="([^"]*)"`)) || [])[1];
    assert.ok(meta('description')?.length > 40, 'a description');
    assert.equal(meta('og:description'), meta('description'));
    assert.equal(meta('twitter:card'), 'summary_large_image');
    const pictures = [
      [meta('og:image'), [Number(meta('og:image:width')), Number(meta('og:image:height'))]],
      [meta('twitter:image'), [Number(meta('og:image:width')), Number(meta('og:image:height'))]],
    ];
    for (const [tag] of html.matchAll(/<link [^>]*>/g)) {
      const attribute = (name) => (tag.match(new RegExp(`${name}="([^"]*)"`)) || [])[1];
      const rel = attribute('rel');
      if (!['icon', 'apple-touch-icon'].includes(rel)) continue;
      const sizes = attribute('sizes');
      pictures.push([attribute('href'), sizes ? sizes.split('x').map(Number) : null, rel]);
    }
    assert.ok(pictures.some(([, , rel]) => rel === 'icon'), 'a favicon');
    for (const [href, size] of pictures) {
      const response = await fetch(new URL(href, address));
      assert.equal(response.status, 200, href);
      assert.equal(response.headers.get('content-type'), 'image/png', href);
      const bytes = Buffer.from(await response.arrayBuffer());
      if (size) assert.deepEqual(PngSize(bytes), size, href);
    }
    // What the browser asks for by itself (the favicon) is there too.
    const page = await OpenPage('');
    await page.waitFor(`${status('firstFrameMs')} !== null`, { what: 'the first frame' });
    await page.evaluate('new Promise((resolve) => setTimeout(resolve, 500))');
    assert.deepEqual(page.failedRequests, []);
  });
});

describe('the page to a screen reader and the keyboard', () => {
  const limit = { timeout: 120000 };
  const axeSource = join(root, 'tests/web/node_modules/axe-core/axe.min.js');

  // axe-core's findings of WCAG level A and AA and of its best practices, as "rule: element".
  async function AuditFindings(page) {
    if (!existsSync(axeSource)) throw new Error(`no ${axeSource}: scripts/setup installs it from the npm registry`);
    if (!(await page.evaluate('typeof axe !== "undefined"'))) await page.evaluate(readFileSync(axeSource, 'utf8'));
    return page.evaluate(`axe.run(document, { runOnly: { type: 'tag',
        values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'wcag22aa', 'best-practice'] } })
      .then((results) => results.violations.flatMap((v) => v.nodes.map((n) => v.id + ': ' + n.target.join(' '))))`);
  }

  // The rows of a page source that are words alone (no drawing characters), as a screen reader
  // should be given them.
  function WordRows(pageSource) {
    const source = readFileSync(join(root, 'pages/art', pageSource), 'utf8');
    const glyphs = source.slice(source.indexOf('[glyphs]'), source.indexOf('[foreground]')).split('\n').slice(1);
    return glyphs.map((row) => row.slice(1, -1).replace(/^\s*│|│\s*$/g, '').trim().replace(/\s+/g, ' '))
      .filter((row) => row.split(' ').length >= 3 && !/[\u2500-\u25ff]/.test(row));
  }

  it('finds no violation at the login, the menu and a document in the viewer', limit, async () => {
    const page = await OpenPage('?speed=4&key=18s=x&key=22s=q&key=31s=3&key=31.1s=Enter&hold=5s&hold=31s');
    await WaitForHold(page, 1, 5000);
    // The player bar shown, as it is while it has the focus.
    await page.evaluate(`document.getElementById('pause').focus()`);
    await page.waitFor(`getComputedStyle(document.getElementById('player')).opacity === '1'`, { what: 'the player bar' });
    assert.deepEqual(await AuditFindings(page), [], 'at the login');
    await page.evaluate(`document.getElementById('screen').focus()`);
    await page.evaluate('nocarrierResume()');
    await WaitForHold(page, 2, 31000);
    assert.deepEqual(await AuditFindings(page), [], 'at the menu');
    await page.evaluate('nocarrierResume()');
    await page.waitFor(status('documentName'), { what: 'the document viewer' });
    assert.deepEqual(await AuditFindings(page), [], 'with a document in the viewer');

    // The viewer is a modal dialog holding the focus: its text, scrolled by the keyboard, and its
    // close button; the page behind is out of reach.
    const focus = 'document.activeElement.id';
    assert.equal(await page.evaluate(focus), 'viewer-text');
    await page.press('PageDown');
    await page.waitFor(`document.getElementById('viewer-text').scrollTop > 0`, { what: 'PageDown to scroll the document' });
    const reached = new Set();
    for (let i = 0; i < 6; ++i) {
      await page.press('Tab');
      reached.add(await page.evaluate(focus));
    }
    assert.deepEqual([...reached].sort(), ['viewer-close', 'viewer-text']);
    assert.equal(await page.evaluate(`document.getElementById('viewer').getAttribute('aria-modal')`), 'true');
    assert.ok(await page.evaluate(`['screen', 'player'].every((id) => document.getElementById(id).inert)`));
    await page.press('Escape');
    await page.waitFor(`${status('documentName')} === null && document.activeElement.id === 'screen'`, { what: 'the focus back on the screen' });
    assert.ok(!(await page.evaluate(`document.getElementById('player').inert`)));
    assert.deepEqual(page.errors, []);
  });

  it('reads out the words of the introduction while it is up', limit, async () => {
    const page = await OpenPage('?speed=4&key=18s=x&hold=29s');
    await WaitForHold(page, 1, 29000);
    const region = await page.evaluate(`(() => {
      const region = document.getElementById('spoken');
      return { live: region.getAttribute('aria-live'), text: region.textContent };
    })()`);
    assert.equal(region.live, 'polite');
    const rows = WordRows('intro.page');
    assert.ok(rows.length >= 5, rows.join('\n'));
    const spoken = region.text.replace(/\s+/g, ' ');
    for (const row of rows) assert.ok(spoken.includes(row), `"${row}" in the live region: "${region.text}"`);
    assert.ok(!/[\u2500-\u259f]/.test(region.text), `no box or block characters read out: "${region.text}"`);
    assert.deepEqual(page.errors, []);
  });

  it("reaches every control with Tab, shows where the focus is, and keeps the PC's keys off the controls", limit, async () => {
    const page = await OpenPage('?speed=4');
    await page.waitFor(`${status('firstFrameMs')} !== null`, { what: 'the first frame' });
    assert.equal(await page.evaluate('document.documentElement.lang'), 'en');
    assert.ok((await page.evaluate('document.title')).includes('NO CARRIER'));
    const controls = await page.evaluate(`[...document.querySelectorAll('button:enabled, select, a, canvas')]
      .filter((e) => e.getClientRects().length && !e.closest('.overlay:not(.shown)')).map((e) => e.id || e.textContent.trim())`);
    const reached = new Map();
    for (let i = 0; i < 2 * controls.length; ++i) {
      await page.press('Tab');
      const [id, outline] = await page.evaluate(`(() => {
        const e = document.activeElement;
        const style = getComputedStyle(e);
        return [e.id || e.textContent.trim(), style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) >= 2];
      })()`);
      reached.set(id, outline);
    }
    for (const control of controls) {
      assert.ok(reached.has(control), `Tab reaches ${control}`);
      assert.ok(reached.get(control), `${control} shows its focus`);
    }
    // Enter on the focused mute button presses the button, not the PC's Enter.
    await page.evaluate(`document.getElementById('mute').focus()`);
    const presses = await page.evaluate('nocarrierStatus().keysPressed');
    await page.press('Enter');
    assert.equal(await page.evaluate(`document.getElementById('mute').getAttribute('aria-pressed')`), 'true');
    assert.equal(await page.evaluate('nocarrierStatus().keysPressed'), presses);
    assert.deepEqual(page.errors, []);
  });
});

describe('the player bar', () => {
  const limit = { timeout: 120000 };
  const barShown = `getComputedStyle(document.getElementById('player')).opacity === '1'`;
  const drawnMs = status('drawnFrameMs');
  const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  it('works with the keyboard on a desktop: shown with the focus or the pointer, pause, speed, restart', limit, async () => {
    const page = await browser.newPage();
    await page.setViewport(1280, 800);
    await page.open(address);
    await page.waitFor(`${drawnMs} > 1000`, { what: 'the program going' });
    assert.equal(await page.evaluate(`getComputedStyle(document.getElementById('player')).opacity`), '0');
    // The pointer over the page shows it.
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: 640, y: 300 });
    await page.waitFor(barShown, { what: 'the bar under the pointer' });
    await page.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x: -1, y: -1 });

    // From the screen, Tab reaches the pause button, and the bar shows.
    await page.evaluate(`document.getElementById('screen').focus()`);
    await page.press('Tab');
    assert.equal(await page.evaluate('document.activeElement.id'), 'pause');
    await page.waitFor(barShown, { what: 'the bar with the focus' });
    await page.press('Enter');
    assert.equal(await page.evaluate(status('paused')), true);
    const pausedAt = await page.evaluate(drawnMs);
    await pause(1000);
    assert.equal(await page.evaluate(drawnMs), pausedAt, 'the picture holds while paused');
    await page.press('Enter');
    await page.waitFor(`${drawnMs} > ${pausedAt + 500}`, { what: 'the program going on' });

    // The speed, chosen with the keyboard: twice real time.
    await page.evaluate(`document.getElementById('speed').focus()`);
    await page.press('ArrowDown');
    assert.equal(await page.evaluate(`document.getElementById('speed').value`), '2');
    const [wall0, virtual0] = await page.evaluate(`[performance.now(), ${drawnMs}]`);
    await pause(2000);
    const [wall1, virtual1] = await page.evaluate(`[performance.now(), ${drawnMs}]`);
    assert.ok(virtual1 - virtual0 > 1.5 * (wall1 - wall0), `${virtual1 - virtual0} ms of the show in ${wall1 - wall0} ms`);

    // Restart: the program from its start.
    await page.evaluate(`document.getElementById('restart').focus()`);
    await page.press('Enter');
    await page.waitFor(`${status('runs')} === 2 && ${drawnMs} < 1000`, { what: 'the program to start again' });
    assert.deepEqual(page.errors, []);
  });

  it('works with touch on a phone: a tap shows it, its buttons pause and play', limit, async () => {
    const page = await browser.newPage();
    await page.setViewport(360, 740, { mobile: true });
    await page.open(address);
    await page.waitFor(`${drawnMs} > 500`, { what: 'the program going' });
    await page.tap('#screen');
    await page.waitFor(barShown, { what: 'the bar after a tap' });
    await page.tap('#pause');
    assert.equal(await page.evaluate(status('paused')), true);
    assert.equal(await page.evaluate(`document.getElementById('pause').textContent`), 'play');
    const pausedAt = await page.evaluate(drawnMs);
    await pause(1000);
    assert.equal(await page.evaluate(drawnMs), pausedAt);
    await page.tap('#pause');
    await page.waitFor(`${drawnMs} > ${pausedAt + 300}`, { what: 'the program going on' });
    // The demo instead of the visitor's own run.
    await page.evaluate(`(() => { const mode = document.getElementById('mode'); mode.value = 'demo'; mode.dispatchEvent(new Event('change')); })()`);
    await page.waitFor(`${status('demo')} && ${status('runs')} === 2 && ${drawnMs} < 1000`, { what: 'the demo from its start' });
    assert.equal(await page.evaluate(`document.getElementById('copy-link').disabled`), false);
    assert.deepEqual(page.errors, []);
  });

  it('opens a #t= link at its moment of the demo with the native frames, and copies a link to the moment shown', limit, async () => {
    const [native41, native57] = NativeFrames([], [41000, 57000], 'link', ['--demo']);
    const page = await OpenPage('?hold=41s#t=40');
    const held = await WaitForHold(page, 1, 41000);
    // The first frame drawn is the one on the screen at 40 s: nothing before it.
    assert.ok(await page.evaluate(`${status('firstDrawnFrameMs')} > 40000 - 1000 / 70`), 'nothing before the moment is drawn');
    assert.equal(Difference(await CanvasRgba(page), native41), null, 'at 41 s');
    // "copy link" names the moment on the canvas; the link opens there.
    await page.evaluate(`document.getElementById('copy-link').click()`);
    const link = await page.waitFor(status('copiedLink'), { what: 'the link' });
    assert.equal(new URL(link).hash, `#t=${Math.floor(held / 100) / 10}`);
    // A link typed into the address bar of an open page goes there too.
    await page.evaluate(`location.hash = 't=56.5'`);
    await page.waitFor(`${status('runs')} === 2 && ${drawnMs} >= 57000`, { what: 'the second link\'s moment' });
    const again = await OpenPage('?hold=57s#t=56.5');
    await WaitForHold(again, 1, 57000);
    assert.equal(Difference(await CanvasRgba(again), native57), null, 'at 57 s');
    assert.deepEqual(page.errors, []);
    assert.deepEqual(again.errors, []);
  });

  it("lists the demo's chapters and plays the one chosen from its start", limit, async () => {
    const page = await OpenPage('?demo');
    await page.waitFor(`document.getElementById('chapters').options.length > 1`, { what: 'the chapter list' });
    const chapters = await page.evaluate(`[...document.getElementById('chapters').options].slice(1).map((o) => [Number(o.dataset.ms), o.textContent])`);
    const names = chapters.map(([, text]) => text.replace(/^\d+:\d\d /, ''));
    assert.deepEqual(names.slice(0, 5), ['Login', 'Title', 'Introduction', 'Menu', 'Tour 1']);
    assert.deepEqual(names.slice(-3), ['Menu', 'Epilogue', 'Credits']);
    assert.ok(chapters.every(([ms], i) => i === 0 || ms > chapters[i - 1][0]), 'in the order of the show');
    const [tourMs] = chapters[names.indexOf('Tour 1')];
    await page.evaluate(`(() => { const list = document.getElementById('chapters'); list.selectedIndex = ${names.indexOf('Tour 1') + 1}; list.dispatchEvent(new Event('change')); })()`);
    const first = await page.waitFor(`${status('demo')} && ${status('runs')} === 2 && ${drawnMs} >= ${tourMs - 15} && ${drawnMs}`, { what: 'the tour chapter' });
    assert.ok(first < tourMs + 2000, `the chapter from its start (${first} ms for ${tourMs} ms)`);
    assert.deepEqual(page.errors, []);
  });

  it('loads offline after one visit, and can be installed', limit, async () => {
    // A server of its own, stopped after the first visit.
    const own = spawn(process.execPath, [join(root, 'scripts/static-server.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    const ownAddress = await new Promise((resolve) => own.stdout.once('data', (line) => resolve(line.toString().trim())));
    const page = await browser.newPage();
    try {
      await page.open(ownAddress);
      await page.waitFor(`navigator.serviceWorker.controller !== null || navigator.serviceWorker.ready.then(() => false)`, { what: 'the service worker' });
      await page.evaluate('navigator.serviceWorker.ready.then(() => true)');
      const { installabilityErrors } = await page.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, []);
    } finally {
      own.kill();
    }
    await new Promise((resolve) => own.once('exit', resolve));
    await page.send('Page.reload', { ignoreCache: false });
    await page.waitFor(`${status('firstFrameMs')} !== null && ${drawnMs} > 500`, { what: 'the page, offline' });
    assert.equal(await page.evaluate(`document.getElementById('poster')`), null);
  });
});

describe('reduced motion', () => {
  const limit = { timeout: 120000 };
  // The title's fade and the raster bar over the title.
  const holdsMs = [15500, 16000, 18000, 18300];
  const query = '?speed=4&' + holdsMs.map((ms) => `hold=${ms}ms`).join('&');
  const pressed = `document.getElementById('reduce-motion').getAttribute('aria-pressed')`;

  async function PageWithMotion(preference, search) {
    const page = await browser.newPage();
    await page.emulateMedia([{ name: 'prefers-reduced-motion', value: preference }]);
    await page.open(address + search);
    return page;
  }
  async function HeldCanvases(page) {
    const canvases = [];
    for (let i = 0; i < holdsMs.length; ++i) {
      await WaitForHold(page, i + 1, holdsMs[i]);
      canvases.push(await CanvasRgba(page));
      await page.evaluate('nocarrierResume()');
    }
    return canvases;
  }

  it("follows the system's preference: through the fade and the bar the canvas holds the native settled picture", limit, async () => {
    const native = NativeFrames([], holdsMs, 'still', ['--reduce-motion']);
    assert.ok(native[0].equals(native[1]) && native[2].equals(native[3]), 'the native pictures hold still');
    const page = await PageWithMotion('reduce', query);
    const canvases = await HeldCanvases(page);
    canvases.forEach((canvas, i) => assert.equal(Difference(canvas, native[i]), null, `at ${holdsMs[i]} ms`));
    assert.equal(await page.evaluate(pressed), 'true');
    assert.deepEqual(page.errors, []);
  });

  it('moves without it; the toggle in the bar turns it on from the keyboard and is kept for the next visit', limit, async () => {
    const page = await PageWithMotion('no-preference', query);
    let again = null;
    try {
      const canvases = await HeldCanvases(page);
      assert.ok(!canvases[0].equals(canvases[1]), 'the fade moves');
      assert.ok(!canvases[2].equals(canvases[3]), 'the bar moves');
      assert.equal(await page.evaluate(pressed), 'false');

      // The bar goes on; the toggle, labelled and in the bar, pressed with Enter, holds it still.
      const toggle = await page.evaluate(`(() => {
        const toggle = document.getElementById('reduce-motion');
        return { inBar: toggle.closest('#player') !== null, label: toggle.textContent.trim() };
      })()`);
      assert.deepEqual(toggle, { inBar: true, label: 'reduce motion' });
      await page.evaluate(`document.getElementById('reduce-motion').focus()`);
      await page.press('Enter');
      assert.equal(await page.evaluate(pressed), 'true');
      const fromMs = await page.evaluate(status('drawnFrameMs'));
      await page.waitFor(`${status('drawnFrameMs')} > ${fromMs + 300}`, { what: 'the bar going on' });
      const first = await CanvasRgba(page);
      const firstMs = await page.evaluate(status('drawnFrameMs'));
      await page.waitFor(`${status('drawnFrameMs')} > ${firstMs + 500}`, { what: 'the bar going on' });
      assert.ok(first.equals(await CanvasRgba(page)), 'the bar as the still title');

      // Kept: the next visit plays with it on though the system asks for motion.
      again = await browser.newPage();
      await again.emulateMedia([{ name: 'prefers-reduced-motion', value: 'no-preference' }]);
      await again.open(address + '?speed=4');
      await again.waitFor(`${status('firstFrameMs')} !== null`, { what: 'the first frame' });
      assert.equal(await again.evaluate(pressed), 'true');
      assert.equal(await again.evaluate(status('reduceMotion')), true);
      assert.deepEqual(page.errors, []);
      assert.deepEqual(again.errors, []);
    } finally {
      // The other tests' visits follow their system again.
      await page.evaluate(`localStorage.removeItem('nocarrier-reduce-motion')`).catch(() => {});
    }
  });
});

describe("the chapters of the visitor's own run", () => {
  const drawnMs = status('drawnFrameMs');
  const chaptersNow = `[...document.getElementById('chapters').options].slice(1).map((o) =>
    ({ name: o.textContent.replace(/^\\d+:\\d\\d /, ''), ms: Number(o.dataset.ms), dots: Number(o.dataset.dots) }))`;
  const Names = (chapters) => chapters.map((chapter) => chapter.name);
  const WaitForChapters = (page, names) => page.waitFor(
    `JSON.stringify(${chaptersNow}.map((c) => c.name)) === ${JSON.stringify(JSON.stringify(names))} && ${chaptersNow}`,
    { what: `the chapters ${names.join(', ')}` });
  const Click = (page, id) => page.evaluate(`document.getElementById('${id}').click()`);
  async function Choose(page, index) {
    await page.evaluate(`(() => {
      const list = document.getElementById('chapters');
      list.selectedIndex = ${index + 1};
      list.dispatchEvent(new Event('change'));
    })()`);
  }

  it('lists them as they come and goes back to one with the keys typed before it, as the native frame at its start', { timeout: 180000 }, async () => {
    const page = await OpenPage('?speed=4');
    // The raster bar ended with a key, the introduction with a digit and 15 blanks, one more
    // than the keyboard holds (a beep), the menu with Enter: the first document.
    await page.waitFor(`${drawnMs} > 17000`, { what: 'the raster bar' });
    await page.press('x');
    const [, , intro] = await WaitForChapters(page, ['Login', 'Title', 'Introduction']);
    await page.waitFor(`${drawnMs} > ${intro.ms + 1000}`, { what: 'the introduction' });
    await Click(page, 'pause');
    for (const key of ['1', ...' '.repeat(15)]) await page.press(key);
    await Click(page, 'pause');
    await page.waitFor(`${status('beeps')} === 1`, { what: 'the beep of a full keyboard' });
    const [, , , menu] = await WaitForChapters(page, ['Login', 'Title', 'Introduction', 'Menu']);
    // Once the menu has taken what the keyboard holds: an Enter before would find it full.
    await page.waitFor(`${drawnMs} > ${menu.ms + 3000}`, { what: 'the menu' });
    await page.press('Enter');
    await page.waitFor(`${status('documentName')} === 'sux1.dat'`, { what: 'the document viewer' });
    // The pointer over the page shows the bar: the chapter under way is the document, though the
    // picture stands while it is open.
    await page.hover('#stage');
    await page.waitFor(`document.getElementById('chapters').selectedOptions[0].textContent.endsWith(' Document sux1.dat')`,
      { what: 'the document as the chapter under way' });
    await page.press('Escape');
    const before = await WaitForChapters(page, ['Login', 'Title', 'Introduction', 'Menu', 'Document sux1.dat', 'Menu']);
    assert.ok(before.every((chapter, i) => i === 0 || chapter.dots >= before[i - 1].dots), 'in the order of the show');

    // Paused, the menu shown again after the document: the run from its start, free through the
    // document (not shown again) and the beep (not sounded again), stops at the chapter's start.
    await Click(page, 'pause');
    await Choose(page, 5);
    await page.waitFor(`${status('seeks')} === 1 && ${drawnMs} === ${before[5].ms}`, { what: "the menu's second start" });
    const keys = await page.evaluate('nocarrierTypedKeys()');
    assert.equal(keys.length, 18, 'x, 1, 15 blanks and Enter');
    let canvas = await CanvasRgba(page);
    let difference = Difference(canvas, NativeFrameOfVisit(keys, before[5].dots, 'visit-menu'));
    if (difference) SaveCanvas(canvas, join(artifacts, 'visit-menu-page.png'));
    assert.equal(difference, null, "at the menu's second start");
    assert.deepEqual(await page.evaluate(status('documentsShown')), ['sux1.dat']);
    assert.equal(await page.evaluate(status('beeps')), 1);
    assert.deepEqual(Names(await page.evaluate(chaptersNow)), Names(before), 'the chapters found again on the way');

    // Further back, to the introduction, with reduced motion on: the keys typed after its start
    // are forgotten, and the first frame there shows as a run's first frame does (not the
    // screen held from before).
    await Click(page, 'reduce-motion');
    await Choose(page, 2);
    await page.waitFor(`${status('seeks')} === 2 && ${drawnMs} === ${intro.ms}`, { what: "the introduction's start" });
    const keysThen = await page.evaluate('nocarrierTypedKeys()');
    assert.deepEqual(keysThen, keys.slice(0, 1), 'the x of the raster bar only');
    canvas = await CanvasRgba(page);
    difference = Difference(canvas, NativeFrameOfVisit(keysThen, intro.dots, 'visit-intro'));
    if (difference) SaveCanvas(canvas, join(artifacts, 'visit-intro-page.png'));
    assert.equal(difference, null, "at the introduction's start");
    assert.deepEqual(Names(await page.evaluate(chaptersNow)), ['Login', 'Title', 'Introduction']);
    await Click(page, 'reduce-motion');
    await page.evaluate(`localStorage.removeItem('nocarrier-reduce-motion')`);

    // Played on from there, the visitor's next key takes the show on.
    await Click(page, 'pause');
    await page.waitFor(`${drawnMs} > ${intro.ms + 1000}`, { what: 'the introduction playing' });
    await page.press('q');
    await WaitForChapters(page, ['Login', 'Title', 'Introduction', 'Menu']);
    assert.deepEqual(page.errors, []);
  });

  it('goes back to one after the program ended, and plays on from there', { timeout: 120000 }, async () => {
    const page = await OpenPage('?speed=4');
    await page.waitFor(`${drawnMs} > 3000`, { what: 'the login' });
    await page.press('c', { ctrl: true });
    assert.equal(await page.waitFor(`${status('exitCode')} !== null && nocarrierStatus().exitCode + 1`) - 1, 255);
    const [login] = await WaitForChapters(page, ['Login']);
    await Choose(page, 0);
    await page.waitFor(`${status('seeks')} === 1 && ${status('exitCode')} === null && ${drawnMs} > ${login.ms + 2000}`,
      { what: 'the run again from the login' });
    assert.ok(!(await page.evaluate(`document.getElementById('ended').classList.contains('shown')`)), 'play again is gone');
    assert.deepEqual(await page.evaluate('nocarrierTypedKeys()'), [], 'the break is forgotten');
    assert.deepEqual(page.errors, []);
  });
});
