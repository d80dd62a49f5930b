// CPU time of a headless chromium that cdp.mjs launched, from /proc: all its processes, its
// renderer processes (the pages'), and their main threads (schedstat, nanoseconds).
import { readdirSync, readFileSync } from 'node:fs';

export function ChromiumCpuSeconds(browser) {
  const ticksPerSecond = 100;
  const processes = new Map();
  for (const pid of readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const fields = readFileSync(`/proc/${pid}/stat`, 'utf8').replace(/^.*\) /, '').split(' ');
      const renderer = readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer');
      processes.set(Number(pid), { parent: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]), renderer });
    } catch { /* gone */ }
  }
  let ticks = 0;
  let rendererTicks = 0;
  let mainNanoseconds = 0;
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = processes.get(p)?.parent ?? 0) if (p === browser.child.pid) return true;
    return false;
  };
  for (const [pid, info] of processes) {
    if (!inTree(pid)) continue;
    ticks += info.ticks;
    if (!info.renderer) continue;
    rendererTicks += info.ticks;
    // The process's first thread is its main thread.
    try {
      mainNanoseconds += Number(readFileSync(`/proc/${pid}/task/${pid}/schedstat`, 'utf8').split(' ')[0]);
    } catch { /* gone */ }
  }
  return { all: ticks / ticksPerSecond, renderer: rendererTicks / ticksPerSecond, main: mainNanoseconds / 1e9 };
}
