// Journeys through the real interface: `vendrix --serve` in headless Chromium. The page is the
// product's own page; everything it shows comes from the C++ interface.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { chromiumArgs, chromiumPath, scanCode, startServe, useTestClock } from "./serve_app.mjs";

const WAIT = { timeout: 15000 };
let browser;
let app;

before(async () => {
  // Every message to the page is held back 30 ms: typing must survive late renders.
  app = await startServe({ env: { VENDRIX_TEST_VIEW_LATENCY_MS: "30" } });
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await app?.stop();
});

// Everything the browser reports as an error: script errors, and what it says in the console
// (a refused load, a policy it ignores, a resource answered with an error status).
function watchErrors(page) {
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  return errors;
}

async function open(path, { clock = false } = {}) {
  const context = await browser.newContext();
  await app.enter(context);
  const page = await context.newPage();
  const errors = watchErrors(page);
  if (clock) await useTestClock(page);
  await page.goto(app.at(path));
  return { page, errors, context, close: () => context.close() };
}

// A page of another local program: another port of 127.0.0.1, so the same site as the app.
async function otherLocalPage(html) {
  const server = createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "text/html; charset=utf-8" });
    res.end(html);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

const shows = (page, text) =>
  page.waitForFunction((t) => document.querySelector("#app").innerText.includes(t), text, WAIT);

test("the printed address lets one browser in, once; another is told where to find it", async () => {
  const own = await startServe();
  const first = await browser.newContext();
  const second = await browser.newContext();
  try {
    // A normal browser profile: the manifest and the icon load, nothing is refused or logged.
    const page = await first.newPage();
    const errors = watchErrors(page);
    await page.goto(own.url);
    await page.waitForFunction(() => location.pathname === "/login" && location.search === "", null, WAIT);
    await shows(page, "Log in");
    // The manifest, fetched the browser's own way (without credentials), as an installable
    // page's browser does on every load.
    const cdp = await first.newCDPSession(page);
    const manifest = await cdp.send("Page.getAppManifest");
    assert.deepEqual(manifest.errors, []);
    assert.equal(JSON.parse(manifest.data).short_name, "Vendrix");
    await page.reload();
    await shows(page, "Log in");
    assert.deepEqual(errors, []);

    // The same address in another browser: refused, with the page that says where to look.
    const other = await second.newPage();
    const answer = await other.goto(own.url);
    assert.equal(answer.status(), 403);
    assert.match(await other.innerText("body"), /Open the address from the terminal/);
    assert.match(await other.innerText("body"),
      /Open the address that vendrix --serve printed in the terminal where it runs\./);
    assert.equal((await other.goto(own.origin + "/orders")).status(), 403);
    assert.deepEqual(await second.cookies(), []);
  } finally {
    await first.close();
    await second.close();
    await own.stop();
  }
});

test("another local page can neither frame the app nor take over its event stream", async () => {
  const { page, context, errors, close } = await open("/__dev/typing");
  const press = page.locator("#press");
  await press.waitFor(WAIT);
  const streams = [];
  page.on("request", (r) => { if (r.url().endsWith("/__view/stream")) streams.push(r.url()); });
  const other = await otherLocalPage(`<!doctype html><title>Other</title>
    <iframe id="frame" src="${app.origin}/__dev/typing"></iframe>
    <img id="stream" src="${app.origin}/__view/stream">
    <script>
      document.getElementById("stream").onerror = () => { window.streamRefused = true; };
      document.getElementById("frame").onload = () => { window.frameDone = true; };
    </script>`);
  try {
    const stranger = await context.newPage();
    await stranger.goto(other.url);
    await stranger.waitForFunction(() => window.streamRefused && window.frameDone, null, WAIT);
    const frame = stranger.frames().find((f) => f !== stranger.mainFrame());
    assert.equal(await frame.locator("#app").count(), 0, "the app was shown in another page's frame");

    // The page's own stream is still the one the interface writes to.
    await press.click();
    await page.waitForFunction(() => document.querySelector("#press").innerText === "Pressed 1 times", null, WAIT);
    assert.deepEqual(streams, [], "the page had to open its stream again");
    assert.deepEqual(errors, []);
    await stranger.close();
  } finally {
    await other.close();
    await close();
  }
});

