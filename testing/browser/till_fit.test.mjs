// The till at the screen sizes a shop's laptop or tablet has (1366×768, 1280×720, 1024×600), in
// Chromium through the real `vendrix --serve --demo`. Every control of every sheet and dialog
// the till opens must be reachable: scrolled into view within its scroll container, the point
// at its centre is the control itself, not something drawn over it. Also: the tiles are in view
// whenever the till shows (reopened, resized, back from the payment sheet), the mouse wheel
// scrolls the collection chips sideways, and the keyboard's focus ring stands out. Screenshots
// go to VENDRIX_SCREENSHOT_DIR (default: the system's temporary folder) for a person to look at.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import {
  animationsDone, chromiumArgs, chromiumPath, requestSignInCode, startDemo,
} from "./serve_app.mjs";

const WAIT = { timeout: 20000 };
const SIZES = [[1366, 768], [1280, 720], [1024, 600]];
// The first tile in title order, a product without variants.
const BATTERIES_TILE = '[data-product="66500200000000000000001b"]';
const SHIRT_TILE = '[data-product="665002000000000000000022"]'; // Cotton T-Shirt: size × colour
const shots = process.env.VENDRIX_SCREENSHOT_DIR || join(tmpdir(), "vendrix-till-fit-screenshots");
let browser;
let dataDir;
let app;
let page;
let context;

before(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "vendrix-till-fit-"));
  mkdirSync(shots, { recursive: true });
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
  const run = startDemo(dataDir, { timeout: WAIT.timeout });
  app = { ...run, ...(await run.signInDetails()) };
  context = await browser.newContext({ viewport: { width: 1366, height: 768 } });
  page = await context.newPage();
  page.on("pageerror", (e) => assert.fail(`page error: ${e.message}`));
  const code = await requestSignInCode(page, { url: app.url, shop: app, password: app.password, ...WAIT });
  await page.locator("#code-1").fill(code);
  await page.waitForFunction(() => document.querySelector("#app").innerText.includes("Kilimani Corner Store"), null, WAIT);
});

