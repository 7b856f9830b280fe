// Barcode scanning in Chromium against the real `vendrix --serve`: the keyboard wedge (the page's
// burst detector, with key events through the browser and the page's clock stepped by the test)
// and the camera scanner (a fake camera that shows an EAN-13 code drawn by ZXing's writer).
//
// The desktop web view (WebKitGTK under Xvfb with its mock capture devices) is tested with the
// desktop host, which grants the camera to the app's own origin.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";

import { chromium } from "playwright-core";

import { chromiumArgs, chromiumPath, startServe } from "./serve_app.mjs";

const WAIT = { timeout: 15000 };
const EAN = "6161234567890"; // the Soda can of the bench's catalogue
let app;

before(async () => {
  app = await startServe();
});

after(async () => {
  await app?.stop();
});

const shows = (page, text) =>
  page.waitForFunction((t) => document.querySelector("#app").innerText.includes(t), text, WAIT);
const textOf = (page, id) => page.innerText(`[data-testid="${id}"]`);
// One interface serves every page of the run: a new path gives each test a fresh bench.
let runs = 0;
const freshBench = () => `/__dev/scanner/${++runs}`;

// ---- Keyboard wedge ------------------------------------------------------------------------

describe("keyboard wedge", () => {
  let browser;
  before(async () => {
    browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
  });
  after(async () => browser?.close());

  // The page's clock is the test's: each key is pressed after moving it on by the gap, so the
  // detector sees exact intervals however busy the machine is.
  async function open() {
    const context = await browser.newContext();
    await app.enter(context);
    const page = await context.newPage();
    await page.addInitScript(() => {
      let now = 10000;
      performance.now = () => now;
      window.__advanceClock = (ms) => { now += ms; };
    });
    await page.goto(app.at(freshBench()));
    await page.locator("#pay").waitFor(WAIT);
    return { page, close: () => context.close() };
  }

  async function press(page, key, gapMs) {
    await page.evaluate((ms) => window.__advanceClock(ms), gapMs);
    await page.keyboard.press(key);
  }

  async function typeKeys(page, text, gapMs) {
    for (const ch of text) {
      await press(page, /[A-Z]/.test(ch) ? `Shift+${ch}` : ch, gapMs);
    }
  }

  // Every event the page sent has been handled once a later click shows its effect.
  async function settled(page) {
    const before = await textOf(page, "clicks");
    const n = Number(before.replace(/\D/g, ""));
    await page.getByRole("button", { name: "Pay" }).click();
    await shows(page, `Clicks: ${n + 1}`);
    return n;
  }

  test("13 digits 5 ms apart and Enter on a focused button are one scan and no click", async () => {
    const { page, close } = await open();
    await page.locator("#pay").focus();
    await typeKeys(page, EAN, 5);
    await press(page, "Enter", 5);
    await shows(page, `Scans: ${EAN}`);
    await shows(page, "Found: Soda · Can");
    assert.equal(await settled(page), 0, "the scanner's Enter did not click the button");
    await close();
  });

  test("the keys typed 150 ms apart are not a scan, and Enter reaches the button", async () => {
    const { page, close } = await open();
    await page.locator("#pay").focus();
    await typeKeys(page, "61612345", 150);
    await press(page, "Enter", 150);
    await shows(page, "Clicks: 1");
    assert.equal(await textOf(page, "scans"), "Scans:");
    await close();
  });

  test("a pause over 200 ms starts over: only the characters after it form the code", async () => {
    const { page, close } = await open();
    await page.locator("#pay").focus();
    await typeKeys(page, "999", 5);
    await typeKeys(page, "4", 201);
    await typeKeys(page, "8812", 5);
    await press(page, "Enter", 5);
    await shows(page, "Scans: 48812");
    assert.equal(await settled(page), 0);
    await close();
  });

  test("two characters and Enter are never a scan, however fast", async () => {
    const { page, close } = await open();
    await page.locator("#pay").focus();
    await typeKeys(page, "42", 1);
    await press(page, "Enter", 1);
    await shows(page, "Clicks: 1");
    assert.equal(await textOf(page, "scans"), "Scans:");
    await close();
  });

  test("Shift inside a burst keeps it whole; Ctrl breaks it", async () => {
    const { page, close } = await open();
    await page.locator("#pay").focus();
    await typeKeys(page, "ABC123", 5); // Shift+A, Shift+B …: Shift itself is ignored
    await press(page, "Tab", 5);
    await shows(page, "Scans: ABC123");
    await shows(page, "Found: T-shirt · Blue / L");
    assert.equal(await page.evaluate(() => document.activeElement.id), "pay", "Tab was swallowed");

    await typeKeys(page, "1234", 5);
    await press(page, "Control", 5);
    await typeKeys(page, "567", 5);
    await press(page, "Enter", 5);
    await shows(page, "Scans: ABC123,567");
    assert.equal(await settled(page), 0);
    await close();
  });

  test("a scan into the focused search field leaves its text and takes the focus", async () => {
    const { page, close } = await open();
    const search = page.locator("#search");
    await search.focus();
    await typeKeys(page, "SODA-CAN", 5);
    await press(page, "Enter", 5);
    await shows(page, "Scans: SODA-CAN");
    assert.equal(await search.inputValue(), "SODA-CAN");
    assert.notEqual(await page.evaluate(() => document.activeElement.id), "search");
    await close();
  });

  test("with the wedge turned off a burst is plain typing", async () => {
    const { page, close } = await open();
    await page.getByRole("button", { name: "Turn wedge off" }).click();
    await page.getByRole("button", { name: "Turn wedge on" }).waitFor(WAIT);
    await page.locator("#pay").focus();
    await typeKeys(page, EAN, 5);
    await press(page, "Enter", 5);
    await shows(page, "Clicks: 1");
    assert.equal(await textOf(page, "scans"), "Scans:");
    await close();
  });

  test("the scan sounds are served with the page", async () => {
    const { page, close } = await open();
    for (const name of ["scan-success.wav", "scan-error.wav"]) {
      const [status, type, head] = await page.evaluate(async (n) => {
        const r = await fetch(`/sounds/${n}`);
        const bytes = new Uint8Array(await r.arrayBuffer());
        return [r.status, r.headers.get("content-type"), String.fromCharCode(...bytes.slice(0, 4))];
      }, name);
      assert.equal(status, 200, name);
      assert.match(type, /^audio\/wav/, name);
      assert.equal(head, "RIFF", name);
    }
    await close();
  });
});

