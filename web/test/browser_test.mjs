// The game in a real browser: Debian's chromium, headless on its software GPU (SwiftShader), driven by
// puppeteer-core. It plays a new player's first minutes on a phone-sized touch screen and checks what
// a phone's browser must do: the first scene soon after navigation, touch taps, a race to the
// results, saves that survive a reload right after a claim and a browser restart, settings changed on
// the settings screen that survive a reload, a second tab
// refused, a recording replayed in the browser (and refused across builds), and a start with no
// network. Screenshots stay in OUT_DIR.
//   node web/test/browser_test.mjs SITE_DIR OUT_DIR [NATIVE_GAME]
// NODE_PATH names the folder holding puppeteer-core; CHROMIUM (default: chromium on PATH) the browser.
import {createRequire} from 'node:module';
import {execFileSync, spawnSync} from 'node:child_process';
import {existsSync, mkdirSync, readFileSync, rmSync, writeFileSync} from 'node:fs';
import {delimiter, join} from 'node:path';
import {inflateSync} from 'node:zlib';
import {serve} from '../serve.mjs';

const [siteDir, outDir, nativeGame] = process.argv.slice(2);
if (!siteDir || !outDir) {
  console.error('usage: node web/test/browser_test.mjs SITE_DIR OUT_DIR [NATIVE_GAME]');
  process.exit(2);
}
const modules = (process.env.NODE_PATH || '').split(delimiter).filter(Boolean);
let puppeteer;
for (const dir of modules) {
  try {
    puppeteer = createRequire(join(dir, 'x.js'))('puppeteer-core');
    break;
  } catch (e) { /* the next folder */ }
}
if (!puppeteer) {
  console.error('browser test: puppeteer-core not found in NODE_PATH (' + (process.env.NODE_PATH || 'unset') +
                '): run make web, which installs it');
  process.exit(1);
}
function findChromium() {
  if (process.env.CHROMIUM) {
    return process.env.CHROMIUM;
  }
  for (const dir of (process.env.PATH || '').split(delimiter)) {
    for (const name of ['chromium', 'chromium-browser']) {
      if (existsSync(join(dir, name))) {
        return join(dir, name);
      }
    }
  }
  return null;
}
const chromium = findChromium();
if (!chromium) {
  console.error('browser test: no chromium on PATH (Debian\'s chromium): run tools/setup.sh');
  process.exit(1);
}

rmSync(outDir, {recursive: true, force: true});
mkdirSync(outDir, {recursive: true});
const profile = join(outDir, 'profile');

let passed = 0;
let failed = 0;
const figures = [];
// What it prints is also kept in OUT_DIR/report.txt (make test-web shows it: ctest keeps quiet about a
// test that passed).
const report = [];
function say(line) {
  console.log(line);
  report.push(line);
}
function check(what, ok, detail = '') {
  if (ok) {
    passed += 1;
    say(`ok    ${what}${detail ? ' (' + detail + ')' : ''}`);
  } else {
    failed += 1;
    say(`FAIL  ${what}${detail ? ' (' + detail + ')' : ''}`);
  }
  return ok;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- the browser ---------------------------------------------------------------------------------
async function launch() {
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--disable-background-networking', '--disable-component-update', '--disable-sync',
                '--disable-quic', '--no-first-run', '--disable-features=Translate,MediaRouter',
                '--autoplay-policy=no-user-gesture-required'];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) {
    args.push('--no-sandbox');
  }
  return puppeteer.launch({executablePath: chromium, headless: true, userDataDir: profile, args,
                           protocolTimeout: 120000});
}

const PHONE_PORTRAIT = {width: 412, height: 915, deviceScaleFactor: 2, isMobile: true, hasTouch: true};
const PHONE_LANDSCAPE = {width: 915, height: 412, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true};
const RACE_VIEW = {width: 960, height: 600, deviceScaleFactor: 1, isMobile: false, hasTouch: true};

