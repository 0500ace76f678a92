// The web build played in headless chromium: boot to the menu (judged by the pixels on the
// screen), settings, the tutorial's skip, the lobby, a match paused by hiding the tab and then
// played to the end aimed by the steady bot (?bot=steady), a reload that must keep the settings
// and the progress, another screen shape and a resize, and a console without errors through all
// of it. Buttons are tapped with real touch and mouse events at the places the page's
// ts_object_rect reports.
//
//   node run_tests.mjs --site build-web/site [--server tools/web/serve.mjs] [--url URL] [--out DIR]
//
// Without --url the site is served here by the project's server script (tools/web/serve.mjs unless
// --server names another), run with PORT set to a free port.
//
// One line per test, then the figures; exit status 0 only when every test passed.
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { spawn } from 'node:child_process';
import net from 'node:net';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { decodePng } from './png.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, word, i, all) => (word.startsWith('--') ? [...pairs, [word.slice(2), all[i + 1]]] : pairs), []));
const siteDir = args.site;
const outDir = args.out;
const browserPath = args.chromium || '/usr/bin/chromium';
if (!siteDir || !fs.existsSync(path.join(siteDir, 'index.html'))) {
  console.error(`usage: node run_tests.mjs --site DIR [--server SCRIPT] [--url URL] [--out DIR] [--chromium PATH]` +
                (siteDir ? ` (no index.html in ${siteDir})` : ''));
  process.exit(2);
}
if (outDir) fs.mkdirSync(outDir, { recursive: true });