// ---- Camera --------------------------------------------------------------------------------

// barcode_video sits in the build's tools folder (VENDRIX_BINARY is in the same build tree).
function barcodeVideoTool() {
  if (process.env.VENDRIX_BARCODE_VIDEO) return process.env.VENDRIX_BARCODE_VIDEO;
  for (let dir = dirname(process.env.VENDRIX_BINARY); dir !== dirname(dir); dir = dirname(dir)) {
    if (existsSync(join(dir, "CMakeCache.txt"))) return join(dir, "tools", "barcode_video");
  }
  throw new Error("barcode_video not found: set VENDRIX_BARCODE_VIDEO");
}

describe("camera scanner", () => {
  let browser;
  let videoDir;
  before(async () => {
    videoDir = mkdtempSync(join(tmpdir(), "vendrix-camera-"));
    const video = join(videoDir, "ean13.y4m");
    execFileSync(barcodeVideoTool(), [video, EAN]);
    browser = await chromium.launch({
      executablePath: chromiumPath(),
      args: [...chromiumArgs, "--use-fake-device-for-media-stream",
        `--use-file-for-fake-video-capture=${video}`, "--deny-permission-prompts"],
    });
  });
  after(async () => {
    await browser?.close();
    if (videoDir) rmSync(videoDir, { recursive: true, force: true });
  });

  // Keeps every stream the page opened, and can hold the camera's opening until released.
  async function open({ allowCamera = true, holdCamera = false } = {}) {
    const context = await browser.newContext();
    await app.enter(context);
    if (allowCamera) await context.grantPermissions(["camera"], { origin: app.origin });
    const page = await context.newPage();
    await page.addInitScript((hold) => {
      const devices = navigator.mediaDevices;
      const real = devices.getUserMedia.bind(devices);
      let release = () => {};
      const gate = hold ? new Promise((resolve) => { release = resolve; }) : Promise.resolve();
      window.__streams = [];
      window.__releaseCamera = () => release();
      devices.getUserMedia = async (constraints) => {
        await gate;
        const stream = await real(constraints);
        window.__streams.push(stream);
        return stream;
      };
    }, holdCamera);
    await page.goto(app.at(freshBench()));
    await page.locator("#pay").waitFor(WAIT);
    return { page, context, close: () => context.close() };
  }

  const cameraReleased = (page) => page.waitForFunction(() => window.__streams.length > 0 &&
    window.__streams.every((s) => s.getTracks().every((t) => t.readyState === "ended")),
  null, WAIT);

  test("reads the code the camera shows, closes and releases the camera", async () => {
    const { page, close } = await open();
    await page.getByRole("button", { name: "Scan with camera" }).click();
    await shows(page, "Scan barcode");
    await shows(page, `Camera: ${EAN}`);
    await shows(page, "Found: Soda · Can");
    assert.equal(await page.locator(".camera-scanner").count(), 0, "the dialog closed");
    await cameraReleased(page);
    await close();
  });

  test("closing while the camera starts stops it as soon as it opens", async () => {
    const { page, close } = await open({ holdCamera: true });
    await page.getByRole("button", { name: "Scan with camera" }).click();
    await shows(page, "Starting camera...");
    await page.getByRole("button", { name: "Close" }).click();
    await shows(page, "Camera: closed");
    await page.evaluate(() => window.__releaseCamera());
    await cameraReleased(page);
    assert.equal(await page.evaluate(() => window.__streams.length), 1);
    await close();
  });

  test("a blocked camera says so with Try again, which scans once it is allowed", async () => {
    const { page, context, close } = await open({ allowCamera: false });
    await page.getByRole("button", { name: "Scan with camera" }).click();
    await shows(page, "Camera access was blocked. Allow the camera for this site in the address " +
      "bar, then try again.");
    await context.grantPermissions(["camera"], { origin: app.origin });
    await page.getByRole("button", { name: "Try again" }).click();
    await shows(page, `Camera: ${EAN}`);
    await close();
  });

  test("a press outside the dialog closes it", async () => {
    const { page, close } = await open();
    await page.getByRole("button", { name: "Scan with camera" }).click();
    await shows(page, "Scan barcode");
    await page.mouse.click(5, 5);
    await shows(page, "Camera: closed");
    await cameraReleased(page);
    await close();
  });
});
