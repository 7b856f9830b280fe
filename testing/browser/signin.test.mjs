// Signing in for real: `vendrix --serve --demo` (the embedded sandbox shop prints the owner's
// password and every sign-in code on standard output) in headless Chromium. The code is pasted
// into the first box; after a restart on the same profile the person is still signed in.
import assert from "node:assert/strict";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import {
  chromiumArgs, chromiumPath, requestSignInCode, startDemo as startDemoApp, useTestClock,
} from "./serve_app.mjs";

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

// What the six boxes hold, "_" for an empty one.
const boxes = (page) => page.evaluate(() =>
  Array.from({ length: 6 }, (_, i) => document.querySelector(`#code-${i + 1}`)?.value || "_").join(""));

async function expectBoxes(page, expected, what) {
  try {
    await page.waitForFunction((want) => Array.from({ length: 6 },
      (_, i) => document.querySelector(`#code-${i + 1}`)?.value || "_").join("") === want,
    expected, { timeout: 5000 });
  } catch {
    assert.equal(await boxes(page), expected, what);
  }
}

// Keys `gapMs` apart on the page's clock; the keys do not wait for the interface's answers, so
// at a few milliseconds apart they come faster than the focus moves to the next box.
async function typeKeys(page, keys, gapMs) {
  for (const key of keys) {
    await page.evaluate((ms) => window.__advanceClock(ms), gapMs);
    await page.keyboard.press(key);
  }
}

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

// Every way a person (or a password manager) fills the boxes, on one sign-in: none of the cases
// completes a wrong code, since three wrong codes lock the sign-in.
test("the code boxes keep every digit: overwrite, Backspace, paste, keys 5 ms apart", async () => {
  const profile = mkdtempSync(join(tmpdir(), "vendrix-signin-boxes-"));
  const run = startDemoApp(profile, { timeout: WAIT.timeout });
  const app = { ...run, ...(await run.signInDetails()) };
  const context = await browser.newContext();
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  await useTestClock(page);
  try {
    // The form's own message, not the browser's bubble: an e-mail field the browser would check.
    await page.goto(app.url);
    await page.waitForFunction(() => location.pathname === "/login", null, WAIT);
    await page.locator("#email").fill("njeri@");
    await page.getByRole("button", { name: "Continue" }).click();
    await shows(page, "Enter a valid email address");
    assert.equal(await page.evaluate(() => document.querySelectorAll("form:not([novalidate])").length), 0);

    const code = await requestSignInCode(page, { url: app.url, shop: app, password: app.password, ...WAIT });
    await shows(page, "Code sent by email to");
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: new URL(app.url).origin });
    const focused = () => page.evaluate(() => document.activeElement?.id || "");
    const waitFocus = (id) => page.waitForFunction((want) => document.activeElement?.id === want, id, WAIT);

    const cases = [
      {
        name: "digits typed at a person's pace move along the boxes",
        run: async () => {
          for (const d of "123") {
            await page.keyboard.press(d);
            await waitFocus(`code-${Number(d) + 1}`);
          }
        },
        boxes: "123___",
      },
      {
        name: "a digit typed over a filled box replaces it",
        run: async () => {
          await page.locator("#code-2").click();
          await page.keyboard.press("9");
          await waitFocus("code-3");
        },
        boxes: "193___",
      },
      {
        name: "Backspace in a filled box erases its digit",
        run: async () => { await page.keyboard.press("Backspace"); },
        boxes: "19____",
      },
      {
        name: "Backspace in an empty box erases the previous digit",
        run: async () => {
          await page.keyboard.press("Backspace");
          await waitFocus("code-2");
        },
        boxes: "1_____",
      },
      {
        name: "a few digits pasted fill from that box on",
        run: async () => {
          await page.evaluate((text) => navigator.clipboard.writeText(text), "4 5");
          await page.keyboard.press("Control+V");
          await waitFocus("code-4");
        },
        boxes: "145___",
      },
      {
        name: "Backspace from the last box clears them all",
        run: async () => {
          await page.locator("#code-6").click();
          for (let i = 0; i < 6; i += 1) await page.keyboard.press("Backspace");
          await waitFocus("code-1");
        },
        boxes: "______",
      },
      {
        name: "five digits 5 ms apart",
        run: async () => { await typeKeys(page, "80417".split(""), 5); },
        boxes: "80417_",
      },
    ];
    await page.locator("#code-1").focus();
    for (const c of cases) {
      await c.run();
      await expectBoxes(page, c.boxes, c.name);
    }
    assert.equal(await focused(), "code-6");

    // The real code, typed at a password manager's speed from the first box: every digit lands
    // and the sign-in completes.
    await page.locator("#code-1").click();
    await typeKeys(page, code.split(""), 5);
    await page.waitForFunction(() => location.pathname === "/", null, WAIT);
    await shows(page, "Kilimani Corner Store");
    assert.deepEqual(errors, []);
  } finally {
    await context.close();
    await app.stop();
    rmSync(profile, { recursive: true, force: true });
  }
});
