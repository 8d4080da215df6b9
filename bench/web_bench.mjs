#!/usr/bin/env node
// The web book's benchmark, one run in headless Chromium (Debian's package):
//
//   node bench/web_bench.mjs [--pages 2000] [--images 6000] [--runs 3] [--quobel build/quobel]
//                            [--engine chromium|firefox]
//
// Generates the seeded site of bench/gen_site.py, builds it as a .qbk and as a web book with
// full-text search, and prints
//   - the build time of each and the web book's size against the .qbk;
//   - from opening the file: the start page written, first painted, the whole file read,
//     the search index ready (the reader's own marks, milliseconds from navigation start),
//     each against the reference measured in the same browser: the site's own start page
//     opened from its folder (time to its load event);
//   - the renderer's memory (resident, all its processes) with the index ready and after a
//     garbage collection, less the same browser's memory with a blank page (measured first),
//     against the web book's size.
// Times are medians of --runs runs. The node packages come from tests/web (./run-tests
// installs them).
import {execFileSync, spawnSync} from 'node:child_process';
import {mkdtempSync, rmSync, statSync, readFileSync, readdirSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join, dirname, resolve} from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';
import {browser, until} from '../tests/web/browsers.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const args = process.argv.slice(2);
const opt = (name, def) => { const i = args.indexOf(`--${name}`); return i >= 0 ? args[i + 1] : def; };
const pages = Number(opt('pages', 2000)), images = Number(opt('images', 6000)), runs = Number(opt('runs', 3));
const quobel = resolve(opt('quobel', join(here, '..', 'build', 'quobel')));
const engine = opt('engine', 'chromium');
const median = xs => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const mib = n => (n / 1048576).toFixed(1) + ' MiB';

const work = mkdtempSync(join(tmpdir(), 'qbk-webbench-'));
try {
  const site = join(work, 'site');
  execFileSync('python3', [join(here, 'gen_site.py'), site, '--pages', String(pages), '--images', String(images)],
               {stdio: 'ignore'});
  const env = {...process.env, QUOBEL_CONFIG_DIR: join(work, 'config'), SOURCE_DATE_EPOCH: '1700000000'};
  const built = {};
  for (const [kind, type] of [['qbk', '1'], ['html', '2']]) {
    const project = join(work, `${kind}.qbp`), out = join(work, `book.${kind}`);
    execFileSync(quobel, ['--set', `StartFile=${join(site, 'index.htm')}`, `OutputFile=${out}`, `OutputType=${type}`,
      'FullTextSearch=0', 'NavBar=1', project], {env});
    const times = [];
    for (let r = 0; r < runs; r++) {
      const t0 = process.hrtime.bigint();
      const p = spawnSync(quobel, ['/c', project, '--console'], {env, stdio: 'ignore'});
      if (p.status !== 0) throw new Error(`quobel /c ${project} failed`);
      times.push(Number(process.hrtime.bigint() - t0) / 1e6);
    }
    built[kind] = {path: out, size: statSync(out).size, build: median(times)};
  }
  console.log(`site: ${pages} pages, ${images} images; .qbk ${mib(built.qbk.size)}, web book ${mib(built.html.size)} ` +
              `(${(built.html.size / built.qbk.size).toFixed(3)} x the .qbk)`);
  console.log(`build: .qbk ${built.qbk.build.toFixed(0)} ms, web book ${built.html.build.toFixed(0)} ms ` +
              `(${(built.html.build / built.qbk.build).toFixed(2)} x)`);

  // The memory of the browser's renderer processes (Chromium: --type=renderer children).
  const rendererRss = pid => {
    let total = 0;
    const walk = p => {
      let cmd = '';
      try { cmd = readFileSync(`/proc/${p}/cmdline`, 'utf8'); } catch { return; }
      if (/--type=renderer|-isForBrowser|contentproc/.test(cmd)) {
        const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, 'utf8'));
        if (m) total += Number(m[1]) * 1024;
      }
      for (const t of readdirSync(`/proc/${p}/task`)) {
        let kids = '';
        try { kids = readFileSync(`/proc/${p}/task/${t}/children`, 'utf8'); } catch {}
        for (const k of kids.split(/\s+/).filter(Boolean)) walk(k);
      }
    };
    walk(pid);
    return total;
  };

  const reference = [], marks = {firstPage: [], firstPaint: [], parsed: [], indexed: []}, memory = [], kept = [];
  for (let r = 0; r < runs; r++) {
    const b = browser(engine);
    await b.start();
    try {
      const pid = b.browser.process() && b.browser.process().pid;
      await b.page.goto('about:blank');
      const blank = pid ? rendererRss(pid) : 0;
      const t0 = Date.now();
      await b.page.goto(pathToFileURL(join(site, 'index.htm')).href, {waitUntil: 'load'});
      reference.push(await b.eval('performance.getEntriesByType("navigation")[0].loadEventEnd') || Date.now() - t0);
      await b.open(pathToFileURL(built.html.path).href);
      const state = await until(async () => { const s = await b.eval('qbkReader.state()'); return s.index && s; },
                                'the search index', 120000);
      for (const k of Object.keys(marks)) marks[k].push(state.marks[k]);
      if (pid) {
        memory.push(rendererRss(pid) - blank);
        if (engine === 'chromium') {
          const cdp = await b.page.createCDPSession();
          await cdp.send('HeapProfiler.collectGarbage');
          await new Promise(r => setTimeout(r, 500));
          kept.push(rendererRss(pid) - blank);
        }
      }
    } finally {
      await b.close();
    }
  }
  const ref = median(reference);
  console.log(`reference: the site's own start page from its folder, loaded in ${ref.toFixed(0)} ms`);
  for (const [k, label] of [['firstPage', 'start page written'], ['firstPaint', 'first page painted'],
                             ['parsed', 'whole file read'], ['indexed', 'searchable']]) {
    const v = median(marks[k]);
    console.log(`web book, ${label}: ${v} ms (${(v / ref).toFixed(2)} x the reference)`);
  }
  for (const [list, label] of [[memory, 'with the index ready'], [kept, 'after a garbage collection']]) {
    if (!list.length) continue;
    const m = median(list);
    console.log(`renderer memory ${label}, less a blank page's: ${mib(m)} (${(m / built.html.size).toFixed(2)} x the web book)`);
  }
} finally {
  rmSync(work, {recursive: true, force: true});
}
