// Web books built by quobel, opened from file:// in Chromium, Firefox ESR and WebKitGTK:
// pages with their images and style sheets, links two deep, frames, Back, refresh, passwords,
// full-text search, a container written by another program, damaged books, and a phone.
// QUOBEL names the quobel program; QUOBEL_WEB_ENGINES (default "chromium firefox webkit")
// the engines to try.
import {test, describe, before, after} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {mkdtempSync, mkdirSync, writeFileSync, readFileSync, rmSync, copyFileSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, dirname} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {browser, until, sleep, VIEW} from './browsers.mjs';
import {foreignContainer} from './foreign-container.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const source = join(here, '..', '..');
const quobel = process.env.QUOBEL || join(source, 'build', 'quobel');
const engines = (process.env.QUOBEL_WEB_ENGINES || 'chromium firefox webkit').split(/\s+/).filter(Boolean);
const work = mkdtempSync(join(tmpdir(), 'qbk-web-'));
const url = path => pathToFileURL(path).href;

function write(path, text) {
  mkdirSync(dirname(join(work, path)), {recursive: true});
  writeFileSync(join(work, path), text);
}
// Builds start into NAME.html with the given project fields.
function build(start, name, fields = []) {
  const project = join(work, `${name}.qbp`);
  const out = join(work, `${name}.html`);
  const env = {...process.env, QUOBEL_CONFIG_DIR: join(work, 'config')};
  execFileSync(quobel, ['--set', `StartFile=${start}`, `OutputFile=${out}`, 'OutputType=2', 'NavBar=0',
    `BrandMarkFile=${join(dirname(quobel), 'Branding', 'qmark.gif')}`, ...fields, project], {env});
  execFileSync(quobel, ['/c', project, '--console'], {env, stdio: ['ignore', 'ignore', 'inherit']});
  return out;
}

const books = {};
before(() => {
  books.demo = build(join(source, 'examples', 'demo', 'site', 'index.htm'), 'demo');
  // A chain of pages whose last one alone holds some words, accented words, a frame set and
  // a refresh page.
  write('site/index.htm', '<!DOCTYPE html><html><head><title>Fixture home</title><link rel=stylesheet href=style.css>' +
    '</head><body><p>Start here.</p><a id=l1 href=level1.htm>Level one</a> <a id=fr href=frames.htm>Frames</a> ' +
    '<a id=re href=refresh.htm>Refresh</a> <img id=ru src="\u0440.gif"> <a id=sc href="#" onclick="location=\'level1.htm\'.replace(/.*/, document.getElementById(\'l1\').getAttribute(\'href\'));return false">Script</a></body></html>');
  write('site/style.css', 'body { background-color: rgb(1, 2, 3); color: white }\n');
  // A name whose UTF-8 bytes hold 0x80 (windows-1252's euro sign) in the book's table.
  write('site/\u0440.gif', Buffer.from('47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b', 'hex'));
  write('site/level1.htm', '<title>Level one</title><a id=l2 href=level2.htm>Level two</a>');
  write('site/level2.htm', '<title>Level two</title><a id=deep href=sub/deep.htm>Deep</a>');
  write('site/sub/deep.htm', Buffer.from('<html><head><meta charset="utf-8"><title>Deep page</title></head><body>' +
    '<p>The zebrafish swims in the caf\u00e9 of M\u00fcller.\r\nZebrafish again.</p></body></html>', 'utf8'));
  write('site/frames.htm', '<title>Frames</title><frameset cols="30%,*"><frame src=nav.htm name=nav>' +
    '<frame src=level1.htm name=main></frameset>');
  write('site/nav.htm', '<title>Nav</title><p>Navigation</p><a id=n2 href=level2.htm target=main>Two</a>');
  write('site/refresh.htm', '<html><head><title>Refresh</title><meta http-equiv="refresh" ' +
    'content="1; URL=level2.htm"></head><body>moving on</body></html>');
  books.site = build(join(work, 'site', 'index.htm'), 'site', ['FullTextSearch=0']);
  // 150 pages that all hold one word: more results than are shown at once.
  let list = '<title>Many home</title>';
  for (let i = 1; i <= 150; i++) {
    list += `<a href=p${i}.htm>${i}</a> `;
    write(`many/p${i}.htm`, `<title>Page ${i}</title><p>A lanternfish on page ${i}.</p>`);
  }
  write('many/index.htm', list);
  books.many = build(join(work, 'many', 'index.htm'), 'many', ['FullTextSearch=0']);
  books.locked = build(join(work, 'site', 'index.htm'), 'locked', ['StartPasswordOn=1', 'StartPassword=open sesame']);

  // Written by another program from the format documentation, then made a web book.
  const png = Buffer.from('89504e470d0a1a0a0000000d4948445200000001000000010806000000' +
    '1f15c4890000000d49444154789c6360f8cfc0f01f0005000201e2216bc60000000049454e44ae426082', 'hex');
  writeFileSync(join(work, 'foreign.qbk'), foreignContainer([
    {name: '', data: ''},
    {name: 'START.HTM', data: '<html><head><title>Foreign book</title></head><body><p id=p>Made elsewhere.\r\n</p>' +
      '<img id=img src="?3"><a id=next href="?4#end">Next</a></body></html>', descriptor: true},
    {name: 'DOT.PNG', data: png, stored: true},
    {name: 'NEXT.HTM', data: '<title>Foreign next</title><div style="height:3000px"></div><p id=end>End</p>', comment: 'hi'},
  ]));
  execFileSync(quobel, ['--web-book', join(work, 'foreign.qbk'), join(work, 'foreign.html')]);
  books.foreign = join(work, 'foreign.html');

  // Damaged: a byte of the start page's entry changed; a book cut short.
  const demo = readFileSync(books.demo);
  const listing = execFileSync(quobel, ['--list', books.demo]).toString();
  const start = Number(/^\s+2\s+(\d+)\s+(\d+)/m.exec(listing)[1]);
  const flipped = Buffer.from(demo);
  flipped[start + 40] ^= 0x55;
  writeFileSync(join(work, 'flipped.html'), flipped);
  writeFileSync(join(work, 'cut.html'), demo.subarray(0, demo.length - 300));
});
after(() => rmSync(work, {recursive: true, force: true}));