after(async () => {
  await context?.close();
  await browser?.close();
  await app?.stop();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

async function openTill() {
  await page.getByRole("button", { name: "Point of sale" }).click();
  await page.waitForFunction(() => location.pathname === "/pos", null, WAIT);
  await page.locator(BATTERIES_TILE).waitFor(WAIT);
  await animationsDone(page);
}

async function leaveTill() {
  const withCart = (await page.getByTestId("cart-line").count()) > 0;
  await page.getByRole("button", { name: "Exit" }).click();
  if (withCart) await page.getByRole("button", { name: "Leave" }).click();
  await page.waitForFunction(() => location.pathname !== "/pos", null, WAIT);
}

// The controls of the topmost dialog that are covered: each is scrolled into view within its
// scroll containers, and the element at its centre must be the control or inside it.
async function coveredControls() {
  await page.locator(".overlay").last().waitFor(WAIT);
  await animationsDone(page);
  return page.evaluate(() => {
    const layers = document.querySelectorAll(".overlay");
    const top = layers[layers.length - 1];
    if (!top) return ["no dialog is open"];
    const name = (el) => {
      if (!el) return "nothing";
      const label = el.getAttribute("aria-label") || el.innerText || el.getAttribute("placeholder") || "";
      return `${el.tagName.toLowerCase()}.${[...el.classList].join(".")} "${label.trim().slice(0, 40)}"`;
    };
    const problems = [];
    for (const el of top.querySelectorAll("button, input, select, textarea, a[href], [role=button]")) {
      const box = el.getBoundingClientRect();
      if (box.width === 0 || box.height === 0 || getComputedStyle(el).visibility === "hidden") continue;
      el.scrollIntoView({ block: "center", inline: "center" });
      const r = el.getBoundingClientRect();
      const x = r.left + r.width / 2;
      const y = r.top + r.height / 2;
      if (x < 0 || y < 0 || x > innerWidth || y > innerHeight) {
        problems.push(`${name(el)} is outside the window`);
        continue;
      }
      const hit = document.elementFromPoint(x, y);
      if (!hit || !(hit === el || el.contains(hit))) problems.push(`${name(el)} is covered by ${name(hit)}`);
    }
    return problems;
  });
}

async function expectUncovered(what, size) {
  assert.deepEqual(await coveredControls(), [], `${what} at ${size.join("×")}`);
}

async function closeDialog() {
  const count = await page.locator(".overlay").count();
  await page.keyboard.press("Escape");
  await page.waitForFunction((n) => document.querySelectorAll(".overlay").length < n, count, WAIT);
}

// Resolves once a tile stands at the top left of the grid, where the grid shows them.
const tilesShow = (what) => page.waitForFunction(() => {
  const grid = document.querySelector('[data-vlist="pos-tiles"]');
  if (!grid || document.getAnimations().some((a) => a.playState === "running")) return false;
  const r = grid.getBoundingClientRect();
  const hit = document.elementFromPoint(r.left + 80, r.top + 80);
  return !!(hit && hit.closest(".pos-tile"));
}, null, WAIT).catch(() => assert.fail(`no tiles in view ${what}`));

test("every control of the till's sheets and dialogs can be reached at common screen sizes", async () => {
  await openTill();
  // A sale on the device first, so that the recent sales have one to open.
  await page.locator(BATTERIES_TILE).click();
  await page.getByRole("button", { name: "Add · Ksh 280" }).click();
  await page.locator(".pos-charge").click();
  let sheet = page.getByRole("dialog", { name: "Charge" });
  await sheet.getByRole("button", { name: /^Cash/ }).click();
  await sheet.getByRole("button", { name: "Exact" }).click();
  await sheet.getByRole("button", { name: /^Confirm cash/ }).click();
  await sheet.getByRole("button", { name: "New sale" }).click();
  await sheet.waitFor({ state: "detached", ...WAIT });

  for (const size of SIZES) {
    await page.setViewportSize({ width: size[0], height: size[1] });
    const tag = size.join("x");

    // The add dialog: a plain product and one with variant axes.
    await page.locator(BATTERIES_TILE).click();
    await expectUncovered("the add dialog", size);
    await page.getByRole("button", { name: "Add · Ksh 280" }).click();
    await page.locator(SHIRT_TILE).click();
    await page.getByText("SELECT ONE OR MORE").waitFor(WAIT);
    await expectUncovered("the variant picker", size);
    await closeDialog();

    // The payment sheet with each method.
    await page.locator(".pos-charge").click();
    sheet = page.getByRole("dialog", { name: "Charge" });
    await sheet.waitFor(WAIT);
    await expectUncovered("the payment sheet", size);
    for (const method of ["Cash", "M-Pesa", "Card"]) {
      await sheet.getByRole("button", { name: new RegExp(`^${method}`) }).click();
      await page.waitForFunction((m) => document.querySelector(".pos-tender-method.chosen")?.innerText.startsWith(m), method, WAIT);
      await expectUncovered(`the payment sheet, ${method}`, size);
      if (method === "Cash" || tag === "1024x600") {
        await page.locator(".overlay").evaluate((el) => el.querySelector(".sheet").scrollTo(0, 0));
        await page.screenshot({ path: join(shots, `till-sheet-${method.toLowerCase()}-${tag}.png`) });
      }
    }
    await closeDialog();
    await tilesShow(`back from the payment sheet at ${tag}`);

    // The customer picker and its form.
    await page.getByRole("button", { name: "Customer: Walk-in customer" }).click();
    await expectUncovered("the customer picker", size);
    await page.getByRole("button", { name: "New customer" }).click();
    await page.getByLabel("First name *").waitFor(WAIT);
    await expectUncovered("the new customer form", size);
    await closeDialog();

    // The branch picker, the kiosk's PIN, the camera scanner, and leaving with a cart.
    await page.getByRole("button", { name: "Branch" }).click();
    await page.getByText("Till branch").waitFor(WAIT);
    await expectUncovered("the branch picker", size);
    await closeDialog();
    await page.getByRole("button", { name: "Kiosk", exact: true }).click();
    await page.locator(".kiosk-pin").waitFor(WAIT);
    await expectUncovered("the kiosk PIN", size);
    await closeDialog();
    await page.getByRole("button", { name: "Scan with camera" }).click();
    await page.locator(".overlay").waitFor(WAIT);
    await expectUncovered("the camera scanner", size);
    await closeDialog();
    await page.getByRole("button", { name: "Exit" }).click();
    await page.getByText("Leave the till?").waitFor(WAIT);
    await expectUncovered("the leave confirmation", size);
    await page.getByRole("button", { name: "Stay" }).click();
    await page.locator(".overlay").waitFor({ state: "detached", ...WAIT });

    // A recent sale's detail.
    await page.locator('[data-mode="Orders"]').click();
    await page.getByTestId("sale-row").first().click();
    await page.getByText("Items", { exact: true }).waitFor(WAIT);
    await expectUncovered("the sale detail", size);
    await closeDialog();
    await page.locator('[data-mode="Sell"]').click();
    await page.locator(BATTERIES_TILE).waitFor(WAIT);
  }
  await leaveTill();
});

test("the kiosk's sheets can be reached at common screen sizes", async () => {
  await page.setViewportSize({ width: 1366, height: 768 });
  await openTill();
  await page.getByRole("button", { name: "Kiosk", exact: true }).click();
  const pin = page.locator(".kiosk-pin");
  const typePin = async () => {
    for (const digit of "2580") await pin.getByRole("button", { name: digit, exact: true }).click();
  };
  await pin.getByText("Set exit PIN").waitFor(WAIT);
  await typePin();
  await pin.getByText("Confirm PIN").waitFor(WAIT);
  await typePin();
  await page.locator(".pos-kiosk-header").waitFor(WAIT);
  await page.locator(".overlay").waitFor({ state: "detached", ...WAIT });
  await page.locator(BATTERIES_TILE).click();
  await page.getByRole("button", { name: "Add · Ksh 280" }).click();

  for (const size of SIZES) {
    await page.setViewportSize({ width: size[0], height: size[1] });
    const tag = size.join("x");
    await page.locator(".pos-charge").click();
    const sheet = page.getByRole("dialog", { name: "Pay" });
    await sheet.waitFor(WAIT);
    await expectUncovered("the kiosk's payment sheet", size);
    for (const method of ["M-Pesa", "Card"]) {
      await sheet.getByRole("button", { name: new RegExp(`^${method}`) }).click();
      await page.waitForFunction((m) => document.querySelector(".pos-tender-method.chosen")?.innerText.startsWith(m), method, WAIT);
      await expectUncovered(`the kiosk's payment sheet, ${method}`, size);
      await page.locator(".overlay").evaluate((el) => el.querySelector(".sheet").scrollTo(0, 0));
      await page.screenshot({ path: join(shots, `kiosk-sheet-${method.toLowerCase()}-${tag}.png`) });
    }
    await closeDialog();
    await page.locator(BATTERIES_TILE).click();
    await expectUncovered("the kiosk's add dialog", size);
    await closeDialog();
    await page.getByRole("button", { name: /Staff exit/ }).click();
    await pin.waitFor(WAIT);
    await expectUncovered("the kiosk's exit PIN", size);
    if (tag !== "1024x600") await closeDialog();
  }
  await page.screenshot({ path: join(shots, "kiosk-exit-pin-1024x600.png") });
  await typePin();
  await page.locator(".pos-kiosk-header").waitFor({ state: "detached", ...WAIT });
  await leaveTill();
});

test("the tiles are in view when the till is reopened or resized", async () => {
  await page.setViewportSize({ width: 1280, height: 720 });
  await openTill();
  const scrollToEnd = async () => {
    await page.locator('[data-vlist="pos-tiles"]').evaluate((el) => el.scrollTo(0, el.scrollHeight));
    // The window follows: rows far from the first are rendered.
    await page.waitForFunction(() =>
      [...document.querySelectorAll(".vlist-row")].some((row) => Number(row.dataset.index) >= 4), null, WAIT);
  };
  // Scrolled to the end, then the till is left and opened again.
  await scrollToEnd();
  await leaveTill();
  await openTill();
  assert.equal(await page.locator('[data-vlist="pos-tiles"]').evaluate((el) => el.scrollTop), 0);
  await tilesShow("in the reopened till");

  // Scrolled down, then the window grows and shrinks: the browser moves the offset itself.
  await scrollToEnd();
  for (const [width, height] of [[1920, 1080], [1024, 600], [1366, 768]]) {
    await page.setViewportSize({ width, height });
    await tilesShow(`at ${width}×${height}`);
  }
  await leaveTill();
});

test("the vertical wheel scrolls the collection chips sideways", async () => {
  await page.setViewportSize({ width: 1366, height: 768 });
  await openTill();
  // A phone's width: the chips overflow their row.
  await page.setViewportSize({ width: 420, height: 800 });
  await page.locator(".pos-narrow").waitFor(WAIT);
  const chips = page.getByRole("group", { name: "Collections" });
  const { scrollWidth, clientWidth } = await chips.evaluate((el) => ({ scrollWidth: el.scrollWidth, clientWidth: el.clientWidth }));
  assert.ok(scrollWidth > clientWidth, `the chips overflow at this width (${scrollWidth} > ${clientWidth})`);
  await chips.hover();
  await page.mouse.wheel(0, 120);
  await page.waitForFunction(() => document.querySelector('[aria-label="Collections"]').scrollLeft > 0, null, WAIT);
  await page.mouse.wheel(0, -400);
  await page.waitForFunction(() => document.querySelector('[aria-label="Collections"]').scrollLeft === 0, null, WAIT);
  await leaveTill();
});

// WCAG's contrast of a colour ("rgb(…)" or "rgba(…)", blended over the background when it is
// translucent) against an opaque background.
function contrast(color, background) {
  const parts = (text) => text.match(/[\d.]+/g).map(Number);
  const [br, bg, bb] = parts(background);
  const [r, g, b, alpha = 1] = parts(color);
  const blend = (c, under) => c * alpha + under * (1 - alpha);
  const lum = ([red, green, blue]) => {
    const [lr, lg, lb] = [red, green, blue].map((v) => {
      const c = v / 255;
      return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    });
    return 0.2126 * lr + 0.7152 * lg + 0.0722 * lb;
  };
  const [hi, lo] = [lum([blend(r, br), blend(g, bg), blend(b, bb)]), lum([br, bg, bb])].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
}

test("the keyboard: the caret goes to the field, Enter pays cash, the focus ring stands out", async () => {
  await page.setViewportSize({ width: 1366, height: 768 });
  await openTill();
  const focusedId = (id) => page.waitForFunction((i) => document.activeElement?.id === i, id, WAIT);
  await page.getByRole("button", { name: "Search", exact: true }).click();
  await focusedId("pos-search");
  await page.getByRole("button", { name: "Close search" }).click();
  await page.locator(BATTERIES_TILE).click();
  await page.getByRole("button", { name: "Add · Ksh 280" }).click();
  await page.getByRole("button", { name: "Customer: Walk-in customer" }).click();
  await focusedId("pos-customer-search");
  await closeDialog();
  // The first test paid cash: the sheet opens on it, with the caret in the amount.
  await page.locator(".pos-charge").click();
  await focusedId("pos-cash-tendered");
  await page.keyboard.type("200");
  await page.keyboard.press("Enter");
  await page.getByTestId("cash-pill").filter({ hasText: "Short Ksh 80" }).waitFor(WAIT);
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Backspace");
  await page.keyboard.type("300");
  await page.keyboard.press("Enter");
  const sheet = page.getByRole("dialog", { name: "Charge" });
  await sheet.getByRole("button", { name: "New sale" }).click();
  await sheet.waitFor({ state: "detached", ...WAIT });

  const ringOf = (selector) => page.locator(selector).first().evaluate((el) => {
    el.focus({ focusVisible: true });
    const style = getComputedStyle(el);
    let back = el.parentElement;
    while (back && getComputedStyle(back).backgroundColor === "rgba(0, 0, 0, 0)") back = back.parentElement;
    return {
      visible: el.matches(":focus-visible"),
      style: style.outlineStyle,
      width: parseFloat(style.outlineWidth),
      color: style.outlineColor,
      background: back ? getComputedStyle(back).backgroundColor : "rgb(255, 255, 255)",
    };
  });
  // Keyboard focus: Tab into the page once, so that later focus() calls count as keyboard focus.
  await page.keyboard.press("Tab");
  for (const selector of ['[data-mode="Orders"]', BATTERIES_TILE, ".pos-chip"]) {
    const ring = await ringOf(selector);
    assert.ok(ring.visible, `${selector} shows keyboard focus`);
    assert.equal(ring.style, "solid", selector);
    assert.ok(ring.width >= 2, `${selector}: a ring of ${ring.width}px`);
    const ratio = contrast(ring.color, ring.background);
    assert.ok(ratio >= 3, `${selector}: ${ring.color} on ${ring.background} is ${ratio.toFixed(2)}:1`);
  }
  await leaveTill();
});
