// The site's static server: it serves the site's files and nothing outside the folder, and a
// malformed address is refused without taking the server down.
import { after, before, it } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { request } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), '..', '..');
let folder;
let server;
let address;

before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'nocarrier-static-'));
  mkdirSync(join(folder, 'site'));
  writeFileSync(join(folder, 'site', 'index.html'), '<p>the site</p>');
  writeFileSync(join(folder, 'secret.txt'), 'outside the site');
  server = spawn(process.execPath, [join(root, 'scripts/static-server.mjs'), join(folder, 'site'), '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  address = new URL(await new Promise((resolve) => server.stdout.once('data', (line) => resolve(line.toString().trim()))));
});

after(() => {
  server?.kill();
  rmSync(folder, { recursive: true, force: true });
});

// A raw request: the path exactly as written, no client-side normalising.
function Get(path) {
  return new Promise((resolve, reject) => {
    request({ host: address.hostname, port: address.port, path }, (response) => {
      let body = '';
      response.on('data', (chunk) => { body += chunk; });
      response.on('end', () => resolve({ status: response.statusCode, body }));
    }).on('error', reject).end();
  });
}

it('serves the site and refuses what lies outside it or cannot be read as an address', async () => {
  const cases = [
    ['/', 200, 'the site'],
    ['/index.html', 200, 'the site'],
    ['/missing.js', 404, null],
    ['/..%2fsecret.txt', 403, null],
    ['/%2e%2e%2fsecret.txt', 403, null],
    ['/%E0%A4%A', 400, null],
  ];
  for (const [path, status, body] of cases) {
    const answer = await Get(path);
    assert.equal(answer.status, status, path);
    if (body) assert.ok(answer.body.includes(body), path);
    assert.ok(!answer.body.includes('outside the site'), path);
  }
  // Still serving after the malformed one.
  assert.equal((await Get('/')).status, 200);
});