const title = b => b.eval(`${VIEW}.title`);
const waitTitle = (b, want) => until(async () => (await title(b)) === want || `!${await title(b)}`, `the page "${want}"`);
// A page's style sheets load after its title is known: wait for the style, do not sample it once.
const hasStyle = (b, element, property, want) => until(async () => {
  const got = await b.eval(`getComputedStyle(${element}).${property}`);
  return got === want || `!${got}`;
}, `${property} ${want}`, 5000);
const markLink = (b, text) => b.eval(`(() => { const a = [...${VIEW}.links].find(l => l.textContent.trim() === ${JSON.stringify(text)});
  if (a) a.id = 'qbk-test-link'; return !!a; })()`);

for (const engine of engines) {
  describe(engine, {concurrency: false}, () => {
    let b;
    before(async () => { b = browser(engine); await b.start(); });
    after(async () => { if (b) await b.close(); });

    test('the demo shows its start page with images and style sheet; links, frames and Back work', async () => {
      await b.open(url(books.demo));
      await waitTitle(b, 'Quobel demo - Home');
      assert.equal(await b.eval('document.title'), 'Quobel demo - Home');
      await hasStyle(b, `${VIEW}.body`, 'backgroundColor', 'rgb(250, 247, 240)');
      await hasStyle(b, `${VIEW}.querySelector('h1')`, 'color', 'rgb(29, 53, 87)');
      await until(() => b.eval(`${VIEW}.images[0].complete && ${VIEW}.images[0].naturalWidth > 0`), 'the logo');
      assert.ok(await b.eval('document.getElementById("qbk-brand").naturalWidth > 0'), 'brand mark shown');

      assert.ok(await markLink(b, 'About us'));
      await b.clickInView('#qbk-test-link');
      await waitTitle(b, 'Quobel demo - About us');
      await hasStyle(b, `${VIEW}.querySelector('h2')`, 'color', 'rgb(42, 157, 143)');
      assert.ok((await b.eval(`${VIEW}.body.innerText`)).includes('caf\u00e9'), 'ISO-8859-1 page decoded');
      assert.ok(await markLink(b, 'gallery'));
      await b.clickInView('#qbk-test-link');
      await waitTitle(b, 'Quobel demo - Gallery');

      await b.eval('history.back()');
      await waitTitle(b, 'Quobel demo - About us');
      await b.eval('document.getElementById("qbk-forward").click()');
      await waitTitle(b, 'Quobel demo - Gallery');

      await b.eval('document.getElementById("qbk-home").click()');
      await waitTitle(b, 'Quobel demo - Home');
      assert.ok(await markLink(b, 'Framed view'));
      await b.clickInView('#qbk-test-link');
      await waitTitle(b, 'Quobel demo - Framed view');
      const frames = `[...${VIEW}.querySelectorAll('frame')].map(f => f.contentDocument.title)`;
      await until(async () => JSON.stringify(await b.eval(frames)) === '["Menu","Framed start"]' || `!${JSON.stringify(await b.eval(frames))}`, 'both frames');
      // A link of the menu frame opens in the content frame.
      await b.eval(`(() => { const m = ${VIEW}.querySelector('frame[name=menu]').contentDocument;
        [...m.links].find(l => l.textContent.trim() === 'About us').id = 'qbk-test-link'; })()`);
      await b.clickInView('#qbk-test-link', 'menu');
      await until(async () => JSON.stringify(await b.eval(frames)) === '["Menu","Quobel demo - About us"]' || `!${JSON.stringify(await b.eval(frames))}`, 'the content frame');
      assert.deepEqual(b.errors || [], []);
    });

    test('a refresh page moves on, a script navigation and a frame link land where they should', async () => {
      await b.open(url(books.site));
      await waitTitle(b, 'Fixture home');
      await hasStyle(b, `${VIEW}.body`, 'backgroundColor', 'rgb(1, 2, 3)');
      await until(() => b.eval(`${VIEW}.getElementById('ru').naturalWidth === 1`), 'the image with a non-ASCII name');
      await b.clickInView('#re');
      await waitTitle(b, 'Refresh');
      await waitTitle(b, 'Level two');
      await b.eval('document.getElementById("qbk-home").click()');
      await waitTitle(b, 'Fixture home');
      // A page's own script navigates to "level1.htm" (rewritten "?n"): the book shows it.
      await b.clickInView('#sc');
      await waitTitle(b, 'Level one');
      await b.eval('document.getElementById("qbk-home").click()');
      await waitTitle(b, 'Fixture home');
      await b.clickInView('#fr');
      await waitTitle(b, 'Frames');
      const main = `${VIEW}.querySelector('frame[name=main]').contentDocument.title`;
      await until(async () => (await b.eval(main)) === 'Level one', 'the main frame');
      await b.clickInView('#n2', 'nav');
      await until(async () => (await b.eval(main)) === 'Level two', 'the frame link');
    });

    test('search results come a hundred at a time, More results adds the rest', async () => {
      await b.open(url(books.many));
      await waitTitle(b, 'Many home');
      await until(() => b.eval('qbkReader.state().index'), 'the search index');
      await b.type('#qbk-search', 'lanternfish');
      await b.press('Enter');
      await until(() => b.eval(`!!${VIEW}.getElementById('qbk-more')`), 'the More results link');
      assert.equal(await b.eval(`${VIEW}.querySelectorAll('#qbk-hits li').length`), 100);
      assert.ok((await b.eval(`${VIEW}.getElementById('qbk-total').textContent`)).includes('150'));
      await b.clickInView('#qbk-more');
      await until(() => b.eval(`${VIEW}.querySelectorAll('#qbk-hits li').length === 150`), 'all 150 results');
      assert.equal(await b.eval(`!!${VIEW}.getElementById('qbk-more')`), false);
    });

    test('full-text search finds a word only a deep page holds, and an accented word typed without accents', async () => {
      await b.open(url(books.site));
      await waitTitle(b, 'Fixture home');
      await until(() => b.eval('qbkReader.state().index'), 'the search index');
      assert.equal(await b.eval('document.getElementById("qbk-overlay").getAttribute("data-error")'), null);
      for (const [query, hits] of [['zebrafish', '(2 '], ['cafe mUller', '(2 '], ['unicorn', null]]) {
        await b.eval(`document.getElementById('qbk-search').value = ''`);
        await b.type('#qbk-search', query);
        await b.press('Enter');
        await until(() => b.eval(`!!${VIEW}.getElementById('qbk-results') && ${VIEW}.title.includes(${JSON.stringify(query)})`), `results for ${query}`);
        const body = await b.eval(`${VIEW}.body.innerText`);
        if (hits) {
          assert.ok(body.includes('Deep page') && body.includes(hits), `${query}: ${body}`);
        } else {
          assert.ok(await b.eval(`!!${VIEW}.getElementById('qbk-noresults')`), `${query}: ${body}`);
        }
      }
      await b.eval(`document.getElementById('qbk-search').value = ''`);
      await b.type('#qbk-search', 'zebrafish');
      await b.press('Enter');
      await until(() => b.eval(`${VIEW}.links.length > 0 && ${VIEW}.title.includes('zebrafish')`), 'the result link');
      await b.clickInView('a');
      await waitTitle(b, 'Deep page');
    });

    test('a wrong start password keeps the book closed; the right one opens it', async () => {
      await b.open(url(books.locked));
      await until(() => b.eval('!document.getElementById("qbk-overlay").hidden'), 'the password question');
      await b.type('#qbk-password', 'open says me');
      await b.press('Enter');
      await until(() => b.eval('document.getElementById("qbk-dialog-error").textContent'), 'the refusal');
      assert.equal(await b.eval('document.getElementById("qbk-dialog-error").textContent'), 'The password is wrong.');
      assert.notEqual(await title(b), 'Fixture home');
      assert.equal(await b.eval('qbkReader.state().entry'), 0);
      await b.eval('document.getElementById("qbk-password").value = ""');
      await b.type('#qbk-password', 'open sesame');
      await b.press('Enter');
      await waitTitle(b, 'Fixture home');
    });

    test('a container written by another program opens', async () => {
      await b.open(url(books.foreign));
      await waitTitle(b, 'Foreign book');
      assert.equal(await b.eval(`${VIEW}.getElementById('p').textContent`), 'Made elsewhere.\n');
      await until(() => b.eval(`${VIEW}.getElementById('img').naturalWidth === 1`), 'the stored PNG');
      await b.clickInView('#next');
      await waitTitle(b, 'Foreign next');
    });

    for (const [name, fault] of [['flipped', /checksum does not match/], ['cut', /table|bytes long|ends too early/]]) {
      test(`a damaged book (${name}) shows a message naming the fault`, async () => {
        await b.open(url(join(work, `${name}.html`)));
        await until(() => b.eval('document.getElementById("qbk-overlay").getAttribute("data-error") === "1"'), 'the message');
        const message = await b.eval('document.getElementById("qbk-dialog-text").textContent');
        assert.match(message, /^The file could not be opened\./);
        assert.match(message, fault);
      });
    }
  });
}

