// The till in Chromium through the real `vendrix --serve --demo`: the demo owner signs in, opens
// the point of sale, and a hardware scanner's keystrokes (real key events through the browser,
// the page's clock stepped by the test) put a product into the cart. Screenshots of the till at
// a desktop and a narrow width are written to VENDRIX_SCREENSHOT_DIR (default: the system's
// temporary folder) for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import {
  animationsDone, chromiumArgs, chromiumPath, requestSignInCode, scanCode, startDemo as startDemoApp,
  useTestClock,
} from "./serve_app.mjs";

const WAIT = { timeout: 20000 };
const SUGAR = "6161234000014"; // White Sugar 1kg, KES 185
const shots = process.env.VENDRIX_SCREENSHOT_DIR || join(tmpdir(), "vendrix-pos-screenshots");
let browser;
let dataDir;
let app;

// `vendrix --serve --demo` on a profile of its own; `waitFor(re, from)` resolves with the first
// match of `re` in what it printed after offset `from`.
async function startDemo() {
  const run = startDemoApp(dataDir, { timeout: WAIT.timeout });
  return { ...run, ...(await run.signInDetails()) };
}

before(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "vendrix-pos-"));
  mkdirSync(shots, { recursive: true });
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
  app = await startDemo();
});

after(async () => {
  await browser?.close();
  await app?.stop();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

const shows = (page, text) =>
  page.waitForFunction((t) => document.querySelector("#app").innerText.includes(t), text, WAIT);

test("a scanned barcode lands in the till's cart", async () => {
  const context = await browser.newContext({ viewport: { width: 1366, height: 820 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  // The page's clock is the test's, so the burst detector sees a scanner's 10 ms gaps exactly.
  await useTestClock(page);
  try {
    const code = await requestSignInCode(page, { url: app.url, shop: app, password: app.password, ...WAIT });
    await shows(page, "Code sent by email to");
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(app.url).origin });
    await page.evaluate((text) => navigator.clipboard.writeText(text), code);
    await page.locator("#code-1").focus();
    await page.keyboard.press("Control+V");
    await shows(page, "Kilimani Corner Store");

    await page.getByRole("button", { name: "Point of sale" }).click();
    await page.waitForFunction(() => location.pathname === "/pos", null, WAIT);
    await page.locator('[data-product="665002000000000000000001"]').waitFor(WAIT);
    await animationsDone(page);
    await page.screenshot({ path: join(shots, "pos-desktop-empty.png") });
    // The shell's bars under the till can be neither seen nor reached.
    assert.equal(await page.getByRole("button", { name: "Point of sale" }).isVisible(), false);

    // A scanner types the code 10 ms a key and ends it with Enter.
    await scanCode(page, SUGAR);
    const cart = page.locator('[data-testid="cart"]');
    await cart.waitFor(WAIT);
    await page.waitForFunction(
      () => document.querySelector('[data-testid="cart"]')?.innerText.includes("White Sugar 1kg"), null, WAIT);
    assert.match(await cart.innerText(), /Cart · 1/);
    assert.match(await cart.innerText(), /CHARGE\s+Ksh 185/);
    assert.match(await page.locator('[data-testid="scan-toast"]').innerText(), /White Sugar 1kg/);

    // The same code again is one line of two.
    await scanCode(page, SUGAR);
    await page.waitForFunction(
      () => document.querySelector('[data-testid="cart"]')?.innerText.includes("2 × Ksh 185"), null, WAIT);
    assert.equal(await page.locator('[data-testid="cart-line"]').count(), 1);
    await page.getByRole("button", { name: "Search", exact: true }).click();
    await page.getByPlaceholder("Search name, SKU or barcode").fill("thermos");
    await page.locator('[data-product="66500200000000000000001e"]').click();
    await page.getByRole("button", { name: "Add · Ksh 1,250" }).click();
    await page.waitForFunction(
      () => document.querySelectorAll('[data-testid="cart-line"]').length === 2, null, WAIT);
    await page.getByRole("button", { name: "Close search" }).click();
    await page.locator('[data-testid="scan-toast"]').waitFor({ state: "detached", ...WAIT });
    await page.screenshot({ path: join(shots, "pos-desktop-cart.png") });

    // Narrow: the bottom bar and the floating cart bar.
    await page.setViewportSize({ width: 420, height: 860 });
    await shows(page, "View cart");
    await animationsDone(page);
    await page.screenshot({ path: join(shots, "pos-narrow.png") });
    await page.getByRole("button", { name: "View cart" }).click();
    await page.locator(".pos-cart-view").waitFor(WAIT);
    await animationsDone(page);
    await page.screenshot({ path: join(shots, "pos-narrow-cart.png") });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
