// The road of a cash sale, end to end in Chromium: the real `vendrix --serve` against the real
// `vendrix-sandbox`, and a receipt printer that is a loopback listener of this test's. The owner
// signs in, points the till at the printer on the settings screen, sells a scanned product for
// cash (the receipt with its drawer kick reaches the printer, the sale reaches the backend by
// sync), then sells again in offline mode: the sale waits on the device with its "OFF-" number
// and reaches the backend once, with "Offline sales synced", when the till is online again.
// A screenshot of each success view goes to VENDRIX_SCREENSHOT_DIR (default: the system's
// temporary folder) for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import {
  animationsDone, chromiumArgs, chromiumPath, requestSignInCode, scanCode, startApp, startSandbox,
  useTestClock,
} from "./serve_app.mjs";

const WAIT = { timeout: 20000 };
const SUGAR = "6161234000014"; // White Sugar 1kg, KES 185
const SUGAR_TILE = '[data-product="665002000000000000000001"]';
const shots = process.env.VENDRIX_SCREENSHOT_DIR || join(tmpdir(), "vendrix-sale-road-screenshots");
const ESC_P = Buffer.from([0x1b, 0x70]); // the drawer kick
let browser;
let dataDir;
let sandbox;
let printer;
let app;

// A network receipt printer: every connection is one print job, complete when the sender closes.
function startPrinter() {
  const jobs = [];
  const waiting = [];
  const server = createServer((socket) => {
    const chunks = [];
    socket.on("data", (chunk) => chunks.push(chunk));
    socket.on("end", () => socket.end());
    socket.on("close", () => {
      jobs.push(Buffer.concat(chunks));
      for (const wake of waiting.splice(0)) wake();
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({
      port: server.address().port,
      count: () => jobs.length,
      // The n-th job (from 0), once it has arrived.
      job: (n) => new Promise((done, fail) => {
        const timer = setTimeout(() => fail(new Error(`print job ${n} never came (${jobs.length} came)`)), WAIT.timeout);
        const check = () => {
          if (jobs.length <= n) return waiting.push(check);
          clearTimeout(timer);
          done(jobs[n]);
        };
        check();
      }),
      close: () => new Promise((done) => server.close(done)),
    }));
  });
}

// Asks the backend again, a moment after each answer, until `probe` answers something truthy
// (its test controls have no stream to wait on).
async function eventually(what, probe) {
  const deadline = Date.now() + WAIT.timeout;
  for (;;) {
    const answer = await probe();
    if (answer) return answer;
    if (Date.now() > deadline) throw new Error(`${what} did not happen`);
    await new Promise((r) => setTimeout(r, 25));
  }
}

// The counter sales that reached the backend, by the number the till gave them.
async function counterSales() {
  const { orders } = await sandbox.control("/orders");
  return orders.filter((o) => o.platform === "pos-offline");
}

before(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "vendrix-sale-road-"));
  mkdirSync(shots, { recursive: true });
  [sandbox, printer, browser] = await Promise.all([
    startSandbox({ timeout: WAIT.timeout }),
    startPrinter(),
    chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs }),
  ]);
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await sandbox?.stop();
  await printer?.close();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

const launch = () => startApp(dataDir, { timeout: WAIT.timeout, env: { VENDRIX_API_URL: sandbox.url } });

const shows = (page, text) =>
  page.waitForFunction((t) => document.querySelector("#app").innerText.includes(t), text, WAIT);

// From the shell into the till, scan one bag of sugar, and pay it in cash. Answers the sale's
// number as the success view shows it first.
async function sellSugarForCash(page) {
  await page.getByRole("button", { name: "Point of sale" }).click();
  await page.waitForFunction(() => location.pathname === "/pos", null, WAIT);
  await page.locator(SUGAR_TILE).waitFor(WAIT);
  await animationsDone(page);
  await scanCode(page, SUGAR);
  await page.waitForFunction(
    () => document.querySelector('[data-testid="cart"]')?.innerText.includes("White Sugar 1kg"), null, WAIT);
  const charge = page.locator(".pos-charge");
  assert.match(await charge.innerText(), /CHARGE\s+Ksh 185/);
  await charge.click();
  const sheet = page.getByRole("dialog", { name: "Charge" });
  await sheet.waitFor(WAIT);
  await sheet.getByRole("button", { name: /^Cash/ }).click();
  await sheet.getByRole("button", { name: "Exact" }).click();
  await sheet.getByRole("button", { name: /^Confirm cash · Ksh 185/ }).click();
  await sheet.getByRole("button", { name: "New sale" }).waitFor(WAIT);
  const [, number] = (await sheet.innerText()).match(/Sale (\S+)/);
  return { sheet, number };
}

async function newSaleThenLeaveTheTill(page) {
  await page.getByRole("dialog", { name: "Charge" }).getByRole("button", { name: "New sale" }).click();
  await page.getByRole("dialog", { name: "Charge" }).waitFor({ state: "detached", ...WAIT });
  assert.equal(await page.locator('[data-testid="cart-line"]').count(), 0, "the cart is cleared");
  await page.getByRole("button", { name: "Exit" }).click();
  await page.waitForFunction(() => location.pathname !== "/pos", null, WAIT);
}