// Every time the page asks for the notification permission, with the scene on screen as it asked.
function watchPermissionAsks() {
  window.rvPermissionAsks = [];
  if ('Notification' in window && typeof Notification.requestPermission === 'function') {
    const ask = Notification.requestPermission.bind(Notification);
    Notification.requestPermission = (...args) => {
      window.rvPermissionAsks.push(window.Module && Module.calledRun ? UTF8ToString(Module._rv_web_scene()) : '');
      return ask(...args);
    };
  }
}

async function open(browser, url, viewport, log) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(watchPermissionAsks);
  page.on('console', (m) => log.push(m.text()));
  page.on('pageerror', (e) => log.push('pageerror: ' + e.message));
  const start = Date.now();
  await page.goto(url, {waitUntil: 'load'});
  return {page, start};
}

// The game is up once its first scene has drawn a frame.
async function firstScene(page, timeout = 30000) {
  await page.waitForFunction(() => window.Module && Module.calledRun && UTF8ToString(Module._rv_web_scene()) !== '',
                             {timeout, polling: 20});
  return page.evaluate(() => UTF8ToString(Module._rv_web_scene()));
}

async function scene(page) {
  return page.evaluate(() => UTF8ToString(Module._rv_web_scene()));
}

async function ui(page) {
  const text = await page.evaluate(() => UTF8ToString(Module._rv_web_ui()));
  return text.split('\n').filter(Boolean).map((line) => JSON.parse(line));
}

async function waitFor(what, test, timeout) {
  const until = Date.now() + timeout;
  for (;;) {
    const value = await test();
    if (value) {
      return value;
    }
    if (Date.now() > until) {
      throw new Error(`timed out after ${timeout} ms waiting for ${what}`);
    }
    await sleep(50);
  }
}

async function waitForScene(page, name, timeout = 20000) {
  return waitFor(`scene ${name}`, async () => (await scene(page)) === name, timeout);
}

async function element(page, name, {pressable = false} = {}) {
  return (await ui(page)).find((e) => e.name === name && (!pressable || e.presses));
}

// A real touch at the middle of a button, found by its name in the interface's layout (pixels from
// the bottom-left corner, the page's CSS pixels).
async function tap(page, name, timeout = 15000) {
  const e = await waitFor(`a pressable ${name}`, () => element(page, name, {pressable: true}), timeout);
  const height = await page.evaluate(() => window.innerHeight);
  await page.touchscreen.tap(e.x + e.width / 2, height - (e.y + e.height / 2));
  return e;
}

// A tap on `name`, once any ad over it is closed (a start-up ad may come up after a reload).
async function tapPast(page, name, timeout = 20000, settleMs = 0) {
  let e = await waitFor(`a pressable ${name}`, async () => {
    if (await element(page, 'AdCloseButton', {pressable: true})) {
      await tap(page, 'AdCloseButton');
      return false;
    }
    return element(page, name, {pressable: true});
  }, timeout);
  if (settleMs > 0) {
    // A panel that swings open: tapped where it comes to rest.
    await sleep(settleMs);
    e = await element(page, name, {pressable: true}) || e;
  }
  const height = await page.evaluate(() => window.innerHeight);
  await page.touchscreen.tap(e.x + e.width / 2, height - (e.y + e.height / 2));
}

// The menu's settings screen, opened; the difficulty it shows.
async function openSettings(page) {
  await tapPast(page, 'OnSettingsCall');
  await tapPast(page, 'OnSettingsOpen', 20000, 1000);
  return waitFor('the settings screen', () => text(page, 'OnDifficultyText'), 10000).catch(() => undefined);
}

async function text(page, name) {
  const e = await element(page, name);
  return e ? e.text : undefined;
}

// The coin count the menu shows, once it shows `expected` or after `timeout`: a start-up ad holds the
// app suspended beneath it, and until it closes the menu's label still has the scene's "0".
async function coinsShown(page, expected, timeout = 15000) {
  let seen;
  await waitFor(`${expected} coins`, async () => {
    const shown = await text(page, 'CoinText');
    if (shown !== undefined) {
      seen = Number(shown);
    }
    return seen === expected;
  }, timeout).catch(() => {});
  return seen;
}

