// Stand-alone outputs as Windows programs, run under Wine (Debian's wine, a fresh prefix,
// on the virtual display of run.sh): the program writes its book as a web book and hands it
// to the "browser", here a stand-in that records what it is given; the web book opens in
// headless Chromium. A truncated program shows its message box (closed with Return) and
// exits 1. The Windows reader is a PE32+ program that needs system DLLs only.
// QUOBEL names the quobel program; QbkView.exe lies beside it.
import {test, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync, spawn, spawnSync} from 'node:child_process';
import {mkdtempSync, writeFileSync, readFileSync, rmSync, existsSync, realpathSync, chmodSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, dirname} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {browser, until, sleep, VIEW} from './browsers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, '..', '..');
const quobel = process.env.QUOBEL || join(source, 'build', 'quobel');
const windowsReader = join(dirname(quobel), 'QbkView.exe');
const work = mkdtempSync(join(tmpdir(), 'qbk-win-'));
const wineEnv = {...process.env, WINEPREFIX: join(work, 'prefix'), WINEDEBUG: '-all'};
const handedOver = join(work, 'browser.log');
let book;

before(() => {
  const env = {...process.env, QUOBEL_CONFIG_DIR: join(work, 'config')};
  book = join(work, 'Demo Book.exe');
  execFileSync(quobel, ['--set', `StartFile=${join(source, 'examples', 'demo', 'site', 'index.htm')}`,
    `OutputFile=${book}`, 'OutputType=0', `BrandMarkFile=${join(dirname(quobel), 'Branding', 'qmark.gif')}`,
    join(work, 'demo.qbp')], {env});
  execFileSync(quobel, ['/c', join(work, 'demo.qbp'), '--console'], {env, stdio: ['ignore', 'ignore', 'inherit']});
  // A fresh prefix whose "browser" records what it is given.
  execFileSync('wineboot', ['-i'], {env: wineEnv, stdio: 'ignore', timeout: 180000});
  const stand = join(work, 'browser.sh');
  writeFileSync(stand, `#!/bin/sh\nprintf '%s\\n' "$@" >> '${handedOver}'\n`);
  chmodSync(stand, 0o755);
  execFileSync('wine', ['reg', 'add', 'HKCU\\Software\\Wine\\WineBrowser', '/v', 'Browsers', '/t', 'REG_SZ',
    '/d', stand, '/f'], {env: wineEnv, stdio: 'ignore', timeout: 60000});
});
after(() => {
  spawnSync('wineserver', ['-k'], {env: wineEnv});
  rmSync(work, {recursive: true, force: true});
});

test('the Windows reader is a PE32+ program that needs system DLLs only', () => {
  assert.match(execFileSync('file', ['-b', windowsReader]).toString(), /^PE32\+ executable \(GUI\) x86-64/);
  const dlls = execFileSync('x86_64-w64-mingw32-objdump', ['-p', windowsReader]).toString()
    .split('\n').filter(l => /DLL Name:/.test(l)).map(l => l.split(':')[1].trim().toUpperCase()).sort();
  assert.deepEqual(dlls, ['KERNEL32.DLL', 'MSVCRT.DLL', 'SHELL32.DLL', 'USER32.DLL']);
  // The output is the reader followed by the container, which the other readers find.
  const reader = readFileSync(windowsReader), output = readFileSync(book);
  assert.ok(output.subarray(0, reader.length).equals(reader));
  assert.equal(output.subarray(reader.length, reader.length + 7).toString(), '*M2E*4A');
  assert.match(execFileSync(quobel, ['--list', book]).toString(), new RegExp(`^Container at offset ${reader.length},`));
});

test('a stand-alone output run under Wine hands its web book to the browser, which shows the start page', async () => {
  const run = spawnSync('wine', [book], {env: wineEnv, timeout: 120000, encoding: 'utf8'});
  assert.equal(run.status, 0, run.stderr);
  const url = await until(() => existsSync(handedOver) && readFileSync(handedOver, 'utf8').trim(), 'the browser hand-off');
  assert.match(url, /^file:\/\/.*\/Quobel-[^/]+\/Demo%20Book\.html$/);
  const page = realpathSync(decodeURIComponent(new URL(url).pathname));
  assert.equal(readFileSync(page).subarray(0, 15).toString(), '<!DOCTYPE html>');
  const b = browser('chromium');
  await b.start();
  try {
    await b.open(pathToFileURL(page).href);
    await until(async () => (await b.eval(`${VIEW}.title`)) === 'Quobel demo - Home', 'the start page');
    await until(() => b.eval(`${VIEW}.images[0].complete && ${VIEW}.images[0].naturalWidth > 0`), 'the logo');
    if (process.env.QUOBEL_WEB_SCREENSHOT) await b.screenshot(process.env.QUOBEL_WEB_SCREENSHOT);
  } finally {
    await b.close();
  }
});

test('a truncated stand-alone output shows its message and exits 1', async () => {
  const cut = join(work, 'cut.exe');
  const whole = readFileSync(book);
  writeFileSync(cut, whole.subarray(0, whole.length - 500));
  const child = spawn('wine', [cut], {env: wineEnv});
  let err = '';
  child.stderr.on('data', d => { err += d; });
  const exited = new Promise(r => child.on('exit', code => r(code)));
  // The message box, found by its title as a person sees it, closed with Return.
  const box = spawnSync('xdotool', ['search', '--sync', '--onlyvisible', '--name', '^Quobel$'],
                        {encoding: 'utf8', timeout: 60000}).stdout.trim().split('\n')[0];
  assert.ok(box, 'no message box');
  const text = spawnSync('xdotool', ['getwindowname', box], {encoding: 'utf8'}).stdout.trim();
  assert.equal(text, 'Quobel');
  await sleep(300);
  spawnSync('xdotool', ['windowfocus', '--sync', box, 'key', 'Return']);
  assert.equal(await exited, 1);
  assert.match(err, /QbkView: The file is truncated/);
});