if (engines.includes('chromium')) {
  describe('chromium on a phone', () => {
    test('the bars fit 390 pixels, nothing of the reader scrolls sideways, a tap follows a link', async () => {
      const b = browser('chromium');
      await b.start();
      try {
        await b.page.emulate({viewport: {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true},
          userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36'});
        await b.open(url(books.site));
        await waitTitle(b, 'Fixture home');
        const fits = await b.eval(`(() => { const n = document.getElementById('qbk-navbar');
          return {bar: n.scrollWidth <= n.clientWidth && n.getBoundingClientRect().right <= innerWidth,
                  page: document.documentElement.scrollWidth <= innerWidth, width: innerWidth}; })()`);
        assert.deepEqual(fits, {bar: true, page: true, width: 390});
        const box = await b.eval(`(() => { const v = document.getElementById('qbk-view').getBoundingClientRect();
          const r = ${VIEW}.getElementById('l1').getBoundingClientRect(); return {x: v.x + r.x + r.width / 2, y: v.y + r.y + r.height / 2}; })()`);
        await b.page.touchscreen.tap(box.x, box.y);
        await waitTitle(b, 'Level one');
        if (process.env.QUOBEL_WEB_SCREENSHOT) await b.screenshot(process.env.QUOBEL_WEB_SCREENSHOT.replace(/\.png$/, '-phone.png'));
      } finally {
        await b.close();
      }
    });
  });
}