test("a cash sale prints with its drawer kick and reaches the backend, online and offline", async () => {
  // First run: sign in. The session stays on the profile.
  app = launch();
  let context = await browser.newContext({ viewport: { width: 1366, height: 820 } });
  let page = await context.newPage();
  const code = await requestSignInCode(page, {
    url: await app.address(), shop: sandbox, password: sandbox.password, ...WAIT,
  });
  await page.locator("#code-1").fill(code);
  await shows(page, "Kilimani Corner Store");
  await context.close();
  await app.stop();

  // Second run, opened at the printer settings (nothing in the shell links there yet; a deep
  // link is taken on a fresh start). The page's clock is the test's, so the burst detector sees
  // a scanner's 10 ms gaps exactly, and desktop notifications are written down.
  app = launch();
  context = await browser.newContext({ viewport: { width: 1366, height: 820 } });
  page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await useTestClock(page);
  await page.addInitScript(() => {
    const kept = () => JSON.parse(sessionStorage.getItem("notes") || "[]");
    window.__notes = kept;
    window.Notification = class {
      static get permission() { return "granted"; }
      static requestPermission() { return Promise.resolve("granted"); }
      constructor(title, options = {}) {
        sessionStorage.setItem("notes", JSON.stringify([...kept(), { title, body: options.body }]));
      }
    };
  });
  // Resolves with the "Offline sales synced" notifications once there are `n`.
  const synced = (n) => page.waitForFunction((count) => {
    const raised = window.__notes().filter((note) => note.title === "Offline sales synced");
    return raised.length === count && raised;
  }, n, WAIT).then((handle) => handle.jsonValue());
  try {
    const origin = new URL(await app.address());
    await page.goto(`${origin.origin}/settings/printer?token=${origin.searchParams.get("token")}`);
    await shows(page, "Receipt printer");

    // The printer, set up by hand: its address and port typed, silent and automatic printing on.
    await page.getByRole("button", { name: "Manual setup" }).click();
    await page.locator("#printer-host").pressSequentially("127.0.0.1");
    const port = page.locator("#printer-port");
    await port.click();
    await page.keyboard.press("Control+A");
    await port.pressSequentially(String(printer.port));
    await page.getByRole("switch", { name: "Silent printing" }).check();
    await page.getByRole("switch", { name: "Auto-print receipt after every sale" }).check();
    assert.equal(await page.getByRole("switch", { name: "Open cash drawer on cash sales" }).isChecked(), true);
    await shows(page, `Network - 127.0.0.1`);
    await page.getByRole("button", { name: "Print test page" }).click();
    await shows(page, "Test page sent. Check the printer.");
    const testPage = await printer.job(0);
    assert.ok(testPage.includes(Buffer.from("Vendrix POS test")), "the test page reached the printer");
    assert.ok(!testPage.includes(ESC_P), "a test page does not open the drawer");

    // An online cash sale: it prints at once, drawer kick included, and goes to the backend
    // through the queue like every counter sale.
    const online = await sellSugarForCash(page);
    assert.match(online.number, /^(OFF-[0-9A-Z]{6}|#\d+)$/);
    await animationsDone(page);
    await page.screenshot({ path: join(shots, "sale-online-success.png") });
    const receipt = await printer.job(1);
    assert.ok(receipt.includes(ESC_P), "the cash receipt kicks the drawer");
    assert.ok(receipt.includes(Buffer.from("White Sugar 1kg")), "the receipt lists the sale");
    const [first] = await eventually("the online sale reaching the backend", async () => {
      const sales = await counterSales();
      return sales.length === 1 && sales;
    });
    assert.match(first.offline_order_number, /^OFF-[0-9A-Z]{6}$/);
    assert.equal(first.payment.method, "cash");
    assert.equal(first.total, 185);
    await synced(1);
    await newSaleThenLeaveTheTill(page);

    // Offline mode: the sale stays on the device, numbered "OFF-", and still prints.
    const toggle = page.getByTestId("offline-toggle");
    await toggle.click();
    await page.waitForFunction(
      () => document.querySelector('[data-testid="offline-toggle"]')?.getAttribute("aria-checked") === "true",
      null, WAIT);
    const offline = await sellSugarForCash(page);
    assert.match(offline.number, /^OFF-[0-9A-Z]{6}$/);
    await shows(page, "Saved on this device - it will sync and get its KRA eTIMS receipt when you're back online.");
    await animationsDone(page);
    await page.screenshot({ path: join(shots, "sale-offline-success.png") });
    assert.ok((await printer.job(2)).includes(ESC_P), "offline, the cash receipt still kicks the drawer");
    await newSaleThenLeaveTheTill(page);
    assert.equal(await page.getByTestId("offline-badge").innerText(), "1", "one change is queued");
    assert.equal((await counterSales()).length, 1, "nothing was sent while offline");

    // Online again: the queued sale reaches the backend exactly once, and the person is told.
    await toggle.click();
    const delivered = await eventually("the offline sale reaching the backend", async () => {
      const sales = await counterSales();
      return sales.length === 2 && sales;
    });
    // Two counter sales, each its own: the offline one is the sale the success view showed.
    const second = delivered.find((o) => o.client_uuid !== first.client_uuid);
    assert.ok(second, "two different sales reached the backend");
    assert.equal(second.offline_order_number, offline.number);
    assert.notEqual(second._id, first._id);
    const told = await synced(2);
    assert.deepEqual(told[1], {
      title: "Offline sales synced",
      body: "1 sale reached the server - its KRA receipt is being generated.",
    });
    await page.waitForFunction(() => !document.querySelector('[data-testid="offline-badge"]'), null, WAIT);

    // The backend fiscalises both sales once their receipt delay has passed.
    const fiscalised = await eventually("the tax receipts", async () => {
      const sales = await counterSales();
      return sales.every((o) => o.etims_sync_status === "synced") && sales;
    });
    assert.equal(fiscalised.length, 2, "nothing arrived twice");
    assert.equal(new Set(fiscalised.map((o) => o.etims_invoice_number)).size, 2);
    assert.equal(printer.count(), 3, "one test page and two receipts, nothing printed twice");
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
