// Headless chromium driven over the DevTools protocol on a pipe (--remote-debugging-pipe): no
// client library and no port. Uses the installed chromium (the Debian package); never downloads.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export class Browser {
  static async launch({ executable = process.env.CHROMIUM || '/usr/bin/chromium', args = [] } = {}) {
    const profile = mkdtempSync(join(tmpdir(), 'nocarrier-chromium-'));
    const flags = [
      '--headless=new', '--remote-debugging-pipe', `--user-data-dir=${profile}`, '--no-first-run',
      '--no-default-browser-check', '--disable-extensions', '--disable-sync', '--mute-audio',
      '--disable-background-networking', '--disable-component-update',
      ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : []),  // chromium refuses root otherwise
      ...args, 'about:blank',
    ];
    const child = spawn(executable, flags, { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
    const browser = new Browser(child, profile);
    child.stderr.on('data', (chunk) => { browser.stderr += chunk; });
    // Answers once the browser is up.
    let timer;
    const late = new Promise((_, reject) => { timer = setTimeout(() => reject(browser.Failure('did not start in 60 s')), 60000); });
    try {
      await Promise.race([browser.send('Target.getTargets'), late]);
    } catch (error) {
      await browser.close();
      throw error;
    } finally {
      clearTimeout(timer);
    }
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.stderr = '';
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    let buffered = '';
    child.stdio[4].on('data', (chunk) => {
      buffered += chunk.toString('utf8');
      let end;
      while ((end = buffered.indexOf('\0')) >= 0) {
        const message = JSON.parse(buffered.slice(0, end));
        buffered = buffered.slice(end + 1);
        this.dispatch(message);
      }
    });
    this.gone = false;
    this.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
    this.exited.then((how) => {
      this.gone = true;
      for (const { reject } of this.pending.values()) reject(this.Failure(`exited (${how})`));
      this.pending.clear();
    });
    // A write after chromium went is answered by the exit above, not by a crash of the test.
    child.stdio[3].on('error', () => {});
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      this.pending.delete(message.id);
      if (!waiting) return;
      if (message.error) waiting.reject(new Error(`${waiting.method}: ${message.error.message}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  Failure(what) { return new Error(`chromium ${what}:\n${this.stderr.slice(-2000)}`); }

  // A call chromium does not answer within `timeoutMs` (a renderer that hung or crashed) fails.
  send(method, params = {}, sessionId, timeoutMs = 60000) {
    if (this.gone) return Promise.reject(this.Failure('exited'));
    const id = this.nextId++;
    const message = { id, method, params, ...(sessionId ? { sessionId } : {}) };
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.pending.delete(id);
        reject(this.Failure(`did not answer ${method} in ${timeoutMs / 1000} s`));
      }, timeoutMs);
      const settle = (how) => (value) => { clearTimeout(timer); how(value); };
      this.pending.set(id, { resolve: settle(resolve), reject: settle(reject), method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  async newPage() {
    const { targetId } = await this.send('Target.createTarget', { url: 'about:blank' });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    return new Page(this, sessionId, targetId);
  }

  async close() {
    try {
      await Promise.race([this.send('Browser.close'), new Promise((r) => setTimeout(r, 2000))]);
    } catch { /* already gone */ }
    if (this.child.exitCode === null) this.child.kill('SIGKILL');
    await this.exited;
    // Chromium's helper processes may still write into the profile for a moment after the
    // browser has gone; removing it is retried for a while, and a folder left behind is said,
    // not taken for a failure of the page.
    try {
      rmSync(this.profile, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
    } catch (error) {
      console.error(`left the browser profile ${this.profile}: ${error.message}`);
    }
  }
}

export class Page {
  constructor(browser, sessionId, targetId) {
    this.browser = browser;
    this.sessionId = sessionId;
    this.targetId = targetId;
    this.errors = [];
    this.failedRequests = [];  // "STATUS URL" of each answer that was an error
    this.crashed = false;
    browser.listeners.push((message) => {
      if (message.sessionId !== sessionId) return;
      if (message.method === 'Inspector.targetCrashed') {
        this.crashed = true;
        this.errors.push('the page crashed');
      } else if (message.method === 'Runtime.exceptionThrown') {
        this.errors.push(message.params.exceptionDetails.exception?.description || message.params.exceptionDetails.text);
      } else if (message.method === 'Network.responseReceived' && message.params.response.status >= 400) {
        this.failedRequests.push(`${message.params.response.status} ${message.params.response.url}`);
      } else if (message.method === 'Runtime.consoleAPICalled' && ['error', 'warning'].includes(message.params.type)) {
        this.errors.push(message.params.args.map((a) => a.value ?? a.description).join(' '));
      }
    });
  }

  send(method, params) { return this.browser.send(method, params, this.sessionId); }

  // The tab closed, its program with it.
  async close() {
    await this.browser.send('Target.closeTarget', { targetId: this.targetId });
  }

  async open(url) {
    await this.send('Inspector.enable');
    await this.send('Runtime.enable');
    await this.send('Page.enable');
    await this.send('Network.enable');
    await this.send('Page.navigate', { url });
  }

  // The value of a JavaScript expression in the page (promises awaited).
  async evaluate(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (exceptionDetails) throw new Error(`${expression}: ${exceptionDetails.exception?.description || exceptionDetails.text}`);
    return result.value;
  }

  // Waits until `expression` is truthy in the page; returns its value.
  async waitFor(expression, { timeoutMs = 30000, what = expression } = {}) {
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      let value;
      try { value = await this.evaluate(expression); } catch (error) {
        if (this.browser.gone || this.crashed) throw error;
        value = undefined;
      }
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}` + (this.errors.length ? `\npage errors:\n${this.errors.join('\n')}` : ''));
      await new Promise((r) => setTimeout(r, 20));
    }
  }

  // The page as a device of this size shows it; `mobile` with touch instead of a mouse.
  async setViewport(width, height, { mobile = false } = {}) {
    await this.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: mobile ? 2 : 1, mobile });
    await this.send('Emulation.setTouchEmulationEnabled', mobile ? { enabled: true, maxTouchPoints: 1 } : { enabled: false });
  }

  // CSS media features as the page sees them, e.g. [{ name: 'prefers-reduced-motion', value: 'reduce' }];
  // set before open() for the page's first look.
  async emulateMedia(features) {
    await this.send('Emulation.setEmulatedMedia', { features });
  }

  // A finger's tap at the middle of the element `selector` names.
  async tap(selector) {
    const [x, y] = await this.evaluate(`(() => {
      const box = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return [box.left + box.width / 2, box.top + box.height / 2];
    })()`);
    await this.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await this.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  }

  // The mouse moved to the middle of the element `selector` names.
  async hover(selector) {
    const [x, y] = await this.evaluate(`(() => {
      const box = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
      return [box.left + box.width / 2, box.top + box.height / 2];
    })()`);
    await this.send('Input.dispatchMouseEvent', { type: 'mouseMoved', x, y });
  }

  // A key typed on the keyboard: `key` as KeyboardEvent.key ("x", "Enter", "Escape").
  async press(key, { ctrl = false } = {}) {
    const named = { Enter: [13, '\r'], Escape: [27, ''], Backspace: [8, ''], Tab: [9, ''], PageDown: [34, ''],
      ArrowUp: [38, ''], ArrowDown: [40, ''] };
    const [code, text] = named[key] || [key.toUpperCase().charCodeAt(0), key];
    const modifiers = ctrl ? 2 : 0;
    const typed = ctrl ? '' : text;
    await this.send('Input.dispatchKeyEvent', { type: typed ? 'keyDown' : 'rawKeyDown', key, text: typed, unmodifiedText: typed, windowsVirtualKeyCode: code, modifiers });
    await this.send('Input.dispatchKeyEvent', { type: 'keyUp', key, windowsVirtualKeyCode: code, modifiers });
  }
}
