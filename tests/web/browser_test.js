// The browser build in a real browser: Debian's chromium, headless, driven by puppeteer-core, loads
// /play/ from a gulpwater-scores of the test's own (SQLite in a scratch folder) and plays as a
// person would: the menu (the same pixels as the desktop build's frame), the fish steered with the
// arrow keys, a game lost with a good score, sent to the world table and found on its page, the
// local table kept across a reload, a message box and the key that closes it, full screen, and
// the busy play frame timed against the native build.
//
// Run by scripts/test-web.sh, which builds what it needs and sets:
//   GW_WEB_SITE   the test build (build-web/test)    GW_NATIVE   the native build folder (build)
//   GW_REVIEW     where the pictures go for a person to look at
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { spawn, execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

const site = process.env.GW_WEB_SITE;
const native = process.env.GW_NATIVE;
const review = process.env.GW_REVIEW || fs.mkdtempSync(path.join(os.tmpdir(), "gw-review-"));
const seed = 5;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "gw-web-test-"));
fs.mkdirSync(review, { recursive: true });

let server, origin, browser, page;
const said = [];  // the page's console, for failure messages
let activatedAtStart;  // whether the page had had a key press or click when its menu was up

// --- The server, the browser and the game's page -------------------------------------------------

function startServer() {
  return new Promise((resolve, reject) => {
    const p = spawn(path.join(native, "gulpwater-scores"),
      ["--listen", "127.0.0.1:0", "--db", "sqlite:" + path.join(scratch, "scores.db"), "--rate-limit", "0",
       "--web", site], { stdio: ["ignore", "pipe", "inherit"] });
    let said = "";
    const timer = setTimeout(() => reject(new Error("the server did not start: " + said)), 10000);
    p.stdout.on("data", (d) => {
      said += d;
      const m = /listening on (\S+)/.exec(said);
      if (m) { clearTimeout(timer); resolve({ process: p, origin: "http://" + m[1] }); }
    });
    p.on("exit", (code) => reject(new Error("the server ended with " + code)));
  });
}

function stopServer() {
  if (!server) return Promise.resolve();
  const p = server.process;
  server = null;
  return new Promise((resolve) => { p.on("exit", resolve); p.kill("SIGTERM"); });
}

// Loads the game as a person does, and waits for its menu. puppeteer's own navigation and
// evaluation count as key presses for the browser (user activation), which a page that a person
// opens has not had: both go through the DevTools protocol without that here, until the menu is up.
async function openGame() {
  const cdp = await page.createCDPSession();
  const quietly = async (expression) =>
    (await cdp.send("Runtime.evaluate", { expression, returnByValue: true, userGesture: false })).result.value;
  await cdp.send("Page.navigate", { url: origin + "/play/?seed=" + seed });
  const until = Date.now() + 30000;
  while (!(await quietly("!!(window.gwTest && gwTest.state().screen === 'Menu')").catch(() => false))) {
    if (Date.now() > until) throw new Error("no menu within 30 s");
    await new Promise((r) => setTimeout(r, 50));
  }
  activatedAtStart = await quietly("navigator.userActivation.hasBeenActive");
  await cdp.detach();
  // The first menu frame is drawn on the first tick of the frame timer.
  await page.waitForFunction(() => gwTest.state().frame >= 2, { timeout: 10000 });
  await page.evaluate(() => { window.gwKept = 0; Module.onSettingsKept = () => ++window.gwKept; });
}

const state = () => page.evaluate(() => gwTest.state());

async function waitForScreen(name, timeout = 20000) {
  try {
    await page.waitForFunction((n) => gwTest.state().screen === n, { timeout }, name);
  } catch (e) {
    throw new Error(`no "${name}" screen within ${timeout} ms: ${JSON.stringify(await state())}`);
  }
}

// The canvas as the game drew it (width, height, RGBA bytes) and the game's state, both of one
// moment: no frame runs inside one evaluation.
const snapshot = () => page.evaluate(() => {
  const c = document.getElementById("canvas");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let s = "";
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return { width: c.width, height: c.height, rgba: btoa(s), state: gwTest.state() };
}).then((p) => ({ width: p.width, height: p.height, rgba: Buffer.from(p.rgba, "base64"), state: p.state }));

// Writes the canvas as a PNG (decoded and re-encoded by the browser) for a person to look at.
async function keepCanvas(name) {
  const url = await page.evaluate(() => document.getElementById("canvas").toDataURL("image/png"));
  fs.writeFileSync(path.join(review, name), Buffer.from(url.split(",")[1], "base64"));
}