test("an unknown route shows the not-found page and Go to home navigates", async () => {
  const { page, errors, close } = await open("/some/unknown/route");
  await shows(page, "Page not found");
  assert.match(await page.innerText("#app"), /404/);
  assert.match(await page.innerText("#app"), /The page you're looking for doesn't exist or has been moved\./);
  await page.getByRole("button", { name: "Go to home" }).click();
  await page.waitForFunction(() => location.pathname === "/login", null, WAIT);
  await shows(page, "Log in");
  assert.deepEqual(errors, []);
  await close();
});

test("40 characters typed with no delay under render latency end exact, focus and caret kept", async () => {
  const { page, close } = await open("/__dev/typing");
  const name = page.locator("#name");
  await name.waitFor(WAIT);
  await name.focus();
  const text = "Mama Mboga Groceries, Kawangware Stage 42";
  assert.equal(text.length, 41);
  const forty = text.slice(0, 40);
  await page.keyboard.type(forty);  // no delay between keys
  await page.waitForFunction((t) => document.querySelector('[data-testid="echo"]').innerText === `Typed: ${t}`,
    forty, WAIT);
  assert.equal(await name.inputValue(), forty);
  assert.equal(await page.evaluate(() => document.activeElement.id), "name");
  assert.deepEqual(await page.evaluate(() => [document.activeElement.selectionStart, document.activeElement.selectionEnd]),
    [40, 40]);
  await close();
});

test("a field that upper-cases shows P051234567X with the caret at the end", async () => {
  const { page, close } = await open("/__dev/typing");
  const pin = page.locator("#pin");
  await pin.waitFor(WAIT);
  await pin.focus();
  await page.keyboard.type("p051234567x");
  await page.waitForFunction(() => document.querySelector("#pin").value === "P051234567X", null, WAIT);
  await page.waitForFunction(() => document.querySelector('[data-testid="pin-echo"]').innerText === "PIN: P051234567X",
    null, WAIT);
  assert.deepEqual(await page.evaluate(() => [document.activeElement.id, document.activeElement.selectionStart]),
    ["pin", 11]);
  await close();
});

test("a focused button shows what the next render gives it", async () => {
  const { page, close } = await open("/__dev/typing");
  const press = page.locator("#press");
  await press.waitFor(WAIT);
  await press.click();
  await press.click();
  await page.waitForFunction(() => document.querySelector("#press").innerText === "Pressed 2 times", null, WAIT);
  assert.equal(await page.evaluate(() => document.activeElement.id), "press");
  await close();
});

test("13 digits 5 ms apart and Enter while a button has focus are one scan and no click", async () => {
  // The page's clock is the test's, so load on the machine cannot stretch the 5 ms gaps.
  const { page, close } = await open("/__dev/scan", { clock: true });
  const pay = page.locator("#pay");
  await pay.waitFor(WAIT);
  await pay.focus();
  await scanCode(page, "6161234567890", 5);
  await shows(page, "Scans: 6161234567890");
  assert.match(await page.innerText('[data-testid="clicks"]'), /Clicks: 0/);
  // A person pressing Enter on the button does click it.
  await pay.focus();
  await page.keyboard.press("Enter");
  await shows(page, "Clicks: 1");
  await close();
});

test("markup through the trusted entry point runs no script", async () => {
  const { page, close } = await open("/__dev/trusted");
  await shows(page, "Trusted");
  await page.locator("#bad-link").click();
  // Give the failing image its error event and the link its chance.
  await page.waitForFunction(() => document.querySelector('[data-testid="trusted"] img').complete, null, WAIT);
  assert.equal(await page.evaluate(() => window.__pwned), undefined);
  await close();
});
