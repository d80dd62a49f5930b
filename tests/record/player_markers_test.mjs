// A recording of the demonstration in asciinema's own web player, in headless chromium: the
// player lists a marker for each chapter of the show, by name, in the show's order.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Browser } from '../web/cdp.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const player = join(here, 'player', 'node_modules', 'asciinema-player', 'dist', 'bundle');
const artifacts = process.env.ARTIFACTS;
mkdirSync(artifacts, { recursive: true });

let browser;
after(async () => { if (browser) await browser.close(); });

test('the player lists the chapters of a recorded demonstration', async () => {
  const cast = join(artifacts, 'demo.cast');
  execFileSync(process.env.NOCARRIER, ['--demo', '--record', cast], { stdio: ['ignore', 'ignore', 'inherit'] });
  const page = join(artifacts, 'player.html');
  // Everything inline: a page from a file may not fetch another file.
  writeFileSync(page, `<!doctype html><meta charset="utf-8">
<style>${readFileSync(join(player, 'asciinema-player.css'), 'utf8')}</style>
<div id="player"></div>
<script>${readFileSync(join(player, 'asciinema-player.min.js'), 'utf8')}</script>
<script>AsciinemaPlayer.create({ data: ${JSON.stringify(readFileSync(cast, 'utf8'))} },
  document.getElementById('player'), { preload: true });</script>`);

  browser = await Browser.launch();
  const tab = await browser.newPage();
  await tab.open(`file://${page}`);
  const markers = await tab.waitFor(`(() => {
    const found = [...document.querySelectorAll('.ap-marker-container .ap-tooltip')].map((t) => t.textContent);
    return found.length ? found : null;
  })()`, { what: 'the markers on the progress bar' });
  // The player shows each marker as its time and its label.
  assert.deepEqual(markers, [
    '00:00 - Login', '00:15 - Title', '00:25 - Introduction', '00:32 - Menu', '00:40 - Tour 1', '00:43 - Tour 2',
    '00:46 - Login', '01:01 - Tour 3', '01:04 - Tour 4', '01:07 - Tour 5', '01:10 - Tour 6', '01:13 - Tour 7',
    '01:16 - Tour 8', '01:19 - Tour 9', '01:22 - Menu', '01:29 - Epilogue', '01:33 - Credits',
  ]);
  assert.deepEqual(tab.errors, []);
});