// Not blank: a PNG whose pixels take many values (a black or one-colour frame does not).
function pngColours(file) {
  const png = readFileSync(file);
  let offset = 8;
  let width = 0;
  let height = 0;
  const idat = [];
  while (offset < png.length) {
    const length = png.readUInt32BE(offset);
    const type = png.toString('ascii', offset + 4, offset + 8);
    const data = png.subarray(offset + 8, offset + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    offset += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = 1 + width * 4;  // puppeteer's screenshots are 8-bit RGBA
  const colours = new Set();
  for (let y = 0; y < height; y += 3) {
    for (let x = 0; x < width; x += 3) {
      const p = y * stride + 1 + x * 4;
      colours.add((raw[p] >> 3) << 10 | (raw[p + 1] >> 3) << 5 | (raw[p + 2] >> 3));
    }
  }
  return colours.size;
}

async function screenshot(page, name) {
  const file = join(outDir, name + '.png');
  await page.screenshot({path: file});
  const colours = pngColours(file);
  check(`screenshot ${name}.png is not blank`, colours > 40, `${colours} colours`);
  return file;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length === 0 ? NaN : sorted[Math.floor(sorted.length / 2)];
}

// --- the run ---------------------------------------------------------------------------------------
const server = await serve(siteDir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
say(`browser test: ${chromium} on ${url}, output in ${outDir}`);
const log = [];
let browser = await launch();
try {
  // A new player on a phone held upright.
  const {page, start} = await open(browser, url, PHONE_PORTRAIT, log);
  const first = await firstScene(page);
  const firstMs = Date.now() - start;
  figures.push(`first scene ${firstMs} ms after navigation`);
  check('the first scene shows within 5 s of navigation', firstMs <= 5000, `${first} after ${firstMs} ms`);
  const webgl2 = await page.evaluate(() => !!document.createElement('canvas').getContext('webgl2'));
  check('the browser draws with WebGL 2', webgl2);
  const pixels = await page.evaluate(() => [Module.canvas.width, Module.canvas.height]);
  check('the canvas fills the screen at the device\'s pixel ratio', pixels[0] === 824 && pixels[1] === 1830,
        `${pixels[0]}x${pixels[1]} for 412x915 at 2x`);

  await waitFor('the privacy notice', () => element(page, 'accept', {pressable: true}), 15000);
  await tap(page, 'accept');
  // The app-open ad after the notice, closed with its button.
  await tap(page, 'AdCloseButton', 20000);
  await waitForScene(page, 'Menu', 30000);
  // The player's settings from an earlier visit, with window keys a page has no use for: the game
  // reads them at the next load (the reload after the claim) and keeps those keys as they are.
  const planted = {fullscreen: true, width: 1111, height: 777, vsync: false, difficulty: 'easy'};
  await page.evaluate((s) => FS.writeFile('/save/settings.json', JSON.stringify(s)), planted);
  // The first daily reward: claimed with a tap, and the page reloaded as soon as the coins show.
  const coinsBefore = Number(await waitFor('the coin count', () => text(page, 'CoinText'), 10000));
  await tap(page, 'claimButton', 20000);
  const tappedAt = Date.now();
  // Looked for in the page itself, every few milliseconds, so the reload follows the claim closely.
  const coinsClaimed = await page.waitForFunction((before) => {
    const line = UTF8ToString(Module._rv_web_ui()).split('\n').find((l) => l.includes('"name":"CoinText"'));
    const coins = line ? Number(JSON.parse(line).text) : NaN;
    return coins > before ? coins : false;
  }, {polling: 5, timeout: 5000}, coinsBefore).then((h) => h.jsonValue(), () => coinsBefore);
  const claimedAt = Date.now();
  const reloading = page.reload({waitUntil: 'load'});
  const reloadMs = Date.now() - claimedAt;
  await reloading;
  check('the reward adds coins', coinsClaimed > coinsBefore, `${coinsBefore} -> ${coinsClaimed}`);
  figures.push(`reload ${reloadMs} ms after the claimed coins showed (${claimedAt - tappedAt} ms after the tap)`);
  check('the page is reloaded within 100 ms of the claim', reloadMs <= 100, `${reloadMs} ms`);
  await firstScene(page);
  await waitForScene(page, 'Menu', 30000).catch(() => {});
  const coinsReloaded = await coinsShown(page, coinsClaimed);
  check('coins claimed just before a reload are there after it', coinsReloaded === coinsClaimed,
        `${coinsReloaded} after the reload`);
  // The settings screen shows what the file held; a change there is written to settings.json at
  // once, kept in the browser's storage, and in force again after a reload.
  const settingsFile = () => page.evaluate(() => {
    try {
      return JSON.parse(new TextDecoder().decode(FS.readFile('/save/settings.json')));
    } catch (e) {
      return null;
    }
  });
  const difficultyShown = await openSettings(page);
  check('the settings read at load are in force in the page', difficultyShown === 'EASY', difficultyShown);
  await tap(page, 'OnDifficulty');
  await waitFor('NORMAL', async () => (await text(page, 'OnDifficultyText')) === 'NORMAL', 5000).catch(() => {});
  await tap(page, 'OnDifficulty');
  const changedTo = await waitFor('HARD', async () => (await text(page, 'OnDifficultyText')) === 'HARD', 5000)
    .then(() => 'HARD', async () => text(page, 'OnDifficultyText'));
  const written = await settingsFile();
  check('a change on the settings screen is written to settings.json', changedTo === 'HARD' &&
        written !== null && written.difficulty === 'hard', JSON.stringify(written));
  check('the window keys a page has no use for are kept as they were read', written !== null &&
        written.fullscreen === true && written.width === 1111 && written.height === 777 && written.vsync === false,
        JSON.stringify(written));
  await waitFor('the settings stored', () => page.evaluate(() => Module.rvSaves.pending === 0), 5000).catch(() => {});
  await sleep(300);
  await page.reload({waitUntil: 'load'});
  await firstScene(page);
  await waitForScene(page, 'Menu', 30000).catch(() => {});
  const difficultyReloaded = await openSettings(page);
  check('a setting changed in the page is in force after a reload', difficultyReloaded === 'HARD',
        difficultyReloaded);
  // Back to the normal field, so that the race below is the one it always was.
  for (const next of ['EASY', 'NORMAL']) {
    await tap(page, 'OnDifficulty');
    await waitFor(next, async () => (await text(page, 'OnDifficultyText')) === next, 5000).catch(() => {});
  }
  await tapPast(page, 'OnSettingsClose');
  await tapPast(page, 'OnSettingBack');
  await waitFor('the menu', async () => !(await element(page, 'OnSettingBack')), 15000).catch(() => {});

  // The menu as a phone shows it, upright and sideways.
  await sleep(1500);
  await screenshot(page, 'menu-portrait-412x915');
  await page.setViewport(PHONE_LANDSCAPE);
  await sleep(800);
  await screenshot(page, 'menu-landscape-915x412');

  // Tilt: the screen's right edge lowered is a turn to the right, in both landscape orientations and
  // upright; lying flat is no turn.
  const tilts = await page.evaluate(() => [
    [90, {x: 0, y: 4.9, z: 8.5}], [270, {x: 0, y: -4.9, z: 8.5}], [-90, {x: 0, y: -4.9, z: 8.5}],
    [0, {x: -4.9, y: 0, z: 8.5}], [90, {x: 0, y: 0, z: 9.80665}],
  ].map(([degrees, g]) => window.rvScreenGravity(g, degrees).map((v) => Math.round(v * 100) / 100)));
  const sideways = tilts.map((t) => t[0]);
  check('a lowered right edge turns right in every orientation, flat turns nowhere',
        sideways.slice(0, 4).every((x) => x === 0.5) && sideways[4] === 0 && tilts[4][2] === -1,
        JSON.stringify(tilts));

  // A second tab is refused, and the first goes on with its progress intact.
  const second = await browser.newPage();
  await second.setViewport(PHONE_LANDSCAPE);
  await second.goto(url, {waitUntil: 'load'});
  const refused = await second.waitForFunction(() => window.rvRefused === true, {timeout: 10000}).then(() => true, () => false);
  const message = await second.evaluate(() => document.getElementById('notice').textContent);
  const secondRan = await second.evaluate(() => !!(window.Module && Module.calledRun));
  check('a second tab is refused with a message', refused && !secondRan && /another tab/.test(message), message);
  await second.screenshot({path: join(outDir, 'second-tab.png')});
  await second.close();
  check('the first tab plays on with its coins', Number(await text(page, 'CoinText')) === coinsClaimed &&
        (await scene(page)) === 'Menu');
  // Reminders are the game's to offer after a race, not the page's to ask for as it opens.
  const asksInMenus = await page.evaluate(() => window.rvPermissionAsks);
  check('no notification permission is asked at load or in the menus', asksInMenus.length === 0,
        JSON.stringify(asksInMenus));

  // A race with the autopilot, on a screen the size of a small laptop's window.
  await page.setViewport(RACE_VIEW);
  await sleep(300);
  await tap(page, 'OnPlayGame');
  await waitForScene(page, 'CarSelection', 20000);
  await tap(page, 'Continue');
  // The interstitial on the way to the levels.
  await tap(page, 'AdCloseButton', 20000).catch(() => {});
  await waitForScene(page, 'Level', 20000);
  await tap(page, 'Level1OnClick');
  await waitForScene(page, 'Gameplay1', 30000);
  await waitFor('the autopilot', () => page.evaluate(() => Module._rv_web_autopilot(1) === 1), 20000);
  await page.evaluate(() => {
    window.rvFrames = [];
    const before = Module.postMainLoop;
    Module.postMainLoop = () => {
      window.rvFrames.push(performance.now());
      before();
    };
  });
  await sleep(25000);
  await screenshot(page, 'race-mid-lap-960x600');
  await waitForScene(page, 'Complete', 300000);
  const frames = await page.evaluate(() => window.rvFrames);
  const gaps = frames.slice(1).map((t, i) => t - frames[i]);
  const medianMs = median(gaps);
  const fps = 1000 / medianMs;
  figures.push(`race at 960x600: ${fps.toFixed(1)} fps (median frame ${medianMs.toFixed(2)} ms over ${gaps.length} frames)`);
  check('the race runs at 50 fps or more (median frame)', fps >= 50, `${fps.toFixed(1)} fps`);
  // A browser without notifications: a touch on the results asks nothing and breaks nothing.
  await page.evaluate(() => {
    window.rvNotificationKept = window.Notification;
    delete window.Notification;
  });
  await page.touchscreen.tap(4, 4);
  await sleep(200);
  const asksUnsupported = await page.evaluate(() => {
    window.Notification = window.rvNotificationKept;
    return window.rvPermissionAsks;
  });
  check('a browser without notifications is not asked, with no error', asksUnsupported.length === 0 &&
        !log.some((l) => l.startsWith('pageerror') && /otification/.test(l)), JSON.stringify(asksUnsupported));
  // The interstitial after a race, closed, and the results under it; the first touch there asks once.
  await tap(page, 'AdCloseButton', 10000).catch(() => {});
  await sleep(1500);
  await screenshot(page, 'results-960x600');
  const resultTime = await text(page, 'timesLabels[0]');

  // WATCH REPLAY: the race just run plays back in the page, one frame a call like the game.
  await tap(page, 'OnWatchReplayClick', 10000);
  const watching = await waitFor('the replay', async () => {
    if (await element(page, 'AdCloseButton', {pressable: true})) {
      await tap(page, 'AdCloseButton');
    }
    return (await scene(page)).startsWith('Gameplay');
  }, 20000).then(() => true, () => false);
  await sleep(4000);
  check('WATCH REPLAY plays the race back in the page', watching && (await scene(page)).startsWith('Gameplay'),
        await scene(page));
  await screenshot(page, 'watch-replay-960x600');
  const asks = await page.evaluate(() => window.rvPermissionAsks);
  check('the notification permission is asked once, at a touch on the first race\'s results',
        asks.length === 1 && asks[0] === 'Complete' && !log.some((l) => l.startsWith('pageerror')),
        JSON.stringify(asks));
  // Back: the back key leaves the playback for the results, as they were.
  await page.keyboard.press('Escape');
  const backToResults = await waitForScene(page, 'Complete', 10000).then(() => true, () => false);
  check('Escape leaves the replay for the results', backToResults && (await text(page, 'timesLabels[0]')) === resultTime,
        `${await scene(page)}, ${await text(page, 'timesLabels[0]')} against ${resultTime}`);
  await screenshot(page, 'back-from-replay-960x600');

  // The race's recording, as the browser kept it.
  await sleep(500);
  const recording = await page.evaluate(() => {
    const names = FS.readdir('/save/replays').filter((n) => n.endsWith('.rvr'));
    if (names.length === 0) {
      return null;
    }
    const name = names.sort().pop();
    return {name, bytes: Array.from(FS.readFile('/save/replays/' + name))};
  });
  check('the race was kept as a recording in the browser', recording !== null, recording ? recording.name : 'none');
  await page.close();

  // The browser closed and started again on the same profile: the saves are still there.
  await browser.close();
  browser = await launch();
  {
    const {page: again} = await open(browser, url, PHONE_LANDSCAPE, log);
    await firstScene(again);
    await waitForScene(again, 'Menu', 30000).catch(() => {});
    const coins = await coinsShown(again, coinsClaimed);
    check('the coins are there after the browser is restarted', coins === coinsClaimed, `${coins}`);
    // Two writes of the same size within one tick of the browser's clock (a clock held coarse, as
    // privacy settings do): the second is stored too.
    const sameSize = await again.evaluate(async () => {
      const tick = Date.now();
      const clock = Date.now;
      Date.now = () => tick;
      try {
        FS.writeFile('/save/probe.txt', 'first');
        Module.postMainLoop();
        FS.writeFile('/save/probe.txt', 'later');
        Module.postMainLoop();
      } finally {
        Date.now = clock;
      }
      await new Promise((resolve) => setTimeout(resolve, 200));
      while (Module.rvSaves.pending > 0) {
        await new Promise((resolve) => setTimeout(resolve, 20));
      }
      return new Promise((resolve) => IDBFS.getDB('/save', (err, db) => {
        if (err) {
          resolve('no database: ' + err);
          return;
        }
        const get = db.transaction([IDBFS.DB_STORE_NAME], 'readonly').objectStore(IDBFS.DB_STORE_NAME)
          .get('/save/probe.txt');
        get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : 'nothing');
        get.onerror = () => resolve('unreadable');
      }));
    });
    check('a save rewritten at the same size in the same millisecond is stored anew', sameSize === 'later', sameSize);
    // Reminders: shown where the player allowed them, told in the console where not; no error either way.
    const origin = new URL(url).origin;
    await browser.defaultBrowserContext().overridePermissions(origin, ['notifications']);
    const before = log.length;
    await again.evaluate(() => Module.rvNotify('Rushvale', 'Come back ,New Challange Waits !'));
    await sleep(300);
    const grantedLines = log.slice(before);
    await browser.defaultBrowserContext().clearPermissionOverrides();
    const cdp = await again.target().createCDPSession();
    await cdp.send('Browser.setPermission', {origin, permission: {name: 'notifications'}, setting: 'denied'});
    const deniedAt = log.length;
    await again.evaluate(() => Module.rvNotify('Rushvale', 'Come back ,New Challange Waits !'));
    await sleep(300);
    const deniedLines = log.slice(deniedAt);
    await cdp.send('Browser.resetPermissions').catch(() => {});
    check('a reminder shows where notifications are allowed and is told in the console where denied',
          !grantedLines.some((l) => /not shown|pageerror/.test(l)) &&
          deniedLines.some((l) => /not shown/.test(l)) && !deniedLines.some((l) => l.startsWith('pageerror')),
          JSON.stringify({granted: grantedLines, denied: deniedLines}));
    // No network: the page and the game come from the service worker's copy.
    await again.evaluate(() => navigator.serviceWorker.ready);
    await again.setOfflineMode(true);
    await again.reload({waitUntil: 'load'});
    const offline = await firstScene(again).then(() => true, () => false);
    check('the game starts again with no network', offline);
    await again.setOfflineMode(false);
    await again.close();
  }

  // The recording replayed in the browser, headless, to the same result; and refused across builds.
  const replayRun = async (path) => {
    const out = [];
    const p = await browser.newPage();
    p.on('console', (m) => out.push(m.text()));
    await p.goto(url + '?args=' + encodeURIComponent(`--replay ${path} --headless`), {waitUntil: 'load'});
    await p.waitForFunction(() => window.Module && Module.rvExitStatus !== undefined, {timeout: 300000});
    const status = await p.evaluate(() => Module.rvExitStatus);
    await p.close();
    return {status, out: out.join('\n')};
  };
  if (recording) {
    const played = await replayRun('/save/replays/' + recording.name);
    check('a recording made in the browser replays in the browser to the same result', played.status === 0,
          `exit ${played.status}: ${played.out.split('\n').filter((l) => l.startsWith('{') || l.includes('rushvale:')).pop()}`);
    const file = join(outDir, recording.name);
    writeFileSync(file, Buffer.from(recording.bytes));
    if (nativeGame) {
      const native = spawnSync(nativeGame, ['--replay', file, '--headless'], {encoding: 'utf8', timeout: 300000});
      check('the desktop build refuses the browser\'s recording', native.status === 2 && /build/.test(native.stderr),
            `exit ${native.status}: ${native.stderr.trim()}`);
      // And the reverse: a desktop recording is refused in the browser.
      const desktopData = join(outDir, 'desktop-data');
      execFileSync(nativeGame, ['--race-now', '--level', '1', '--car', '1', '--autopilot', '--headless',
                                '--data-dir', desktopData], {stdio: 'ignore', timeout: 600000});
      const desktopName = execFileSync('ls', [join(desktopData, 'replays')], {encoding: 'utf8'})
        .split('\n').filter((n) => n.endsWith('.rvr')).pop();
      const bytes = Array.from(readFileSync(join(desktopData, 'replays', desktopName)));
      const p = await browser.newPage();
      await p.goto(url, {waitUntil: 'load'});
      await firstScene(p);
      await p.evaluate((b) => {
        FS.writeFile('/save/desktop.rvr', new Uint8Array(b));
        return new Promise((resolve) => FS.syncfs(false, resolve));
      }, bytes);
      await p.close();
      const refusedRun = await replayRun('/save/desktop.rvr');
      check('the browser build refuses a desktop recording', refusedRun.status === 2 && /build/.test(refusedRun.out),
            `exit ${refusedRun.status}: ${refusedRun.out.split('\n').filter((l) => l.includes('rushvale:')).pop()}`);
    } else {
      check('a desktop game to check recordings across builds was given', false, 'no NATIVE_GAME argument');
    }
  }
} catch (e) {
  check('the browser test ran to its end', false, e.stack || String(e));
} finally {
  await browser.close().catch(() => {});
  server.close();
  writeFileSync(join(outDir, 'console.log'), log.join('\n') + '\n');
}
for (const f of figures) {
  say(`figure: ${f}`);
}
say(`browser: ${passed} passed, ${failed} failed`);
writeFileSync(join(outDir, 'report.txt'), report.join('\n') + '\n');
process.exit(failed === 0 && passed > 0 ? 0 : 1);
