// The application shell through the real `vendrix --serve` in headless Chromium: signed in with
// the test-only sign-in, against a small loopback backend. The frame's computed styles must be
// the design tokens, the palette opens with Ctrl+K and jumps, and the narrow frame replaces the
// sidebar below 1024 points. Screenshots of both frames go to $VENDRIX_SCREENSHOT_DIR (or the
// temporary directory) for a person to look at.
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { animationsDone, chromiumArgs, chromiumPath, startServe } from "./serve_app.mjs";

const WAIT = { timeout: 15000 };
let browser;
let app;
let backend;
const requests = [];
const shots = process.env.VENDRIX_SCREENSHOT_DIR || mkdtempSync(join(tmpdir(), "vendrix-shell-shots-"));

// Answers every backend call with an empty but well-formed body; the inbox has 3 unread.
function startBackend() {
  return new Promise((resolve) => {
    const server = createServer((req, res) => {
      requests.push(req.url);
      let body = {};
      if (req.url.includes("/notifications/unread-count")) body = { unread_count: 3 };
      else if (req.url.includes("/notifications")) body = { items: [], unread_count: 3 };
      else if (req.url.includes("/products/me")) body = { products: [] };
      else if (req.url.includes("/orders")) body = { orders: [] };
      else if (req.url.includes("/buyers")) body = { customers: [] };
      res.writeHead(200, { "content-type": "application/json" });
      res.end(JSON.stringify(body));
    });
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

before(async () => {
  backend = await startBackend();
  const { port } = backend.address();
  app = await startServe({ env: { VENDRIX_API_URL: `http://127.0.0.1:${port}` } });
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await new Promise((resolve) => (backend ? backend.close(resolve) : resolve()));
});

async function signedIn(path, viewport) {
  const context = await browser.newContext({ viewport });
  await app.enter(context);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await page.goto(app.at(`/__dev/sign-in?next=${encodeURIComponent(path)}`));
  await page.getByRole("button", { name: "Sign in for testing" }).click(WAIT);
  await page.locator(".app-frame").waitFor(WAIT);
  await page.evaluate(() => document.fonts.ready);
  return { page, errors, close: () => context.close() };
}

const style = (page, selector, props) =>
  page.$eval(selector, (el, names) => {
    const s = getComputedStyle(el);
    return Object.fromEntries(names.map((n) => [n, s.getPropertyValue(n)]));
  }, props);

test("the wide frame wears the design tokens and the palette jumps with Ctrl+K", async () => {
  const { page, errors, close } = await signedIn("/finance/transactions", { width: 1600, height: 900 });
  await page.locator("aside.app-sidebar").waitFor(WAIT);
  await page.waitForFunction(() => document.title === "Transactions · Vendrix Seller", null, WAIT);

  assert.deepEqual(await style(page, "aside.app-sidebar", ["background-color", "width"]),
    { "background-color": "rgb(235, 235, 235)", width: "240px" });
  assert.equal((await style(page, ".app-frame", ["background-color"]))["background-color"], "rgb(26, 26, 26)");
  const content = await style(page, ".app-content",
    ["background-color", "border-top-left-radius", "border-top-right-radius", "max-width"]);
  assert.deepEqual(content, {
    "background-color": "rgb(241, 241, 241)",
    "border-top-left-radius": "14px",
    "border-top-right-radius": "14px",
    "max-width": "1200px",
  });
  const box = await page.locator(".app-content").boundingBox();
  assert.ok(box.width <= 1200, `the content is ${box.width} wide`);
  assert.equal(await page.evaluate(() => getComputedStyle(document.body).fontFamily.split(",")[0].trim()),
    '"Plus Jakarta Sans"');
  assert.ok(await page.evaluate(() => document.fonts.check('600 14px "Plus Jakarta Sans"')));
  assert.ok(await page.evaluate(() => [...document.fonts].some(
    (f) => f.family.replace(/"/g, "") === "Plus Jakarta Sans" && f.status === "loaded")),
  "a Plus Jakarta Sans face has loaded");

  // The sidebar highlights the sub-entry; the parent shows its filled icon.
  assert.equal(await page.locator('aside [aria-current="page"]').innerText(), "Transactions");
  assert.equal(await page.locator('aside [data-nav="Finances"] .icon').first().getAttribute("data-icon"), "card");
  // The bell carries the unread count the backend gave.
  await page.waitForFunction(() => document.querySelector(".notif-badge")?.innerText === "3", null, WAIT);
  await page.screenshot({ path: join(shots, "shell-wide.png") });

  await page.keyboard.press("Control+k");
  const input = page.locator("#palette-input");
  await input.waitFor(WAIT);
  await page.waitForFunction(() => document.activeElement?.id === "palette-input", null, WAIT);
  await page.keyboard.type("stock");
  const rows = page.locator(".palette-list");
  await page.waitForFunction(() => /Stock take/.test(document.querySelector(".palette-list").innerText), null, WAIT);
  assert.match(await rows.innerText(), /Inventory/);
  // 250 ms after the last keystroke the backend is searched.
  const deadline = Date.now() + WAIT.timeout;
  const searched = (path) => requests.some((u) => u.includes(path) && u.includes("search=stock"));
  while (!searched("/products/me") || !searched("/buyers")) {
    assert.ok(Date.now() < deadline, `no product search among ${requests.join(", ")}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  await page.screenshot({ path: join(shots, "shell-palette.png") });
  await page.keyboard.press("ArrowDown"); // Inventory is first, Stock take below it
  await page.keyboard.press("ArrowUp");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => location.pathname === "/inventory", null, WAIT);
  await input.waitFor({ state: "detached", ...WAIT });
  await page.waitForFunction(
    () => document.querySelector('aside [aria-current="page"]')?.innerText === "Inventory", null, WAIT);
  assert.match(await page.innerText(".app-content"), /This area is not available yet/);

  // Ctrl+K again opens, a second Ctrl+K closes.
  await page.keyboard.press("Control+k");
  await input.waitFor(WAIT);
  await page.keyboard.press("Control+k");
  await input.waitFor({ state: "detached", ...WAIT });
  assert.deepEqual(errors, []);
  await close();
});

test("below 1024 points the narrow frame has the tab bar and the drawer", async () => {
  const { page, errors, close } = await signedIn("/finance/transactions", { width: 1023, height: 860 });
  await page.locator("nav.tab-bar").waitFor(WAIT);
  assert.equal(await page.locator("aside.app-sidebar").count(), 0);
  const fifth = page.locator("nav.tab-bar .tab-button").last();
  assert.equal((await fifth.innerText()).trim(), "Finances");
  assert.equal(await fifth.getAttribute("aria-current"), "page");
  await page.screenshot({ path: join(shots, "shell-narrow.png") });

  await fifth.click();
  await page.locator(".more-panel").waitFor(WAIT);
  await animationsDone(page);
  await page.screenshot({ path: join(shots, "shell-narrow-more.png") });
  await page.locator(".more-backdrop").click({ position: { x: 20, y: 80 } });
  await page.locator(".more-panel").waitFor({ state: "detached", ...WAIT });

  await page.getByRole("button", { name: "Open menu" }).click();
  await page.locator(".drawer").waitFor(WAIT);
  await animationsDone(page);
  await page.screenshot({ path: join(shots, "shell-narrow-drawer.png") });
  await page.locator('.drawer [data-nav="Customers"]').click();
  await page.waitForFunction(() => location.pathname === "/customers", null, WAIT);
  await page.locator(".drawer").waitFor({ state: "detached", ...WAIT });

  await page.setViewportSize({ width: 1024, height: 860 });
  await page.locator("aside.app-sidebar").waitFor(WAIT);
  assert.equal(await page.locator("nav.tab-bar").count(), 0);
  assert.deepEqual(errors, []);
  await close();
});
