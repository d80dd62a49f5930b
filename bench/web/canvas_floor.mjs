// What headless chromium itself costs a page that draws at every display refresh, whatever the
// page draws: bare pages with no program, a timer turn at each refresh (60 a second), and at each
// turn one row or the whole 736x416 picture put on a desynchronized 2D canvas, as the site puts
// its changed rows. The page's main thread in CPU time (schedstat) and DevTools task time, its
// renderer process and all of chromium, % of a core; interleaved rounds, medians.
// usage: node bench/web/canvas_floor.mjs [ROUNDS] [SECONDS]   (default 3 rounds of 10 s)
import { loadavg } from 'node:os';
import { Browser } from '../../tests/web/cdp.mjs';
import { ChromiumCpuSeconds } from './chromium_cpu.mjs';

const rounds = Number(process.argv[2] || 3);
const seconds = Number(process.argv[3] || 10);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const kinds = [['timer turns only', 0], ['one row a turn', 1], ['the whole picture a turn', 416]];
const Page = (rows) => `<!doctype html><body style="margin:0;background:#000">
<canvas id="screen" width="736" height="416" style="image-rendering:pixelated;width:100%"></canvas><script>
const context = document.getElementById('screen').getContext('2d', { alpha: false, desynchronized: true });
const image = new ImageData(736, 416);
for (let i = 0; i < image.data.length; i += 4) { image.data[i] = (i >> 4) & 255; image.data[i + 3] = 255; }
const start = performance.now();
let turn = 0;
function Turn() {
  ++turn;
  if (${rows} > 0) {
    image.data[turn % 2944] ^= 1;  // a different picture each time
    context.putImageData(image, 0, 0, 0, 0, 736, ${rows});
  }
  setTimeout(Turn, Math.max(0, start + (turn + 1) * 1000 / 60 - performance.now()));
}
Turn();
</script>`;

async function Measure(rows) {
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.send('Performance.enable');
    await page.open('data:text/html,' + encodeURIComponent(Page(rows)));
    await sleep(2000);
    const task = async () => (await page.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
    const task0 = await task();
    const cpu0 = ChromiumCpuSeconds(browser);
    const t0 = Date.now();
    await sleep(seconds * 1000);
    const wall = (Date.now() - t0) / 1000;
    const task1 = await task();
    const cpu1 = ChromiumCpuSeconds(browser);
    const share = (a, b) => (b - a) / wall * 100;
    return { main: share(cpu0.main, cpu1.main), task: share(task0, task1), renderer: share(cpu0.renderer, cpu1.renderer), all: share(cpu0.all, cpu1.all) };
  } finally {
    await browser.close();
  }
}

const results = kinds.map(() => []);
for (let round = 0; round < rounds; ++round) {
  for (let k = 0; k < kinds.length; ++k) {
    const load = loadavg()[0].toFixed(1);
    const r = await Measure(kinds[k][1]);
    results[k].push(r);
    console.log(`round ${round} (load ${load}) ${kinds[k][0].padEnd(26)} main thread ${r.main.toFixed(2)} %, task time ${r.task.toFixed(2)} %, renderer ${r.renderer.toFixed(1)} %, all ${r.all.toFixed(1)} %`);
  }
}
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
for (let k = 0; k < kinds.length; ++k) {
  const m = (key) => median(results[k].map((r) => r[key]));
  console.log(`median ${kinds[k][0].padEnd(26)} main thread ${m('main').toFixed(2)} % of a core, task time ${m('task').toFixed(2)} %, renderer process ${m('renderer').toFixed(1)} %, all of chromium ${m('all').toFixed(1)} %`);
}
