// The three engines behind one small interface, each from Debian's packages and driven
// headless: Chromium and Firefox ESR through puppeteer-core, WebKitGTK's MiniBrowser through
// WebKitWebDriver and selenium-webdriver (it needs a display: run under xvfb-run).
import puppeteer from 'puppeteer-core';
import {Builder, By} from 'selenium-webdriver';
import {spawn} from 'node:child_process';
import {mkdtempSync, rmSync} from 'node:fs';
import {tmpdir} from 'node:os';
import {join} from 'node:path';
import net from 'node:net';

export const sleep = ms => new Promise(r => setTimeout(r, ms));

// Calls probe until it returns something truthy (a text starting with "!" counts as a
// failure to report); fails with what it last returned.
export async function until(probe, what, ms = 15000) {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    try { last = await probe(); } catch (e) { last = e.message; }
    if (last && !(typeof last === 'string' && last.startsWith('!'))) return last;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
    await sleep(100);
  }
}

// Scripts run in the reader's page; view(...) reaches the document in the main view.
const VIEW = 'document.getElementById("qbk-view").contentDocument';

class PuppeteerBrowser {
  constructor(engine) { this.engine = engine; }
  async start() {
    this.profile = mkdtempSync(join(tmpdir(), 'qbk-profile-'));
    const common = {headless: true, userDataDir: this.profile, protocolTimeout: 60000};
    this.browser = this.engine === 'firefox'
      ? await puppeteer.launch({...common, browser: 'firefox', executablePath: '/usr/bin/firefox-esr'})
      : await puppeteer.launch({...common, executablePath: '/usr/bin/chromium',
          args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
                 '--disable-component-update', '--disable-sync']});
    this.page = await this.browser.newPage();
    this.errors = [];
    this.page.on('pageerror', e => this.errors.push(e.message));
    this.page.on('dialog', d => (this.onDialog ? this.onDialog(d.message()).then(ok => ok ? d.accept() : d.dismiss()) : d.dismiss()));
  }
  async open(url) { await this.page.goto(url, {waitUntil: 'domcontentloaded', timeout: 60000}); }
  async eval(expr) { return this.page.evaluate(expr); }
  // A real mouse click on the element that selector finds in the main view (or in the
  // frame of it named by frameName).
  async clickInView(selector, frameName) {
    const handle = await this.page.$('#qbk-view');
    let frame = await handle.contentFrame();
    if (frameName) {
      const inner = await frame.$(`frame[name="${frameName}"], iframe[name="${frameName}"]`);
      frame = await inner.contentFrame();
    }
    await frame.click(selector);
  }
  async type(selector, text) { await this.page.type(selector, text); }
  async press(key) { await this.page.keyboard.press(key); }
  async screenshot(path) { await this.page.screenshot({path}); }
  async close() {
    await this.browser.close();
    rmSync(this.profile, {recursive: true, force: true});
  }
}

function freePort() {
  return new Promise((resolve, reject) => {
    const s = net.createServer();
    s.listen(0, '127.0.0.1', () => { const p = s.address().port; s.close(() => resolve(p)); });
    s.on('error', reject);
  });
}

class WebKitBrowser {
  constructor() { this.engine = 'webkit'; this.errors = []; }
  async start() {
    const port = await freePort();
    this.service = spawn('WebKitWebDriver', ['--host=127.0.0.1', `--port=${port}`], {stdio: 'ignore'});
    await until(() => new Promise(r => {
      const c = net.connect(port, '127.0.0.1', () => { c.end(); r(true); });
      c.on('error', () => r(false));
    }), 'WebKitWebDriver');
    this.driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
      browserName: 'MiniBrowser',
      'webkitgtk:browserOptions': {binary: '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser', args: ['--automation']},
    }).build();
  }
  async open(url) { await this.driver.get(url); }
  async eval(expr) { return this.driver.executeScript(`return (${expr});`); }
  async clickInView(selector, frameName) {
    const d = this.driver;
    await d.switchTo().defaultContent();
    await d.switchTo().frame(await d.findElement(By.id('qbk-view')));
    if (frameName) await d.switchTo().frame(await d.findElement(By.css(`frame[name="${frameName}"], iframe[name="${frameName}"]`)));
    try {
      await (await d.findElement(By.css(selector))).click();
    } finally {
      await d.switchTo().defaultContent();
    }
  }
  async type(selector, text) { await (await this.driver.findElement(By.css(selector))).sendKeys(text); }
  async press(key) {
    const keys = {Enter: '\uE007', Escape: '\uE00C'};
    await this.driver.actions().sendKeys(keys[key] || key).perform();
  }
  async screenshot() {}
  async close() {
    try { await this.driver.quit(); } finally { this.service.kill(); }
  }
}

export function browser(engine) {
  return engine === 'webkit' ? new WebKitBrowser() : new PuppeteerBrowser(engine);
}

export {VIEW};
