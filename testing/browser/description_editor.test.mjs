// The product description's rich-text editor through the real `vendrix --serve` against
// `vendrix-sandbox`, in headless Chromium: a description with a heading, a link, italics and an
// image is shown as such; typing, the toolbar's Bold and Link, and pasted hostile markup end up
// in what the sandbox stored exactly as the sanitiser allows. A screenshot of the editor goes to
// $VENDRIX_SCREENSHOT_DIR (or the temporary directory).
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { DEMO_OWNER, chromiumArgs, chromiumPath, requestSignInCode, startApp, startSandbox } from "./serve_app.mjs";

const WAIT = { timeout: 20000 };
const SUGAR = "665002000000000000000001"; // the demo shop's White Sugar 1kg
const shots = process.env.VENDRIX_SCREENSHOT_DIR || mkdtempSync(join(tmpdir(), "vendrix-description-shots-"));
let sandbox;
let browser;
let app;
let dataDir;

before(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "vendrix-description-"));
  [sandbox, browser] = await Promise.all([
    startSandbox(WAIT),
    chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs }),
  ]);
  app = startApp(dataDir, { timeout: WAIT.timeout, env: { VENDRIX_API_URL: sandbox.url } });
});

after(async () => {
  await browser?.close();
  await app?.stop();
  await sandbox?.stop();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

// The backend as another client sees it: signed in as the owner through the API itself.
async function backendSession() {
  const call = async (path, { method = "GET", body, token } = {}) => {
    const answer = await fetch(`${sandbox.url}/api/v1${path}`, {
      method,
      headers: { "Content-Type": "application/json", ...(token ? { Authorization: `Bearer ${token}` } : {}) },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!answer.ok) throw new Error(`${path}: HTTP ${answer.status} ${await answer.text()}`);
    return answer.json();
  };
  const login = await call("/auth/login", { method: "POST", body: { email: DEMO_OWNER, password: sandbox.password } });
  const id = login.challenge_id;
  await call("/auth/send-login-code", { method: "POST", body: { challenge_id: id, channel: "email" } });
  const { code } = await sandbox.control(`/codes?email=${encodeURIComponent(DEMO_OWNER)}`);
  const { token } = await call("/auth/verify-login-code", { method: "POST", body: { challenge_id: id, code } });
  return {
    async product(pid) {
      const answer = await call(`/products/${pid}`, { token });
      return answer.product || answer;
    },
    setDescription: (pid, description) =>
      call(`/products/${pid}`, { method: "PUT", body: { description }, token }),
  };
}

const shows = (page, text) =>
  page.waitForFunction((t) => document.querySelector("#app").innerText.includes(t), text, WAIT);
const hides = (page, text) =>
  page.waitForFunction((t) => !document.querySelector("#app").innerText.includes(t), text, WAIT);

test("a description is edited with the toolbar and stored sanitised, keeping what it had", async () => {
  const context = await browser.newContext({ viewport: { width: 1366, height: 900 } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  try {
    const url = await app.address();
    const code = await requestSignInCode(page, { url, shop: sandbox, password: sandbox.password, ...WAIT });
    for (let i = 0; i < 6; i += 1) await page.locator(`#code-${i + 1}`).fill(code[i]);
    await page.waitForFunction(() => location.pathname === "/", null, WAIT);

    // A description as an earlier editor, an import or the assistant left it. Its picture is
    // the app's own wordmark, so that the page loads nothing from outside the machine.
    const origin = new URL(url).origin;
    const backend = await backendSession();
    const picture = `${origin}/images/wordmark.svg`;
    await backend.setDescription(SUGAR,
      `<h2>Kenyan sugar</h2><p>Grown in <em>Mumias</em>. See <a href="https://duka.example.com/sugar">our guide</a>.</p>` +
      `<p><img src="${picture}" alt="Vendrix"></p><p>Fresh stock</p>`);

    await page.goto(`${origin}/product/${SUGAR}`);
    const editor = page.locator("[data-rich-text]");
    await editor.waitFor(WAIT);
    await page.waitForFunction(() => document.querySelector("[data-rich-text] h2")?.textContent === "Kenyan sugar", null, WAIT);
    assert.equal(await editor.locator("em").innerText(), "Mumias");
    assert.equal(await editor.locator("a").getAttribute("href"), "https://duka.example.com/sugar");
    assert.equal(await editor.locator("img").getAttribute("src"), picture);
    await page.waitForFunction(() => document.querySelector("[data-rich-text] img")?.complete, null, WAIT);

    // Type a new line at the end, select it, make it bold.
    await editor.locator("p", { hasText: "Fresh stock" }).click();
    await page.keyboard.press("End");
    await page.keyboard.press("Enter");
    await page.keyboard.type("Now in 2 kg bags");
    await page.keyboard.press("Shift+Home");
    await page.getByRole("button", { name: "Bold", exact: true }).click();
    await page.waitForFunction(() => /<b>Now in 2 kg bags<\/b>/.test(document.querySelector("[data-rich-text]").innerHTML), null, WAIT);
    await shows(page, "Unsaved changes");
    assert.equal(await page.evaluate(() => document.activeElement?.hasAttribute("data-rich-text")), true,
      "the toolbar left the focus in the text");

    // One more line, linked through the toolbar's link bar.
    await page.keyboard.press("End");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Control+b");  // the new line starts bold: back to plain text
    await page.keyboard.type("Order online");
    await page.keyboard.press("Shift+Home");
    await page.getByRole("button", { name: "Link", exact: true }).click();
    await page.getByLabel("Link address").fill("duka.example.com/order");
    await page.locator(".rte").screenshot({ path: join(shots, "description-editor-link.png") });
    await page.getByLabel("Link address").press("Enter");
    await page.waitForFunction(
      () => document.querySelector('[data-rich-text] a[href="https://duka.example.com/order"]')?.textContent === "Order online",
      null, WAIT);

    // Pasted markup with a script, a handler and a javascript: link (as a paste inserts it).
    await editor.locator("p", { hasText: "Order online" }).click();
    await page.keyboard.press("End");
    await page.evaluate(() => document.execCommand("insertHTML", false,
      '<p>Pasted<img src="/nothing.png" onerror="window.__ran=1"><a href="javascript:window.__ran=2">here</a></p>'));
    await page.screenshot({ path: join(shots, "description-editor.png") });
    await editor.screenshot({ path: join(shots, "description-editor-region.png") });

    await page.getByRole("button", { name: "Save", exact: true }).click();
    await hides(page, "Unsaved changes");
    const stored = (await backend.product(SUGAR)).description;
    for (const kept of [
      "<h2>Kenyan sugar</h2>", "<em>Mumias</em>", '<a href="https://duka.example.com/sugar"',
      `<img src="${picture}" alt="Vendrix">`, "<b>Now in 2 kg bags</b>",
      '<a href="https://duka.example.com/order"', "Pasted", "here</a>",
    ]) {
      assert.ok(stored.includes(kept), `stored description lacks ${kept}:\n${stored}`);
    }
    for (const gone of ["onerror", "javascript:", "<script", "/nothing.png", "style="]) {
      assert.ok(!stored.includes(gone), `stored description holds ${gone}:\n${stored}`);
    }
    assert.equal(await page.evaluate(() => window.__ran), undefined, "no pasted script ran");
    assert.deepEqual(errors, []);
    console.log(`screenshots in ${shots}`);
  } finally {
    await context.close();
  }
});

