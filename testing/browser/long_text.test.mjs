// Record text of any length in the real `vendrix --serve` at 1366 × 768: a sale whose line has a
// 10,000-character title keeps its price in the window, and a notification with a
// 10,000-character body stays inside its row. The notifications come from a stand-in backend on
// 127.0.0.1 that answers only the inbox. Screenshots go to VENDRIX_SCREENSHOT_DIR (default: the
// system's temporary folder) for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { animationsDone, chromiumArgs, chromiumPath, startServe } from "./serve_app.mjs";

const WAIT = { timeout: 20000 };
const VIEWPORT = { width: 1366, height: 768 };
const shots = process.env.VENDRIX_SCREENSHOT_DIR || join(tmpdir(), "vendrix-long-text-screenshots");
let browser;
let app;
let backend;

const notification = {
  _id: "n-long", type: "order_update", is_read: false, created_at: new Date().toISOString(),
  title: "T".repeat(10000), body: "B".repeat(10000),
};

before(async () => {
  mkdirSync(shots, { recursive: true });
  backend = createServer((req, res) => {
    const path = new URL(req.url, "http://127.0.0.1").pathname;
    res.setHeader("Content-Type", "application/json");
    if (path === "/api/v1/sellers/me/notifications") {
      res.end(JSON.stringify({ items: [notification], unread_count: 1 }));
    } else if (path === "/api/v1/sellers/me/notifications/unread-count") {
      res.end(JSON.stringify({ unread_count: 1 }));
    } else {
      res.statusCode = 404;
      res.end(JSON.stringify({ message: "not here" }));
    }
  });
  await new Promise((resolve) => backend.listen(0, "127.0.0.1", resolve));
  app = await startServe({ env: { VENDRIX_API_URL: `http://127.0.0.1:${backend.address().port}` } });
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await new Promise((resolve) => (backend ? backend.close(resolve) : resolve()));
});

async function open(path) {
  const context = await browser.newContext({ viewport: VIEWPORT });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await app.enter(context); // the printed token is spent at its first use: later contexts share its cookie
  await page.goto(app.at(path));
  return { page, errors, close: () => context.close() };
}

// Where an element is, and whether it lies inside the window.
const box = (locator) => locator.evaluate((el) => {
  const r = el.getBoundingClientRect();
  return { left: r.left, right: r.right, top: r.top, bottom: r.bottom, width: r.width };
});
const inWindow = (b) => b.left >= 0 && b.top >= 0 && b.right <= VIEWPORT.width && b.bottom <= VIEWPORT.height;

test("a sale line with a 10,000-character title keeps its price and the actions in the window", async () => {
  const { page, errors, close } = await open("/__dev/long-sale");
  await page.getByRole("button", { name: "Show the sale" }).click();
  const price = page.locator(".pos-sale-detail [data-testid=sale-line-total]");
  await price.waitFor(WAIT);
  await animationsDone(page);
  await page.screenshot({ path: join(shots, "sale-detail-long-title.png") });

  assert.match(await price.innerText(), /Ksh\s370/);
  const priceBox = await box(price);
  assert.ok(priceBox.width > 0 && inWindow(priceBox), `price at ${JSON.stringify(priceBox)}`);
  for (const name of ["Close", "Share", "Copy link", "Open"]) {
    const action = page.locator(".pos-sale-detail").getByRole("button", { name, exact: true });
    const actionBox = await box(action);
    assert.ok(actionBox.right <= VIEWPORT.width && actionBox.left >= 0, `${name} at ${JSON.stringify(actionBox)}`);
  }
  const sheet = await page.locator(".pos-sale-detail").evaluate((el) => ({
    scrollWidth: el.scrollWidth, clientWidth: el.clientWidth, right: el.getBoundingClientRect().right,
  }));
  assert.ok(sheet.scrollWidth <= sheet.clientWidth, `the sheet scrolls sideways: ${JSON.stringify(sheet)}`);
  assert.ok(sheet.right <= VIEWPORT.width);
  // The whole title is still there, cut by the styles only.
  const title = page.locator(".pos-sale-detail [title]").first();
  assert.equal((await title.getAttribute("title")).length, 10000);
  assert.deepEqual(errors, []);
  await close();
});

test("a notification with a 10,000-character body stays inside its row", async () => {
  const { page, errors, close } = await open("/__dev/sign-in?next=/notifications");
  await page.getByRole("button", { name: "Sign in for testing" }).click();
  const row = page.locator(".notif-row").first();
  await row.waitFor(WAIT);
  await animationsDone(page);
  await page.screenshot({ path: join(shots, "notification-long-body.png") });

  const measured = await row.evaluate((el) => {
    const r = el.getBoundingClientRect();
    const inside = (sel) => {
      const b = el.querySelector(sel).getBoundingClientRect();
      return b.left >= r.left && b.right <= r.right && b.top >= r.top && b.bottom <= r.bottom;
    };
    return {
      scrollWidth: el.scrollWidth, clientWidth: el.clientWidth, right: r.right, height: r.height,
      bodyInside: inside(".notif-body"), titleInside: inside(".notif-title"), ageInside: inside(".notif-age"),
      dotInside: inside(".notif-dot"),
    };
  });
  assert.ok(measured.scrollWidth <= measured.clientWidth, `the row overflows: ${JSON.stringify(measured)}`);
  assert.ok(measured.right <= VIEWPORT.width, JSON.stringify(measured));
  assert.ok(measured.bodyInside && measured.titleInside, JSON.stringify(measured));
  assert.ok(measured.ageInside && measured.dotInside, "the age and the unread mark are in the row");
  assert.ok(measured.height < VIEWPORT.height / 2, `the row is ${measured.height}px tall`);
  assert.equal((await page.locator(".notif-body").getAttribute("title")).length, 10000);
  assert.deepEqual(errors, []);
  await close();
});
