// The catalogue through the real `vendrix --serve --demo` in headless Chromium, signed in as the
// demo shop's owner (the code is read from what the demo shop printed). The products table,
// the columns panel reordered by a real drag (ui/web/glue/reorder.js), and the product editor.
// Screenshots of the list and the editor at desktop width go to $VENDRIX_SCREENSHOT_DIR (or the
// temporary directory) for a person to look at.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { deflateSync } from "node:zlib";

import { chromium } from "playwright-core";

import {
  animationsDone, chromiumArgs, chromiumPath, enter, requestSignInCode, startDemo as startDemoApp,
} from "./serve_app.mjs";

const WAIT = { timeout: 20000 };
const shots = process.env.VENDRIX_SCREENSHOT_DIR || mkdtempSync(join(tmpdir(), "vendrix-products-shots-"));
let browser;
let dataDir;
let app;

function startDemo() {
  return startDemoApp(dataDir, { timeout: WAIT.timeout });
}

before(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "vendrix-products-"));
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
  app = startDemo();
  const [url] = await app.waitFor(/http:\/\/127\.0\.0\.1:\d+\/\?token=[0-9a-f]+/);
  const [, password] = await app.waitFor(/Password:\s+(\S+)/);
  app.url = url;
  app.password = password;
});

after(async () => {
  await browser?.close();
  await app?.stop();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

const shows = (page, text) =>
  page.waitForFunction((t) => document.querySelector("#app").innerText.includes(t), text, WAIT);

async function signIn(page) {
  const code = await requestSignInCode(page, { url: app.url, shop: app, password: app.password, ...WAIT });
  for (let i = 0; i < 6; i += 1) await page.locator(`#code-${i + 1}`).fill(code[i]);
  await page.waitForFunction(() => location.pathname === "/", null, WAIT);
}

const headers = (page) =>
  page.locator(".pf-head [role=columnheader]").evaluateAll((cells) => cells.map((c) => c.textContent.trim()));

test("the products list, a dragged column and the editor", async () => {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  try {
    await signIn(page);
    await page.getByRole("link", { name: "Products" }).first().click().catch(async () => {
      await page.goto(new URL("/products", app.url).toString());
    });
    await page.waitForFunction(() => location.pathname === "/products", null, WAIT);
    await shows(page, "Ballpoint Pens (10 Pack)");
    await shows(page, "Total products");
    const rows = await page.locator(".vlist-row").count();
    assert.ok(rows > 0 && rows < 200, `windowed rows: ${rows}`);
    await page.screenshot({ path: join(shots, "products-list.png") });

    // The columns panel: drag "Price" onto "Product".
    await page.getByRole("button", { name: "Columns" }).click();
    assert.deepEqual((await headers(page)).slice(1, 3), ["Product", "Status"]);
    const price = page.locator(".pf-columns-item", { hasText: "Price" });
    const product = page.locator(".pf-columns-item", { hasText: "Product" });
    await price.dragTo(product);
    await page.waitForFunction(
      () => document.querySelector(".pf-head [role=columnheader]:nth-child(2)")?.textContent.trim() === "Price",
      null, WAIT);
    await page.getByRole("button", { name: "Close columns panel" }).click();

    // The editor of a product with variants.
    await page.locator(".pf-row", { hasText: "Cotton T-Shirt" }).click();
    await page.waitForFunction(() => location.pathname.startsWith("/product/"), null, WAIT);
    await shows(page, "6 variants");
    await shows(page, "On hand");
    await page.screenshot({ path: join(shots, "product-editor.png"), fullPage: false });
    await page.locator("section[aria-label=Inventory]").scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(shots, "product-editor-stock.png") });
    await page.locator("#pf-title").fill("Cotton T-Shirt (classic)");
    await shows(page, "Unsaved changes");
    await page.screenshot({ path: join(shots, "product-editor-unsaved.png") });
    // Discard, so that the narrow window below opens on a clean list.
    await page.getByRole("button", { name: "Discard" }).click();
    await shows(page, "Cotton T-Shirt");
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }

  // A narrow window shows cards instead of the table.
  const narrow = await browser.newContext({ viewport: { width: 700, height: 900 } });
  await enter(narrow, app.url);
  try {
    const page = await narrow.newPage();
    const url = new URL(app.url);
    await page.goto(`${url.origin}/products?token=${url.searchParams.get("token")}`);
    await shows(page, "Ballpoint Pens (10 Pack)");
    assert.ok(await page.locator(".pf-card-row").count() > 0);
    await page.screenshot({ path: join(shots, "products-narrow.png") });
  } finally {
    await narrow.close();
  }
  console.log(`screenshots in ${shots}`);
});