// Pixels that differ between two RGBA pictures inside a rectangle (the whole picture by default).
function differing(a, b, box = { x: 0, y: 0, w: a.width, h: a.height }) {
  let n = 0;
  for (let y = Math.max(0, box.y); y < Math.min(a.height, box.y + box.h); ++y)
    for (let x = Math.max(0, box.x); x < Math.min(a.width, box.x + box.w); ++x) {
      const i = (y * a.width + x) * 4;
      if (a.rgba[i] !== b.rgba[i] || a.rgba[i + 1] !== b.rgba[i + 1] || a.rgba[i + 2] !== b.rgba[i + 2]) ++n;
    }
  return n;
}

// A PNG decoded by the browser without any colour conversion, as RGBA.
const decodePng = (file) => page.evaluate(async (b64) => {
  const blob = new Blob([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], { type: "image/png" });
  const bmp = await createImageBitmap(blob, { colorSpaceConversion: "none", premultiplyAlpha: "none" });
  const c = new OffscreenCanvas(bmp.width, bmp.height);
  const g = c.getContext("2d");
  g.drawImage(bmp, 0, 0);
  const d = g.getImageData(0, 0, bmp.width, bmp.height).data;
  let s = "";
  for (let i = 0; i < d.length; i += 0x8000) s += String.fromCharCode.apply(null, d.subarray(i, i + 0x8000));
  return { width: bmp.width, height: bmp.height, rgba: btoa(s) };
}, fs.readFileSync(file).toString("base64"))
  .then((p) => ({ width: p.width, height: p.height, rgba: Buffer.from(p.rgba, "base64") }));

// The desktop build's frame for a headless runner script, as a PNG.
function nativeShot(script, name) {
  const dir = fs.mkdtempSync(path.join(scratch, "native-"));
  for (const d of ["Data", "Sound", "Fonts"]) fs.symlinkSync(path.join(native, d), path.join(dir, d));
  const png = path.join(review, name);
  execFileSync(path.join(native, "gulpwater-headless"), ["--seed", String(seed), "--program-dir", dir + "/", "-"],
    { input: script + "shot " + png + "\n" });
  return png;
}

async function key(name, holdMs = 0) {
  await page.keyboard.down(name);
  if (holdMs) await new Promise((r) => setTimeout(r, holdMs));
  await page.keyboard.up(name);
}

// Holds a key until the game's state says so (within 10 s): the fish speeds up the longer a key
// is held, and how many frames a second the browser gives varies with the machine's load.
async function holdUntil(name, done, arg) {
  await page.keyboard.down(name);
  try {
    await page.waitForFunction(done, { timeout: 10000 }, arg);
  } finally {
    await page.keyboard.up(name);
  }
}

// Moves the menu cursor to the item given, a key at a time, each one taken by the game before
// the next (the game reads keys between its frames).
async function cursorTo(item) {
  for (let i = 0; i < 8; ++i) {
    const at = (await state()).menuCursor;
    if (at === item) return;
    await key(at < item ? "ArrowDown" : "ArrowUp");
    await page.waitForFunction((was) => gwTest.state().menuCursor !== was, { timeout: 5000 }, at);
  }
  assert.equal((await state()).menuCursor, item);
}

// Starts a game from the main menu and waits until the fish is shown after the level banner.
async function startPlay() {
  await cursorTo(1);
  await key("Enter");
  await page.waitForFunction(() => {
    const s = gwTest.state();
    return s.screen === "Game" && s.player && s.player.shown;
  }, { timeout: 20000 });
  await nextFrames(2);
}

// Waits until the game has drawn n more frames.
async function nextFrames(n) {
  const from = (await state()).frame;
  await page.waitForFunction((f, k) => (gwTest.state().frame - f + 256) % 256 >= k, { timeout: 5000 }, from, n);
}

// Loses the game on its last life with the given score: a bigger fish catches the player, then the
// skeleton and "GAME OVER" run their course.
async function loseWith(score) {
  await page.evaluate((sc) => { gwTest.set("lives", 0); gwTest.set("score", sc); }, score);
  for (let tries = 0; tries < 5 && (await state()).screen === "Game"; ++tries) {
    await page.evaluate(() => gwTest.spawnPredator());
    await page.waitForFunction(() => gwTest.state().screen !== "Game", { timeout: 3000 }).catch(() => {});
  }
  await waitForScreen("EnterName", 30000);
}

// Back to the main menu from wherever the game is: Esc, "yes" to leaving a game, Enter to the name
// (a game left with a good score asks for it), and the screens that pass by themselves.
async function toMenu() {
  for (let i = 0; i < 10; ++i) {
    const at = (await state()).screen;
    if (at === "Menu") return;
    const answer = { "ExitGame?": "y", EnterName: "Enter", Scelet: null, GameOver: null }[at];
    if (answer !== null) await key(answer || "Escape");
    await page.waitForFunction((was) => gwTest.state().screen !== was, { timeout: 5000 }, at).catch(() => {});
  }
  assert.equal((await state()).screen, "Menu");
}

