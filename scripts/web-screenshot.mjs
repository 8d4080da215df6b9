#!/usr/bin/env node
// Takes docs/web-book.png and docs/web-book-phone.png: the demo built as a web book (with
// full-text search), in headless Chromium on a desktop and on a phone's screen, the search
// having found a word. Needs build/quobel and tests/web's node packages (./run-tests).
import {execFileSync} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, dirname} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {browser, until} from '../tests/web/browsers.mjs';

const root = join(dirname(fileURLToPath(import.meta.url)), '..');
const quobel = join(root, 'build', 'quobel');
const work = mkdtempSync(join(tmpdir(), 'qbk-shot-'));
try {
  const env = {...process.env, QUOBEL_CONFIG_DIR: join(work, 'config')};
  const book = join(work, 'demo.html');
  execFileSync(quobel, ['--set', `StartFile=${join(root, 'examples', 'demo', 'site', 'index.htm')}`,
    `OutputFile=${book}`, 'OutputType=2', 'FullTextSearch=0', 'LanguageMenu=1',
    `BrandMarkFile=${join(root, 'build', 'Branding', 'qmark.gif')}`, join(work, 'demo.qbp')], {env});
  execFileSync(quobel, ['/c', join(work, 'demo.qbp'), '--console'], {env, stdio: 'ignore'});
  for (const [picture, phone] of [['web-book.png', false], ['web-book-phone.png', true]]) {
    const b = browser('chromium');
    await b.start();
    try {
      if (phone) await b.page.emulate({viewport: {width: 390, height: 700, deviceScaleFactor: 1, isMobile: true, hasTouch: true},
        userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36'});
      else await b.page.setViewport({width: 960, height: 640});
      await b.open(pathToFileURL(book).href);
      await until(() => b.eval('qbkReader.state().index'), 'the search index');
      if (phone) {
        await b.eval('qbkReader.go(4)');
        await until(() => b.eval('document.title === "Quobel demo - About us"'), 'the about page');
      } else {
        await b.type('#qbk-search', 'gallery');
        await b.press('Enter');
        await until(() => b.eval('document.getElementById("qbk-view").contentDocument.getElementById("qbk-results")'), 'the results');
      }
      await new Promise(r => setTimeout(r, 500));
      await b.screenshot(join(root, 'docs', picture));
      console.log(`wrote docs/${picture}`);
    } finally {
      await b.close();
    }
  }
} finally {
  rmSync(work, {recursive: true, force: true});
}