// The phone the page is played on, and the other screen shape checked.
const PHONE = { viewport: { width: 432, height: 960 }, deviceScaleFactor: 2.5, hasTouch: true, isMobile: true };
const OTHER = { viewport: { width: 375, height: 667 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
const OTHER_RESIZED = { width: 414, height: 896 };
const QUERY = '?bot=steady&engineSeed=5&tournamentSeed=7';

const BOOT_TIMEOUT = 90_000;
const MATCH_TIMEOUT = 240_000;

// ---------------------------------------------------------------- serving

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.once('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The project's server script as a child process on a free port, up once it answers.
async function startServerScript(script) {
  const port = await freePort();
  const child = spawn(process.execPath, [script, path.resolve(siteDir), '--port', String(port)], { env: { ...process.env, PORT: String(port) }, stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (d) => (output += d));
  child.stderr.on('data', (d) => (output += d));
  const url = `http://127.0.0.1:${port}/`;
  for (const until = Date.now() + 15_000; Date.now() < until;) {
    if (child.exitCode !== null) throw new Error(`${script} exited (${child.exitCode}): ${output.trim()}`);
    const up = await fetch(url).then((r) => r.ok).catch(() => false);
    if (up) return { url, close: async () => child.kill() };
    await sleep(150);
  }
  child.kill();
  throw new Error(`${script} did not answer at ${url}: ${output.trim()}`);
}

// ---------------------------------------------------------------- small tools

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

class Failure extends Error {}
function check(condition, message) {
  if (!condition) throw new Failure(message);
}

/** Calls one of the page's exported ts_ functions; null until the game's module is up. */
async function hook(page, name, returns = 'string', types = [], values = []) {
  return page.evaluate(([n, r, t, v]) => {
    const m = window.Module;
    // Before the runtime is up the exports exist but must not be called.
    if (!m || !m.calledRun || typeof m.ccall !== 'function' || typeof m['_' + n] !== 'function') return null;
    return m.ccall(n, r, t, v);
  }, [name, returns, types, values]);
}

/** The page's own report on keeping /data in IndexedDB, or null when the page has none. */
async function storage(page) {
  return page.evaluate(() => (window.Module && Module.tsPage && Module.tsPage.storage ? Module.tsPage.storage() : null));
}

// A player reloads some time after a change; the page writes /data back a moment after each
// change. Wait until its writes have been quiet (and none is under way) for a second.
async function storageSettled(page, timeout = 10_000) {
  const start = Date.now();
  let last = null, since = Date.now();
  for (;;) {
    const s = await storage(page);
    if (!s) return null;
    if (!last || s.writes !== last.writes || s.busy) since = Date.now();
    last = s;
    if (Date.now() - since >= 1000 && !s.busy) return s;
    if (Date.now() - start > timeout) return s;
    await sleep(100);
  }
}

async function state(page) {
  const text = await hook(page, 'ts_state');
  return text ? JSON.parse(text) : null;
}

async function rectOf(page, name, byLabel = false) {
  const text = byLabel ? await hook(page, 'ts_button_rect', 'string', ['string'], [name])
                       : await hook(page, 'ts_object_rect', 'string', ['string'], [name]);
  return text ? JSON.parse(text) : null;
}

async function storeInt(page, key) {
  return hook(page, 'ts_store_int', 'number', ['string', 'number'], [key, -12345]);
}

/** Polls the page's state until pass(state) holds; returns that state or throws with the last one. */
async function waitForState(page, what, pass, timeout) {
  const until = Date.now() + timeout;
  let last = null;
  for (;;) {
    last = await state(page).catch(() => null);
    if (last && pass(last)) return last;
    if (Date.now() > until) throw new Failure(`timed out waiting for ${what}; last state: ${brief(last)}`);
    await sleep(100);
  }
}

function brief(s) {
  if (!s) return 'no state (the game did not start)';
  const keys = ['scene', 'frames', 'menuShown', 'tutorialShown', 'lobbyShown', 'boostMachine', 'matchStarted', 'matchEnded',
                'shotIcons', 'score', 'status', 'botPhase', 'shotsReleased', 'results'];
  return JSON.stringify(Object.fromEntries(keys.map((k) => [k, s[k]])));
}

/** The game's canvas in CSS pixels. */
async function canvasBox(page) {
  return page.evaluate(() => {
    const c = (window.Module && window.Module.canvas) || document.querySelector('canvas');
    if (!c) return null;
    const r = c.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, bufferWidth: c.width, bufferHeight: c.height };
  });
}

/**
 * Waits until the named object is a reachable button that has stopped moving (a window pops in
 * first: a finger landing while it grows would slide off), then returns its centre in CSS pixels.
 */
async function buttonPoint(page, name, { byLabel = false, timeout = 15_000 } = {}) {
  const until = Date.now() + timeout;
  let rect = null, previous = '', since = Date.now();
  for (;;) {
    rect = await rectOf(page, name, byLabel).catch(() => null);
    const now = JSON.stringify(rect);
    if (now !== previous) (previous = now), (since = Date.now());
    if (rect && rect.found && rect.reachable && Date.now() - since >= 300) break;
    if (Date.now() > until) throw new Failure(`"${name}" never became a reachable button (last: ${JSON.stringify(rect)}); state ${brief(await state(page))}`);
    await sleep(100);
  }
  const box = await canvasBox(page);
  check(box && box.width > 0, 'no canvas on the page');
  return { x: box.left + (rect.centreX * box.width) / rect.screenWidth, y: box.top + (rect.centreY * box.height) / rect.screenHeight };
}

// A finger: down, held for a few frames, up; real touch events through the browser's input.
async function touchTap(page, point) {
  const cdp = await page.context().newCDPSession(page);
  const touch = [{ x: point.x, y: point.y, id: 1, radiusX: 4, radiusY: 4, force: 1 }];
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: touch });
  await sleep(90);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
}

async function mouseClick(page, point) {
  await page.mouse.move(point.x, point.y);
  await page.mouse.down();
  await sleep(90);
  await page.mouse.up();
}

async function tap(page, name, { byLabel = false, mouse = false, timeout } = {}) {
  const point = await buttonPoint(page, name, { byLabel, timeout });
  await (mouse ? mouseClick(page, point) : touchTap(page, point));
  return point;
}

// ---------------------------------------------------------------- pixels

async function screenshot(page, name) {
  const png = await page.screenshot({ type: 'png' });
  if (outDir && name) fs.writeFileSync(path.join(outDir, name), png);
  return decodePng(png);
}

const NIGHT = [15, 28, 43];     // the sky behind the menu
const ACCENT = [247, 143, 41];  // Play, the one primary action
const BLUE = [54, 125, 209];    // Tutorial

function near(img, i, colour, tolerance) {
  const d = img.data;
  return Math.abs(d[i] - colour[0]) <= tolerance && Math.abs(d[i + 1] - colour[1]) <= tolerance && Math.abs(d[i + 2] - colour[2]) <= tolerance;
}

// Rows (top to bottom) where at least minShare of the pixels across are of the colour.
function bandRows(img, colour, minShare, fromRow, toRow) {
  const rows = [];
  for (let y = fromRow; y < toRow; ++y) {
    let count = 0;
    for (let x = 0; x < img.width; x += 2) if (near(img, (y * img.width + x) * 4, colour, 40)) ++count;
    if ((2 * count) / img.width >= minShare) rows.push(y);
  }
  return rows;
}

/**
 * What the main menu looks like, from the pixels alone: the night sky over the top of the screen,
 * the orange Play button, wide and tall, in the lower half with the blue Tutorial button under
 * it. The loading screen, the boot screen (only a thin orange bar) and a black canvas all fail.
 * Returns "" when it looks right, else what is wrong.
 */
function menuProblem(img) {
  const { width, height, data } = img;
  let sum = 0, sky = 0, skyCount = 0;
  for (let i = 0; i < data.length; i += 4 * 7) sum += data[i] + data[i + 1] + data[i + 2];
  const mean = sum / (3 * (data.length / (4 * 7)));
  if (mean < 4) return 'the screen is black';
  for (let y = 0; y < Math.floor(height * 0.12); y += 3)
    for (let x = 0; x < width; x += 5, ++skyCount) if (near(img, (y * width + x) * 4, NIGHT, 18)) ++sky;
  if (sky / skyCount < 0.6) return `the top of the screen is not the night sky (${Math.round((100 * sky) / skyCount)} % of it is)`;
  const play = bandRows(img, ACCENT, 0.4, Math.floor(height / 2), height);
  if (play.length < height * 0.03) return `no wide orange Play button in the lower half (${play.length} rows of it)`;
  const below = Math.max(...play);
  const tutorial = bandRows(img, BLUE, 0.4, below, height);
  if (tutorial.length < height * 0.02) return `no blue Tutorial button under Play (${tutorial.length} rows of it)`;
  return '';
}

/** Screenshots until the menu shows; returns the seconds it took and the image. */
async function waitForMenuPixels(page, shotName, timeout = BOOT_TIMEOUT) {
  const start = Date.now();
  let problem = 'never looked';
  for (;;) {
    const img = await screenshot(page, null);
    problem = menuProblem(img);
    if (!problem) {
      if (outDir && shotName) await screenshot(page, shotName);
      return { seconds: (Date.now() - start) / 1000, img };
    }
    if (Date.now() - start > timeout) {
      if (outDir && shotName) await screenshot(page, 'failed-' + shotName);
      throw new Failure(`the menu never showed on the screen: ${problem}; state ${brief(await state(page).catch(() => null))}`);
    }
    await sleep(400);
  }
}

// ---------------------------------------------------------------- the run

const results = [];
const openPages = [];
const figures = [];
const consoleErrors = [];

function watchConsole(page, label) {
  page.on('console', (msg) => {
    if (msg.type() === 'error') consoleErrors.push(`${label}: console error: ${msg.text()}`);
  });
  page.on('pageerror', (err) => consoleErrors.push(`${label}: uncaught: ${err.message}`));
  page.on('response', (res) => {
    if (res.status() >= 400) consoleErrors.push(`${label}: ${res.status()} for ${res.url()}`);
  });
  page.on('crash', () => consoleErrors.push(`${label}: the page crashed`));
}

// Any message the page puts up for the player (a failed load, a save that did not happen).
async function noteAlerts(page, label) {
  const shown = await page.evaluate(() =>
    [...document.querySelectorAll('[role=alert]')].filter((e) => e.checkVisibility()).map((e) => e.textContent.trim().replace(/\s+/g, ' ')))
    .catch(() => []);
  for (const text of shown) if (!consoleErrors.includes(`${label}: the page shows "${text}"`)) consoleErrors.push(`${label}: the page shows "${text}"`);
}

async function test(name, needs, body) {
  const missing = needs.filter((n) => !results.find((r) => r.name === n && r.pass));
  if (missing.length) {
    results.push({ name, pass: false, note: `skipped: needs ${missing.join(', ')}` });
    console.log(`SKIP ${name} (needs ${missing.join(', ')})`);
    return;
  }
  const start = Date.now();
  try {
    const note = (await body()) || '';
    results.push({ name, pass: true, note });
    for (const [p, label] of openPages) await noteAlerts(p, label);
    console.log(`PASS ${name} (${((Date.now() - start) / 1000).toFixed(1)} s)${note ? ': ' + note : ''}`);
  } catch (err) {
    for (const [p, label] of openPages) await noteAlerts(p, label);
    const note = err instanceof Failure ? err.message : err.stack || String(err);
    results.push({ name, pass: false, note });
    console.log(`FAIL ${name} (${((Date.now() - start) / 1000).toFixed(1)} s): ${note}`);
  }
}

const serverScript = args.server || path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../tools/web/serve.mjs');
const server = args.url ? { url: args.url, close: async () => {} } : await startServerScript(serverScript);
const siteUrl = server.url.endsWith('/') ? server.url : server.url + '/';
console.log(`site: ${siteUrl} (${args.url ? 'given' : path.basename(serverScript)})`);

const browser = await chromium.launch({
  executablePath: browserPath,
  // Software WebGL (no GPU on a build machine); no sandbox as root; /dev/shm is small in containers.
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-dev-shm-usage'],
});
const phone = await browser.newContext(PHONE);
const page = await phone.newPage();
watchConsole(page, 'phone');
openPages.push([page, 'phone']);
let played = null;

await test('boots to the menu (pixels)', [], async () => {
  const start = Date.now();
  await page.goto(siteUrl + QUERY, { waitUntil: 'load', timeout: BOOT_TIMEOUT });
  await waitForMenuPixels(page, 'menu.png');
  const s = await waitForState(page, 'the hooks to report the menu', (x) => x.menuShown, 10_000);
  const box = await canvasBox(page);
  check(box.bufferWidth === Math.round(PHONE.viewport.width * PHONE.deviceScaleFactor) &&
        box.bufferHeight === Math.round(PHONE.viewport.height * PHONE.deviceScaleFactor),
        `the canvas buffer is ${box.bufferWidth} x ${box.bufferHeight}, not the window at its pixel ratio`);
  check(s.screenWidth === box.bufferWidth && s.screenHeight === box.bufferHeight,
        `the game draws at ${s.screenWidth} x ${s.screenHeight} on a ${box.bufferWidth} x ${box.bufferHeight} canvas`);
  figures.push(`navigation to the first menu frame: ${s.firstMenuMs != null ? s.firstMenuMs.toFixed(0) + ' ms' : 'not measured'}` +
               ` (the menu seen on the screen after ${((Date.now() - start) / 1000).toFixed(1)} s)`);
  return `canvas ${box.bufferWidth} x ${box.bufferHeight}, first menu frame at ${s.firstMenuMs?.toFixed(0)} ms`;
});

await test('settings window changes a setting', ['boots to the menu (pixels)'], async () => {
  const before = await storeInt(page, 'Music');
  await tap(page, 'Settings');
  await tap(page, 'MusicSwitch', { mouse: true });
  const until = Date.now() + 5000;
  let after = before;
  while (Date.now() < until && after === before) {
    await sleep(100);
    after = await storeInt(page, 'Music');
  }
  check(after !== before && (after === 0 || after === 1), `the music switch left "Music" at ${after} (it was ${before})`);
  const shown = await rectOf(page, 'MusicSwitch');
  check(shown && shown.switchOn === (after === 1), `the switch shows ${shown && shown.switchOn} with "Music" = ${after}`);
  await tap(page, 'Close');
  await waitForState(page, 'the settings window to close', (x) => x.menuShown && !x.settingsShown, 5000);
  return `"Music" ${before === -12345 ? '(not stored)' : before} -> ${after}`;
});

await test('tutorial skip, then Play opens the lobby', ['boots to the menu (pixels)'], async () => {
  await tap(page, 'Play');
  await waitForState(page, 'the tutorial', (x) => x.tutorialShown, 10_000);
  await tap(page, 'Step0Skip');
  await waitForState(page, 'the tutorial to close', (x) => !x.tutorialShown && x.menuShown, 10_000);
  check((await storeInt(page, 'TutorialCompleted')) === 1, 'skipping did not save the tutorial as completed');
  await tap(page, 'Play');
  const s = await waitForState(page, 'the lobby', (x) => x.lobbyShown && x.lobbyCards > 0, 15_000);
  return `${s.lobbyCards} tournament cards`;
});

let resultsBeforeMatch = 0;
await test('the lobby\'s first card opens a match', ['tutorial skip, then Play opens the lobby'], async () => {
  resultsBeforeMatch = (await state(page)).results;
  await tap(page, 'lobby:card0');
  await waitForState(page, 'the match scene and its boost machine', (x) => x.scene === 'Game' && (x.boostMachine || x.matchStarted), 30_000);
  const s = await waitForState(page, 'the match to start (the boost machine closing by itself)', (x) => x.matchStarted, 60_000);
  return `${s.shotIcons} shots to play`;
});

// A phone switching apps hides the tab: the game must take it as the focus loss a desktop window
// sends (the match pauses, its clock stops) and come back when the tab shows again.
await test('a hidden tab pauses the match', ['the lobby\'s first card opens a match'], async () => {
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  try {
    const before = await state(page);
    check(before.focused, 'the game is not focused before the tab is hidden');
    await setHidden(true);
    const hidden = await state(page);
    check(!hidden.focused, 'hiding the tab did not take the focus from the game');
    await sleep(700);
    const later = await state(page);
    check(later.gameTime === hidden.gameTime, `the match clock ran on while hidden (${hidden.gameTime} -> ${later.gameTime} s)`);
    check(later.settingsShown, 'the match did not pause (no pause window) when the tab was hidden');
    await setHidden(false);
    const back = await waitForState(page, 'the focus back', (x) => x.focused && x.frames > later.frames + 2, 5000);
    return `paused at ${hidden.gameTime.toFixed(2)} s of game time; focus back after ${back.frames - later.frames} frames`;
  } finally {
    await setHidden(false).catch(() => {});
    // The pause window waits for the player; close it so the match goes on.
    if ((await state(page))?.settingsShown) await tap(page, 'Close').catch(() => {});
    await waitForState(page, 'the pause window to close', (x) => !x.settingsShown, 5000).catch(() => {});
  }
});

await test('one whole match with the steady bot', ['the lobby\'s first card opens a match'], async () => {
  const before = resultsBeforeMatch;
  await waitForState(page, 'the bot to take the first shot', (x) => x.shotsReleased > 0 || x.matchEnded, 60_000);
  await waitForState(page, 'the finish window', (x) => x.matchEnded, MATCH_TIMEOUT);
  // The total counts up: let it stand still before reading it and leaving.
  let total = null, since = Date.now();
  for (const until = Date.now() + 30_000; Date.now() < until;) {
    const s = await state(page);
    if (s.finishTotal !== total) (total = s.finishTotal), (since = Date.now());
    if (Date.now() - since > 1500) break;
    await sleep(100);
  }
  const finish = await state(page);
  await screenshot(page, 'finish.png');
  check(String(finish.score) === finish.finishTotal, `the finish window shows ${finish.finishTotal} for a score of ${finish.score}`);
  check(finish.shotsReleased >= 1, 'the bot never fired');
  // The steady bot aims at the centre of the nearest target; a match without a point means the
  // aim (the pointer's drag, the view, the wind) went wrong in the browser.
  check(finish.score > 0, `the steady bot scored nothing in ${finish.shotsReleased} shots`);
  await tap(page, 'Submit');
  const lobby = await waitForState(page, 'the lobby after the match', (x) => x.lobbyShown && x.results > before, 20_000);
  check(lobby.resultsText.includes(String(finish.score)), `the lobby's results do not list the score ${finish.score}: "${lobby.resultsText}"`);
  await screenshot(page, 'lobby.png');
  played = finish;
  const m = finish.matchFrames;
  figures.push(`match frames in the browser: ${m.frames} frames, mean frame ${fmt(m.frameUs)} us (events ${fmt(m.eventsUs)}, ` +
               `step ${fmt(m.stepUs)}, render ${fmt(m.renderUs)}, present ${fmt(m.presentUs)}), mean frame interval ${fmt(m.realDeltaMs, 1)} ms`);
  if (finish.aimingFrames && finish.aimingFrames.frames)
    figures.push(`aiming frames in the browser: mean step ${fmt(finish.aimingFrames.stepUs)} us over ${finish.aimingFrames.frames} frames`);
  return `score ${finish.score} after ${finish.shotsReleased} shots released by the bot; "${finish.status}"`;
});

// The match just played, watched again from the lobby's results: the replay must reproduce it to
// the point, in the browser as natively.
await test('the lobby\'s Watch replays the match to the same score', ['one whole match with the steady bot'], async () => {
  await tap(page, 'All results');
  const framesBefore = (await state(page)).frames;
  await tap(page, 'Watch');
  // The replay runs in a world of its own, and the game's world is made again after it.
  await waitForState(page, 'the replay to start', (x) => !x.attached || x.frames < framesBefore, 20_000);
  const s = await waitForState(page, 'the replay to end and the lobby to show again',
                               (x) => x.lastReplay && x.attached && x.lobbyShown, MATCH_TIMEOUT);
  const r = s.lastReplay;
  check(r.verified, `the replay was not verified: ${r.description}`);
  check(r.replayedScore === played.score && r.recordedScore === played.score,
        `replayed ${r.replayedScore}, recorded ${r.recordedScore}, the match scored ${played.score}`);
  return `${r.description}, score ${r.replayedScore}`;
});

await test('a reload keeps the settings and the progress', ['settings window changes a setting', 'one whole match with the steady bot'], async () => {
  const music = await storeInt(page, 'Music');
  const resultsBefore = (await state(page)).results;
  const saved = await storageSettled(page);
  if (saved) {
    check(saved.enabled, `the page says it cannot save: ${saved.lastError}`);
    check(!saved.failures, `the page failed to save ${saved.failures} time(s): ${saved.lastError}`);
    figures.push(`IndexedDB writes of /data before the reload: ${saved.writes}` +
                 (saved.lastWriteBytes != null ? `, the last one ${(saved.lastWriteBytes / 1024).toFixed(0)} KiB in ${fmt(saved.lastWriteMs)} ms` : ''));
  }
  await page.reload({ waitUntil: 'load', timeout: BOOT_TIMEOUT });
  await waitForMenuPixels(page, 'menu-after-reload.png');
  await waitForState(page, 'the menu after the reload', (x) => x.menuShown, 10_000);
  // Everything that was lost, in one message.
  const lost = [];
  const musicNow = await storeInt(page, 'Music');
  if (musicNow !== music) lost.push(`"Music" is ${musicNow}, was ${music}`);
  if ((await storeInt(page, 'TutorialCompleted')) !== 1) lost.push(`"TutorialCompleted" is ${await storeInt(page, 'TutorialCompleted')}`);
  await tap(page, 'Settings');
  await waitForState(page, 'the settings window', (x) => x.settingsShown, 5000);
  // The window and its switches slide into place over a few frames: read the switch once settled.
  let shown = null;
  for (const until = Date.now() + 3000; Date.now() < until; await new Promise((r) => setTimeout(r, 100))) {
    shown = await rectOf(page, 'MusicSwitch');
    if (shown && shown.switchOn === (music === 1)) break;
  }
  if (!shown || shown.switchOn !== (music === 1)) lost.push(`the music switch shows ${shown && shown.switchOn ? 'on' : 'off'} (saved before: ${music})`);
  await tap(page, 'Close');
  await waitForState(page, 'the settings window to close', (x) => x.menuShown && !x.settingsShown, 5000);
  let tutorialSeen = false;
  await tap(page, 'Play');
  const s = await waitForState(page, 'the lobby or the tutorial', (x) => {
    tutorialSeen ||= x.tutorialShown;
    return x.lobbyShown || x.tutorialShown;
  }, 15_000);
  if (tutorialSeen) lost.push('Play showed the tutorial again');
  if (s.lobbyShown && s.results < Math.max(resultsBefore, 1)) lost.push(`the lobby lists ${s.results} results (before: ${resultsBefore})`);
  if (s.lobbyShown && !s.resultsText.includes(String(played.score))) lost.push(`the lobby's results lost the score ${played.score}: "${s.resultsText}"`);
  check(lost.length === 0, 'after the reload: ' + lost.join('; '));
  return `"Music" ${music}, ${s.results} result(s) listed, tutorial not shown`;
});

const other = await browser.newContext(OTHER);
const otherPage = await other.newPage();
watchConsole(otherPage, 'other shape');
openPages.push([otherPage, 'other shape']);
await test('another screen shape, and a resize', [], async () => {
  await otherPage.goto(siteUrl, { waitUntil: 'load', timeout: BOOT_TIMEOUT });
  await waitForMenuPixels(otherPage, 'menu-375x667.png');
  const expect = async (css, dpr) => {
    const w = Math.round(css.width * dpr), h = Math.round(css.height * dpr);
    const s = await waitForState(otherPage, `the game at ${w} x ${h}`, (x) => x.screenWidth === w && x.screenHeight === h, 10_000);
    const box = await canvasBox(otherPage);
    check(box.bufferWidth === w && box.bufferHeight === h, `the canvas buffer is ${box.bufferWidth} x ${box.bufferHeight}, want ${w} x ${h}`);
    check(Math.abs(box.width - css.width) <= 1 && Math.abs(box.height - css.height) <= 1,
          `the canvas covers ${box.width} x ${box.height} CSS px of a ${css.width} x ${css.height} window`);
    return s;
  };
  await expect(OTHER.viewport, OTHER.deviceScaleFactor);
  await otherPage.setViewportSize(OTHER_RESIZED);
  await expect(OTHER_RESIZED, OTHER.deviceScaleFactor);
  await waitForMenuPixels(otherPage, 'menu-414x896.png', 10_000);
  return `${OTHER.viewport.width} x ${OTHER.viewport.height} and ${OTHER_RESIZED.width} x ${OTHER_RESIZED.height} CSS px at ratio ${OTHER.deviceScaleFactor}`;
});

await test('no console errors, uncaught exceptions or messages on the page', [], async () => {
  check(consoleErrors.length === 0, consoleErrors.slice(0, 8).join(' | '));
  return '';
});

await browser.close();
await server.close();

function fmt(v, digits = 0) {
  return v == null ? '-' : Number(v).toFixed(digits);
}

// The download: what a phone fetches, gzipped.
let total = 0;
const parts = [];
for (const file of ['index.html', 'targetshot.js', 'targetshot.wasm', 'targetshot.data']) {
  const full = path.join(siteDir, file);
  if (!fs.existsSync(full)) continue;
  const raw = fs.readFileSync(full);
  const gz = zlib.gzipSync(raw, { level: 9 }).length;
  total += gz;
  parts.push(`${file} ${(raw.length / 1024).toFixed(0)} KiB -> ${(gz / 1024).toFixed(0)} KiB`);
}
figures.push(`download, gzipped: ${(total / 1024 / 1024).toFixed(2)} MiB (${parts.join(', ')})`);

console.log('figures:');
for (const f of figures) console.log('  ' + f);
const failed = results.filter((r) => !r.pass).length;
console.log(`${results.length - failed} of ${results.length} browser tests passed`);
process.exit(failed ? 1 : 0);
