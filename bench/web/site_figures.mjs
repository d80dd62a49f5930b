// The browser site's figures (goals: at most 1 MB transferred compressed, the first frame within
// 1 s of loading, at most 5 % of a core while playing), measured in headless chromium at speed 1:
// - transfer: each file of the site gzip-compressed (as the static server sends it), and what the
//   browser counted on the wire;
// - first frame: page time from navigation to the first frame drawn on the canvas;
// - CPU, per phase of the show: the page's main thread (CPU time from /proc schedstat, and the
//   task time DevTools counts, which is wall time and grows with the machine's load); the page's
//   renderer process (its main thread, compositor and raster threads); and all of chromium's
//   processes together (the GPU process's compositor included), from /proc.
// usage: node bench/web/site_figures.mjs [SITE]   (default: build-web/site). Takes about 45 s.
import { spawn } from 'node:child_process';
import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { Browser } from '../../tests/web/cdp.mjs';
import { ChromiumCpuSeconds } from './chromium_cpu.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
const site = process.argv[2] || join(root, 'build-web/site');

let total = 0;
let totalRaw = 0;
for (const name of readdirSync(site).sort()) {
  const bytes = readFileSync(join(site, name));
  const compressed = gzipSync(bytes, { level: 9 }).length;
  total += compressed;
  totalRaw += bytes.length;
  console.log(`transfer  ${name.padEnd(16)} ${String(bytes.length).padStart(8)} bytes, ${String(compressed).padStart(8)} gzip`);
}
console.log(`transfer  all              ${String(totalRaw).padStart(8)} bytes, ${String(total).padStart(8)} gzip (goal 1,000,000)`);

const server = spawn(process.execPath, [join(root, 'scripts/static-server.mjs'), site, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const address = await new Promise((resolve) => server.stdout.once('data', (line) => resolve(line.toString().trim())));
const browser = await Browser.launch();
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

try {
  const page = await browser.newPage();
  await page.send('Performance.enable');
  await page.send('Network.enable');
  let wire = 0;
  page.browser.listeners.push((message) => {
    if (message.sessionId === page.sessionId && message.method === 'Network.loadingFinished') wire += message.params.encodedDataLength;
  });
  const started = Date.now();
  // The bar ends at 20 s, the introduction at 26 s.
  await page.open(address + '?key=20s=x&key=26s=q' + (process.env.EXTRA || ''));
  const firstFrameMs = process.env.EXTRA ? 0 : await page.waitFor('window.nocarrierStatus && nocarrierStatus().firstFrameMs');
  console.log(`first frame ${firstFrameMs.toFixed(0)} ms after navigation (goal 1000)`);
  console.log(`transfer  on the wire      ${wire} bytes (headers included)`);

  const taskSeconds = async () => {
    const { metrics } = await page.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const phases = [
    ['login typed out', 2, 14],
    ['raster bar', 16, 20],
    ['fades to the menu', 21, 31],
    ['menu waiting', 33, 43],
  ];
  for (const [name, from, to] of phases) {
    await sleep(Math.max(0, started + from * 1000 - Date.now()));
    const task0 = await taskSeconds();
    const cpu0 = ChromiumCpuSeconds(browser);
    const t0 = Date.now();
    await sleep(started + to * 1000 - Date.now());
    const seconds = (Date.now() - t0) / 1000;
    const page_share = ((await taskSeconds()) - task0) / seconds * 100;
    const cpu1 = ChromiumCpuSeconds(browser);
    const share = (from, to) => ((to - from) / seconds * 100).toFixed(1).padStart(5);
    console.log(`cpu  ${name.padEnd(18)} page's main thread ${share(cpu0.main, cpu1.main)} % of a core (goal 5 %; DevTools task time ${page_share.toFixed(1)} %), its renderer process ${share(cpu0.renderer, cpu1.renderer)} %, all of chromium ${share(cpu0.all, cpu1.all)} %`);
  }
} finally {
  await browser.close();
  server.kill();
}