// A PNG of one colour, made here so that the test ships no binary file.
function solidPng(width, height, [r, g, b]) {
  const crcTable = Array.from({ length: 256 }, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (bytes) => {
    let c = 0xffffffff;
    for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, "latin1"), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const sum = Buffer.alloc(4);
    sum.writeUInt32BE(crc(body));
    return Buffer.concat([length, body, sum]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8); // 8-bit RGB
  const row = Buffer.concat([Buffer.from([0]), Buffer.from(Array(width).fill([r, g, b]).flat())]);
  const pixels = deflateSync(Buffer.concat(Array(height).fill(row)));
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", header), chunk("IDAT", pixels), chunk("IEND", Buffer.alloc(0))]);
}

// Resolves once the first element of `selector` is a picture from `origin` that the browser
// has shown (loaded and decoded: a picture the page's policy refused has no width).
const showsPicture = (page, selector, origin) =>
  page.waitForFunction(([s, o]) => {
    const picture = document.querySelector(s);
    return picture && picture.src.startsWith(o) && picture.complete && picture.naturalWidth > 0;
  }, [selector, origin], WAIT);

test("a picture uploaded to the shop shows in the editor, on the till's tile and in the cart", async () => {
  const [, shop] = await app.waitFor(/Vendrix demo shop: (http:\/\/127\.0\.0\.1:\d+)/);
  const context = await browser.newContext({ viewport: { width: 1366, height: 820 } });
  await enter(context, app.url);
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  try {
    const at = (path) => new URL(path, app.url).toString();
    await page.goto(at("/pos"));
    await page.waitForFunction(() => ["/pos", "/login"].includes(location.pathname), null, WAIT);
    if (await page.evaluate(() => location.pathname === "/login")) {
      await signIn(page);
      await page.goto(at("/pos"));
    }
    const tile = page.locator(".pos-tile", { hasText: "White Sugar 1kg" });
    await tile.waitFor(WAIT);
    const id = await tile.getAttribute("data-product");
    await page.goto(at(`/product/${id}`));
    await page.waitForFunction(() => document.querySelector("#pf-title")?.value === "White Sugar 1kg", null, WAIT);
    await page.setInputFiles("#pf-images", { name: "sugar.png", mimeType: "image/png", buffer: solidPng(96, 96, [46, 160, 90]) });
    await shows(page, "Not uploaded yet");
    await page.getByRole("button", { name: "Save", exact: true }).click();
    // Saved: the editor shows the picture from the shop's own address.
    await showsPicture(page, ".pf-media-img", `${shop}/uploads/`);
    await page.locator(".pf-media-img").scrollIntoViewIfNeeded();
    await page.screenshot({ path: join(shots, "product-editor-picture.png") });

    await page.getByRole("button", { name: "Point of sale" }).click();
    await page.waitForFunction(() => location.pathname === "/pos", null, WAIT);
    await showsPicture(page, `[data-product="${id}"] img`, `${shop}/uploads/`);
    await tile.click();
    await showsPicture(page, "img.pos-add-image", `${shop}/uploads/`);
    await page.getByRole("button", { name: "Add · Ksh 185" }).click();
    await showsPicture(page, '[data-testid="cart-line"] img', `${shop}/uploads/`);
    await tile.scrollIntoViewIfNeeded();
    await animationsDone(page);
    await page.screenshot({ path: join(shots, "pos-with-pictures.png") });
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
  }
});
