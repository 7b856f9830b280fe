// Journeys through the real interface: `vendrix --serve` in headless Chromium. The page is the
// product's own page; everything it shows comes from the C++ interface.
import assert from "node:assert/strict";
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

async function open(path, { clock = false } = {}) {
  const context = await browser.newContext();
  await app.enter(context);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  if (clock) await useTestClock(page);
  await page.goto(app.at(path));
  return { page, errors, close: () => context.close() };
}

const shows = (page, text) =>
  page.waitForFunction((t) => document.querySelector("#app").innerText.includes(t), text, WAIT);

test("an unknown route shows the not-found page and Go to home navigates", async () => {
  const { page, close } = await open("/some/unknown/route");
  await shows(page, "Page not found");
  assert.match(await page.innerText("#app"), /404/);
  assert.match(await page.innerText("#app"), /The page you're looking for doesn't exist or has been moved\./);
  await page.getByRole("button", { name: "Go to home" }).click();
  await page.waitForFunction(() => location.pathname === "/login", null, WAIT);
  await shows(page, "Log in");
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