// Types a name: the first letter with Shift held, the rest as they come.
async function typeName(name) {
  await page.keyboard.down("Shift");
  await key(name[0].toUpperCase());
  await page.keyboard.up("Shift");
  for (const ch of name.slice(1)) await key(ch);
}

before(async () => {
  assert.ok(site && native, "GW_WEB_SITE and GW_NATIVE must be set");
  server = await startServer();
  origin = server.origin;
  browser = await puppeteer.launch({
    executablePath: "/usr/bin/chromium", headless: "new", userDataDir: path.join(scratch, "profile"),
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync",
           // As a browser is for its users: no sound before the page has had a key press or a click.
           "--autoplay-policy=user-gesture-required"],
  });
  page = await browser.newPage();
  await page.setViewport({ width: 1000, height: 800 });
  page.on("pageerror", (e) => console.log("page error:", e.message));
  page.on("console", (m) => said.push(m.text()));
});

after(async () => {
  if (browser) await browser.close();
  await stopServer();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// --- The tests, in the order a player meets them ------------------------------------------------

test("the menu shows at once, the same pixels as the desktop build's frame", async () => {
  const t0 = Date.now();
  await openGame();
  const shown = Date.now() - t0;
  await page.screenshot({ path: path.join(review, "page-menu.png") });
  await keepCanvas("browser-menu.png");
  const browserMenu = await snapshot();
  const desktopMenu = await decodePng(nativeShot("frames 2\n", "desktop-menu.png"));
  assert.equal(browserMenu.state.seed, seed);
  assert.equal(browserMenu.width, 800);
  assert.equal(browserMenu.height, 600);
  assert.equal(differing(browserMenu, desktopMenu), 0, "pixels that differ from the desktop build's menu");
  // Nothing in front of the game: no loading layer, no box.
  assert.equal(await page.$eval("#loading", (e) => e.hidden), true);
  assert.equal(await page.$eval("#box", (e) => e.hidden), true);
  // The saved setting says full screen, which a page may not take before a key press or a click:
  // the game is told and plays in the page, and says so in its settings.
  assert.equal(activatedAtStart, false);
  await page.waitForFunction(() => gwTest.state().windowed && !document.fullscreenElement, { timeout: 5000 });
  console.log(`menu shown ${shown} ms after the page was asked for`);
});

test("\"Visit our website\" opens the home page in a new tab, and the sound runs", async () => {
  await cursorTo(5);
  const opened = browser.waitForTarget((t) => t.url() === origin + "/", { timeout: 10000 });
  await key("Enter");
  const tab = await (await opened).page();
  try {
    await tab.waitForSelector('a[href="/play/"]', { timeout: 10000 });  // the home page offers the game
  } finally {
    // A page in a tab behind another runs its timers once a second at most.
    await tab.close();
    await page.bringToFront();
  }
  assert.equal((await state()).screen, "Menu");
  // Browsers start a page's sound only after a key press or a click; SDL resumes it then. (Headless
  // Chromium lets it run from the start, so only the running is checked here.)
  await page.waitForFunction(() => Module.SDL2.audioContext.state === "running", { timeout: 5000 });
});

test("the arrow keys steer the fish, and the canvas changes where it is", async () => {
  await startPlay();
  const a = await snapshot();
  const start = a.state.player;
  // Far enough that the old and the new place do not overlap.
  await holdUntil("ArrowRight", (p) => gwTest.state().player.x > p.x + p.width / p.sizeDivisor + 10, start);
  await holdUntil("ArrowDown", (p) => gwTest.state().player.y > p.y + 10, start);
  await nextFrames(1);
  const b = await snapshot();
  await keepCanvas("browser-play.png");
  const before = a.state.player, after = b.state.player;
  assert.ok(after.x > before.x + before.width / before.sizeDivisor, `the fish moved right: ${before.x} -> ${after.x}`);
  assert.ok(after.y > before.y, `the fish moved down: ${before.y} -> ${after.y}`);
  // The fish is drawn at its picture's size divided by its size divisor.
  const box = (p) => ({ x: Math.round(p.x), y: Math.round(p.y),
                        w: Math.round(p.width / p.sizeDivisor), h: Math.round(p.height / p.sizeDivisor) });
  const area = box(before).w * box(before).h;
  const left = differing(a, b, box(before)), arrived = differing(a, b, box(after));
  const where = `${JSON.stringify(box(before))} -> ${JSON.stringify(box(after))}: ${left} and ${arrived} of ${area}`;
  assert.ok(left > area / 4, "the fish left its old place " + where);
  assert.ok(arrived > area / 4, "the fish is drawn at its new place " + where);
});

test("a game lost with a good score is sent and found on the world table page", async () => {
  await loseWith(54321);
  await keepCanvas("browser-enter-name.png");
  await typeName("Webby");
  await key("Enter");
  await waitForScreen("Send");
  await keepCanvas("browser-send.png");
  await key("y");
  await waitForScreen("HiScores");
  await keepCanvas("browser-hiscores.png");
  const s = await state();
  assert.deepEqual(s.hiScores[0], ["Webby", 54321]);
  assert.equal(await page.$eval("#box", (e) => e.hidden), true, "no message box");
  const table = await browser.newPage();
  await table.setViewport({ width: 1000, height: 900 });
  await table.goto(origin + "/cgi/version.pl?prg=Gulpwater&show&type=0");
  const html = await table.content();
  assert.match(html, /<td>1<\/td><td class="name">Webby<\/td><td class="num">54321<\/td>/);
  await table.screenshot({ path: path.join(review, "page-world-table.png") });
  await table.close();
});

test("the local table and the settings are kept across a reload", async () => {
  // Each save is written to IndexedDB right after it; wait for the writes to be done.
  await page.waitForFunction(() => window.gwKept > 0, { timeout: 10000 });
  await new Promise((r) => setTimeout(r, 500));
  await openGame();
  const s = await state();
  assert.deepEqual(s.hiScores[0], ["Webby", 54321]);
  assert.equal(s.windowed, true);
  await cursorTo(3);
  await key("Enter");
  await waitForScreen("HiScores");
  await new Promise((r) => setTimeout(r, 200));
  await keepCanvas("browser-hiscores-after-reload.png");
});

test("a message box is drawn over the game, and the key that closes it is not taken as an answer", async () => {
  await toMenu();
  await startPlay();
  await stopServer();
  await loseWith(43210);
  await typeName("Ann");
  await key("Enter");
  await waitForScreen("Send");
  await key("y");
  await page.waitForSelector("#box:not([hidden])", { timeout: 20000 }).catch(async () => {
    throw new Error(`no box: ${JSON.stringify(await state())}; the page said: ${said.slice(-8).join(" | ")}`);
  });
  assert.equal(await page.$eval("#box-text", (e) => e.textContent), "Can't connect to server!");
  await page.screenshot({ path: path.join(review, "page-message-box.png") });
  await key("Enter");
  await page.waitForSelector("#box[hidden]", { hidden: true, timeout: 5000 }).catch(() => {});
  assert.equal(await page.$eval("#box", (e) => e.hidden), true);
  await new Promise((r) => setTimeout(r, 300));
  // The release of Enter went to the game and was not taken as a second "yes".
  assert.equal((await state()).screen, "Send");
  server = await startServer();
  origin = server.origin;
});

test("Alt+Enter switches the page to full screen and back", async () => {
  await key("Escape");
  await page.waitForFunction(() => gwTest.state().screen !== "Send", { timeout: 5000 });
  await page.keyboard.down("Alt");
  await key("Enter");
  await page.keyboard.up("Alt");
  await page.waitForFunction(() => document.fullscreenElement && !gwTest.state().windowed, { timeout: 5000 });
  await page.screenshot({ path: path.join(review, "page-full-screen.png") });
  await page.keyboard.down("Alt");
  await key("Enter");
  await page.keyboard.up("Alt");
  await page.waitForFunction(() => !document.fullscreenElement && gwTest.state().windowed, { timeout: 5000 });
});

test("a busy play frame in the browser against the native build", async () => {
  const frames = 300;
  // From the main menu, as the native benchmark starts its game right after start-up.
  await toMenu();
  const web = await page.evaluate((n) => gwTest.benchPlayFrames(n), frames);
  assert.equal(web.error, undefined);
  const out = execFileSync(path.join(native, "play_frame_bench"), ["--frames", String(frames)]).toString();
  const nat = JSON.parse(out.trim().split("\n").pop());
  await keepCanvas("browser-busy-frame.png");
  const ratio = web.medianUs / nat.medianUs;
  console.log(`busy play frame, median of ${frames}: browser ${web.medianUs} us, native ${nat.medianUs} us,` +
              ` ratio ${ratio.toFixed(2)} (means ${web.meanUs} / ${nat.meanUs} us); of the browser's frame,` +
              ` showing it on the page takes ${web.presentMedianUs} us (mean ${web.presentMeanUs} us)`);
  assert.ok(web.medianUs < 20000, "a frame fits in its 20 ms");
});

test("\"Exit\" ends the game, and the page says so", async () => {
  await toMenu();
  await key("Escape");
  await waitForScreen("Exit?");
  await key("y");
  await page.waitForSelector("#ended:not([hidden])", { timeout: 10000 });
  await page.screenshot({ path: path.join(review, "page-ended.png") });
});
