// Signing in for real: `vendrix --serve --demo` (the embedded sandbox shop prints the owner's
// password and every sign-in code on standard output) in headless Chromium. The code is pasted
// into the first box; after a restart on the same profile the person is still signed in.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { chromiumArgs, chromiumPath, requestSignInCode, startDemo as startDemoApp } from "./serve_app.mjs";

const WAIT = { timeout: 20000 };
let browser;
let dataDir;

before(async () => {
  dataDir = mkdtempSync(join(tmpdir(), "vendrix-signin-"));
  browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
});

after(async () => {
  await browser?.close();
  if (dataDir) rmSync(dataDir, { recursive: true, force: true });
});

// One run of the app on the shared profile. `waitFor(re)` resolves with the first match of `re`
// in what the app printed from now on.
async function startDemo() {
  const run = startDemoApp(dataDir, { timeout: WAIT.timeout });
  return { ...run, ...(await run.signInDetails()) };
}

const shows = (page, text) =>
  page.waitForFunction((t) => document.querySelector("#app").innerText.includes(t), text, WAIT);

test("sign in with a pasted code, restart, still signed in", async () => {
  let app = await startDemo();
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  try {
    const code = await requestSignInCode(page, { url: app.url, shop: app, password: app.password, ...WAIT });
    await shows(page, "Code sent by email to");

    // A real paste into the first box: the clipboard holds the code, Ctrl+V in the box.
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(app.url).origin });
    await page.evaluate((text) => navigator.clipboard.writeText(text), code);
    await page.locator("#code-1").focus();
    await page.keyboard.press("Control+V");
    await page.waitForFunction(() => location.pathname === "/", null, WAIT);
    await shows(page, "Kilimani Corner Store");
    assert.equal(await page.locator("#code-1").count(), 0, "the sign-in screen is gone");
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await app.stop();
  }

  // The same profile, a new process: the cached session opens the app without signing in.
  app = await startDemo();
  const again = await browser.newContext();
  try {
    const page2 = await again.newPage();
    await page2.goto(app.url);
    await shows(page2, "Kilimani Corner Store");
    assert.notEqual(await page2.evaluate(() => location.pathname), "/login");
    assert.equal(await page2.locator("#email").count(), 0);
  } finally {
    await again.close();
    await app.stop();
  }
});
