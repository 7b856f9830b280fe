// The page glue (ui/web/glue.js) in headless Chromium, against a fake interface that speaks the
// view protocol (docs/view-protocol.md). Results are awaited with waitForFunction; the only
// timing is key spacing where a scenario is about timing (the burst detector).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { after, before, describe, test } from "node:test";

import { chromium } from "playwright-core";

import { installFakeInterface } from "./fake_interface.mjs";
import { startPageServer } from "./page_server.mjs";
import { useTestClock } from "./serve_app.mjs";

const WAIT = { timeout: 10000 };

function chromiumPath() {
  if (process.env.VENDRIX_CHROMIUM) return process.env.VENDRIX_CHROMIUM;
  if (existsSync("/usr/bin/chromium")) return "/usr/bin/chromium";
  return execFileSync("sh", ["-c", "command -v chromium || command -v chromium-browser"])
    .toString().trim();
}

const manifest = process.env.VENDRIX_WEB_MANIFEST;
if (!manifest || !existsSync(manifest)) {
  throw new Error("VENDRIX_WEB_MANIFEST must name <build>/ui/web/assets.manifest (ctest sets it)");
}

let browser;
let server;

before(async () => {
  server = await startPageServer(manifest, {
    "/evil.js": { mime: "text/javascript", body: "window.__pwned = 'same-origin script';" },
  });
  browser = await chromium.launch({
    executablePath: chromiumPath(),
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
      "--disable-component-update", "--disable-sync"],
  });
});

after(async () => {
  await browser?.close();
  await server?.close();
});

// A fresh page showing one of the fake's screens, after its first render is in the DOM.
async function open(t, screen, { latencyMs = 0, path = "/pos", scanConfig = null, clock = false } = {}) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const problems = [];
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  const requests = [];
  page.on("request", (request) => requests.push(new URL(request.url()).pathname));
  if (clock) await useTestClock(page);
  await page.addInitScript(installFakeInterface, { screen, latencyMs, scanConfig });
  await page.goto(server.url + path);
  await page.waitForFunction(() => window.fake && window.fake.idle(), null, WAIT);
  t.after(async () => {
    const reported = await page.evaluate(() =>
      window.fake.received.filter((m) => m.t === "error").map((m) => m.message));
    await context.close();
    assert.deepEqual([...problems, ...reported], [], "the page reported errors");
  });
  return { page, context, requests };
}

const log = (page) => page.evaluate(() => window.fake.state.log);

async function waitForLog(page, entry) {
  await page.waitForFunction((e) => window.fake.state.log.includes(e), entry, WAIT);
  return log(page);
}

async function showMarkup(page, markup) {
  await page.evaluate((m) => {
    window.fake.state.markup = m;
    window.fake.invalidate();
  }, markup);
  await page.waitForFunction((m) => document.getElementById("holder").innerHTML === m &&
    window.fake.idle(), markup, WAIT);
}

describe("rendering keeps what the person types", () => {
  test("40 characters typed at full speed while every keystroke re-renders 30 ms late", async (t) => {
    const { page } = await open(t, "form", { latencyMs: 30 });
    const text = "Mama Mboga Groceries, Kilimani Rd 12-40B";
    assert.equal(text.length, 40);
    await page.click("#name");
    await page.keyboard.type(text);
    await page.waitForFunction((v) => window.fake.state.name === v && window.fake.idle(), text, WAIT);
    const seen = await page.evaluate(() => {
      const input = document.getElementById("name");
      return {
        value: input.value,
        focused: document.activeElement === input,
        caret: [input.selectionStart, input.selectionEnd],
        mirror: document.getElementById("mirror").textContent,
        renders: window.fake.seq,
        handlerIsCurrent: window.fake.lastHtml.match(/id="name"[^>]*data-on-input="(h\d+)"/)[1] ===
          input.getAttribute("data-on-input"),
      };
    });
    assert.equal(seen.value, text);
    assert.ok(seen.focused, "focus kept");
    assert.deepEqual(seen.caret, [40, 40]);
    assert.ok(seen.mirror.startsWith(text), "the last render is in the DOM");
    assert.ok(seen.renders > 2, "the field was re-rendered while typing");
    assert.ok(seen.handlerIsCurrent, "the focused input took the new render's attributes");
  });

  test("a forced value replaces the typed one and keeps the caret", async (t) => {
    const { page } = await open(t, "form", { latencyMs: 30 });
    await page.click("#pin");
    await page.keyboard.type("p051234567x");
    await page.waitForFunction(() => window.fake.state.pin === "P051234567X" && window.fake.idle(),
      null, WAIT);
    const pin = () => page.evaluate(() => {
      const input = document.getElementById("pin");
      return { value: input.value, caret: [input.selectionStart, input.selectionEnd],
        focused: document.activeElement === input };
    });
    assert.deepEqual(await pin(), { value: "P051234567X", caret: [11, 11], focused: true });

    // In the middle: the caret stays where the person left it.
    for (let i = 0; i < 4; i += 1) await page.keyboard.press("ArrowLeft");
    await page.keyboard.type("z");
    await page.waitForFunction(() => window.fake.state.pin === "P051234Z567X" && window.fake.idle(),
      null, WAIT);
    assert.deepEqual(await pin(), { value: "P051234Z567X", caret: [8, 8], focused: true });
  });

  test("a click carries the handler id that was in the DOM when it was clicked", async (t) => {
    const { page } = await open(t, "rows");
    const shownB = await page.getAttribute(".row-button >> nth=1", "data-on-click");
    // The interface has moved on (a row above B), but its render has not reached the page.
    await page.evaluate(() => {
      window.fake.paused = true;
      window.fake.state.rows = ["C", "A", "B"];
      window.fake.invalidate();
    });
    await page.click(".row-button >> nth=1");
    await page.waitForFunction(() => window.fake.state.clicked.length === 1, null, WAIT);
    const first = await page.evaluate(() => ({
      clicked: window.fake.state.clicked.slice(),
      h: window.fake.events.at(-1).h,
    }));
    assert.deepEqual(first, { clicked: ["B"], h: shownB });

    await page.evaluate(() => {
      window.fake.paused = false;
      window.fake.pump();
    });
    await page.waitForFunction(() => window.fake.idle() &&
      document.querySelectorAll(".row-button").length === 3, null, WAIT);
    const shownA = await page.getAttribute(".row-button >> nth=1", "data-on-click");
    await page.click(".row-button >> nth=1");
    await page.waitForFunction(() => window.fake.state.clicked.length === 2, null, WAIT);
    assert.deepEqual(await page.evaluate(() => window.fake.state.clicked), ["B", "A"]);
    assert.equal(await page.evaluate(() => window.fake.events.at(-1).h), shownA);
    assert.notEqual(shownA, shownB);
  });

  test("a click inside a dialog does not reach its dismissing overlay", async (t) => {
    const { page } = await open(t, "dialog");
    await page.click("#text");
    await page.click("#confirm");
    await page.mouse.click(5, 5);  // the overlay itself, outside the dialog
    assert.deepEqual(await waitForLog(page, "dismiss"), ["confirm", "dismiss"]);
  });
});

describe("rich text", () => {
  test("a focused region keeps what is typed and a command runs at the selection made there",
    async (t) => {
      const { page } = await open(t, "rich", { latencyMs: 30 });
      const region = () => page.evaluate(() => ({
        html: document.getElementById("rich").innerHTML,
        focused: document.activeElement?.id,
      }));
      await page.click("#rich");
      await page.keyboard.press("End");
      await page.keyboard.type(" daily");
      // The interface renders other content meanwhile: the focused region is not rewritten.
      await page.evaluate(() => {
        window.fake.state.shown = "<p>From the interface</p>";
        window.fake.invalidate();
      });
      await page.waitForFunction(() => window.fake.state.rich.includes("daily") && window.fake.idle(),
        null, WAIT);
      assert.deepEqual(await region(), { html: "<p>Fresh stock daily</p>", focused: "rich" });
      assert.equal(await page.evaluate(() => window.fake.state.rich), "<p>Fresh stock daily</p>",
        "the input event carries the region's markup");

      // Pressing a tool leaves the focus and the selection in the region.
      for (let i = 0; i < 5; i += 1) await page.keyboard.press("Shift+ArrowLeft");
      await page.click("#tool");
      await waitForLog(page, "tool");
      assert.equal((await region()).focused, "rich");
      assert.equal(await page.evaluate(() => String(document.getSelection())), "daily");

      // The focus goes elsewhere (a link address field); the command still applies there.
      await page.click("#elsewhere");
      await page.evaluate(() => window.fake.effect({ id: 1, kind: "edit", selector: "#rich", command: "bold" }));
      await page.waitForFunction(() => window.fake.state.rich === "<p>Fresh stock <b>daily</b></p>",
        null, WAIT);
      assert.equal((await region()).focused, "rich");

      // Once the region is left, a render sets its content.
      await page.click("#elsewhere");
      await page.evaluate(() => window.fake.invalidate());
      await page.waitForFunction(
        () => document.getElementById("rich").innerHTML === "<p>From the interface</p>", null, WAIT);
    });
});

describe("keyboard-wedge bursts", () => {
  const digits = "4006381333931";

  // Keys as a device types them, on the page's clock (stepped by the test, so that load on the
  // machine cannot stretch the gaps): `gapMs` before each key.
  async function keysAt(page, keys, gapMs) {
    for (const key of keys) {
      await page.evaluate((ms) => window.__advanceClock(ms), gapMs);
      await page.keyboard.press(key);
    }
  }

  test("13 digits 5 ms apart and Enter on a focused button: one scan, no click", async (t) => {
    const { page } = await open(t, "scan", { clock: true });
    await page.focus("#pay");
    await keysAt(page, [...digits, "Enter"], 5);
    await page.click("#marker");  // events arrive in order: anything from Enter came before
    assert.deepEqual(await waitForLog(page, "marker"), [`scan ${digits}`, "marker"]);
    const scans = await page.evaluate(() => window.fake.events.filter((e) => e.type === "scan"));
    assert.equal(scans.length, 1);
    assert.equal(scans[0].value, digits);
  });

  test("human typing is not a scan: the Enter reaches the control", async (t) => {
    const { page } = await open(t, "scan", { clock: true });
    await page.focus("#pay");
    await keysAt(page, [..."123", "Enter"], 150);
    assert.deepEqual(await waitForLog(page, "click pay"), ["click pay"]);

    await page.focus("#field");
    await keysAt(page, [..."456", "Enter"], 150);
    assert.deepEqual((await waitForLog(page, "keydown Enter")).slice(1),
      ["keydown 4", "keydown 5", "keydown 6", "keydown Enter"]);
    assert.equal(await page.inputValue("#field"), "456");
  });

  test("a gap over 200 ms starts a new burst", async (t) => {
    const { page } = await open(t, "scan", { clock: true });
    await page.focus("#pay");
    await keysAt(page, [..."999"], 5);
    await keysAt(page, [digits[0]], 250);  // the next key comes 250 ms later
    await keysAt(page, [...digits.slice(1), "Enter"], 5);
    await page.click("#marker");
    assert.deepEqual(await waitForLog(page, "marker"), [`scan ${digits}`, "marker"]);
  });

  test("fewer than 3 characters is no scan", async (t) => {
    const { page } = await open(t, "scan", { clock: true });
    await page.focus("#pay");
    await keysAt(page, [..."12", "Enter"], 5);
    assert.deepEqual(await waitForLog(page, "click pay"), ["click pay"]);
  });

  test("Shift inside a burst does not break it; the text field is left", async (t) => {
    const { page } = await open(t, "scan", { clock: true });
    await page.focus("#field");
    await keysAt(page, [..."4006"], 5);
    await page.keyboard.down("Shift");
    await keysAt(page, ["A"], 5);
    await page.keyboard.up("Shift");
    await keysAt(page, [..."381333931", "Enter"], 5);
    await page.click("#marker");
    const entries = await waitForLog(page, "marker");
    assert.deepEqual(entries.filter((e) => !e.startsWith("keydown ") || e === "keydown Enter"),
      ["scan 4006A381333931", "marker"]);
    const focusedField = await page.evaluate(() => document.activeElement.id === "field");
    assert.equal(focusedField, false);
  });
});

describe("markup from a render", () => {
  test("runs no script: scripts are dropped and the CSP refuses handlers and javascript: URLs",
    async (t) => {
      const { page, requests } = await open(t, "markup");
      await page.evaluate(() => {
        window.__violations = [];
        document.addEventListener("securitypolicyviolation",
          (e) => window.__violations.push(e.effectiveDirective));
        document.addEventListener("error", (e) => {
          if (e.target.id === "bad") window.__imageFailed = true;
        }, true);
        window.fake.state.markup =
          "<script>window.__pwned = 'inline script'</script>" +
          "<script src=\"/evil.js\"></script>" +
          "<img id=\"bad\" src=\"/missing.png\" onerror=\"window.__pwned = 'onerror'\">" +
          "<a id=\"js\" href=\"javascript:window.__pwned = 'link'\">link</a>" +
          "<svg><script>window.__pwned = 'svg script'</script></svg>";
        window.fake.invalidate();
      });
      await page.waitForFunction(() => window.__imageFailed &&
        window.__violations.includes("script-src-attr"), null, WAIT);
      await page.click("#js");
      await page.waitForFunction(() => window.__violations.length >= 2, null, WAIT);
      const seen = await page.evaluate(() => ({
        pwned: window.__pwned,
        scripts: document.querySelectorAll("#holder script").length,
        image: !!document.getElementById("bad"),
      }));
      assert.deepEqual(seen, { pwned: undefined, scripts: 0, image: true });
      assert.ok(!requests.includes("/evil.js"), "a script element reached the page");
    });
});

describe("page events and effects", () => {
  test("history follows the router; back is reported, the router's own back is not", async (t) => {
    const { page } = await open(t, "form");
    const where = () => page.evaluate(() => ({ path: location.pathname, idx: history.state?.idx }));
    const waitAt = (path, idx) => page.waitForFunction(([p, i]) =>
      location.pathname === p && history.state?.idx === i && window.fake.idle(), [path, idx], WAIT);

    await page.evaluate(() => window.fake.navigate("/orders"));
    await waitAt("/orders", 0);
    await page.evaluate(() => window.fake.navigate("/order/7"));
    await waitAt("/order/7", 1);
    await page.evaluate(() => window.fake.navigate("/order/7/edit"));
    await waitAt("/order/7/edit", 2);

    await page.goBack();
    await waitAt("/order/7", 1);
    assert.deepEqual(await log(page), ["history 1"]);

    await page.evaluate(() => window.fake.back(0));
    await waitAt("/orders", 0);
    assert.deepEqual(await where(), { path: "/orders", idx: 0 });
    assert.deepEqual(await log(page), ["history 1"], "the page reported its own back");
    const length = await page.evaluate(() => history.length);
    await page.evaluate(() => window.fake.navigate("/products"));
    await waitAt("/products", 1);
    // The two forward entries gave way to the new one.
    assert.equal(await page.evaluate(() => history.length), length - 1);
  });

  test("blocked keys do not act; hotkeys reach their handler, typing does not", async (t) => {
    const { page } = await open(t, "form");
    await page.click("#name");
    await page.keyboard.press("Enter");  // implicit submission
    await waitForLog(page, "submit");
    await page.click("#blocked");
    await page.keyboard.press("Enter");
    await page.keyboard.type("k");
    await page.keyboard.press("Control+K");
    await waitForLog(page, "hotkey Mod+K");
    assert.deepEqual(await log(page), ["submit", "keydown Enter", "keydown k", "keydown Control",
      "hotkey Mod+K", "keydown K"]);
    await page.keyboard.press("Escape");
    await waitForLog(page, "hotkey Escape");
  });

  test("files: bytes in chunks first, then one event; too large is listed without bytes",
    async (t) => {
      const { page } = await open(t, "files");
      const pattern = (n, seed) => Buffer.from(Array.from({ length: n }, (_, i) => (i * seed) % 251));
      const small = pattern(1000, 7);
      const big = pattern(250000, 13);  // two chunks of at most 192 KiB
      await page.setInputFiles("#picker", [
        { name: "stock.csv", mimeType: "text/csv", buffer: small },
        { name: "photo.bin", mimeType: "application/octet-stream", buffer: big },
        { name: "huge.bin", mimeType: "application/octet-stream", buffer: pattern(300001, 3) },
      ]);
      await page.waitForFunction(() => window.fake.state.log.length === 1, null, WAIT);
      const { files, chunks, order } = await page.evaluate(() => ({
        files: window.fake.state.log[0],
        chunks: Object.fromEntries([...window.fake.files].map(([k, v]) => [k, v.chunks])),
        order: window.fake.received.filter((m) => m.t === "file" || m.t === "event")
          .map((m) => m.t),
      }));
      assert.deepEqual(files.map((f) => [f.name, f.type, f.size, !!f.tooLarge]), [
        ["stock.csv", "text/csv", 1000, false],
        ["photo.bin", "application/octet-stream", 250000, false],
        ["huge.bin", "application/octet-stream", 300001, true],
      ]);
      const bytesOf = (transfer) => Buffer.concat(chunks[transfer].map((c) => Buffer.from(c.data, "base64")));
      assert.ok(bytesOf(files[0].transfer).equals(small));
      assert.ok(bytesOf(files[1].transfer).equals(big));
      assert.deepEqual(chunks[files[1].transfer].map((c) => [c.seq, c.last]), [[0, false], [1, true]]);
      assert.equal(chunks[files[2].transfer], undefined);
      assert.equal(order.at(-1), "event", "the event comes after the bytes");
    });

  test("effects: focus, title, refused link, print without scripts, camera without a device, copy", async (t) => {
    const { page, context } = await open(t, "form");
    await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin: server.url });
    const result = (id) => page.waitForFunction((i) => window.fake.effectResults.get(i), id, WAIT)
      .then((handle) => handle.jsonValue());

    await page.evaluate(() => window.fake.effect({ id: 1, kind: "focus", selector: "#pin" }));
    await page.waitForFunction(() => document.activeElement.id === "pin", null, WAIT);

    await page.evaluate(() => window.fake.effect({ id: 2, kind: "title", text: "Orders · Vendrix Seller" }));
    await page.waitForFunction(() => document.title === "Orders · Vendrix Seller", null, WAIT);

    await page.evaluate(() => window.fake.effect({ id: 3, kind: "open", url: "javascript:alert(1)", reply: true }));
    assert.deepEqual(await result(3), { t: "effectResult", id: 3, ok: false, value: "refused" });

    await page.evaluate(() => window.fake.effect({
      id: 4, kind: "print", paper: "80mm", reply: true,
      html: "<p>Receipt</p><script>parent.__printed = 'script ran'</script>" +
        "<img src=x onerror=\"parent.__printed = 'handler ran'\">",
    }));
    assert.equal((await result(4)).ok, true);
    assert.equal(await page.evaluate(() => window.__printed), undefined);
    assert.equal(await page.evaluate(() => document.querySelectorAll("iframe").length), 0);

    await page.evaluate(() => window.fake.effect({ id: 5, kind: "camera", on: true, reply: true }));
    // No camera is given to this browser: the start fails with the browser's error name.
    const camera = await result(5);
    assert.equal(camera.ok, false);
    assert.match(camera.value, /^[A-Za-z]+Error$/);

    await page.evaluate(() => window.fake.effect({ id: 6, kind: "copy", text: "Ksh 1,234.50", reply: true }));
    assert.equal((await result(6)).ok, true);
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "Ksh 1,234.50");
  });
});

describe("sounds", () => {
  test("a tone is a sine of the asked pitch, gain and length, on an audio context it closes", async (t) => {
    const { page } = await open(t, "form");
    // The page's own audio, watched: what each new context is asked to play, and its closing.
    await page.evaluate(() => {
      const Real = window.AudioContext;
      window.__tones = [];
      window.AudioContext = class extends Real {
        constructor() {
          super();
          const tone = { closed: false };
          window.__tones.push(tone);
          this.tone = tone;
          const oscillator = this.createOscillator.bind(this);
          this.createOscillator = () => {
            const o = oscillator();
            const stop = o.stop.bind(o);
            o.stop = (when) => {
              Object.assign(tone, { type: o.type, frequency: o.frequency.value, seconds: when - this.currentTime });
              stop(when);
            };
            return o;
          };
          const gain = this.createGain.bind(this);
          this.createGain = () => {
            const g = gain();
            tone.gainNode = g;
            return g;
          };
        }
        close() {
          this.tone.gain = this.tone.gainNode.gain.value;
          this.tone.closed = true;
          return super.close();
        }
      };
    });
    for (const [id, frequency] of [[1, 880], [2, 220]]) {
      await page.evaluate(([i, f]) => window.fake.effect({ id: i, kind: "tone", frequency: f, gain: 0.05, durationMs: 90 }),
        [id, frequency]);
      await page.waitForFunction((n) => window.__tones.length === n && window.__tones[n - 1].closed, id, WAIT);
      const { type, frequency: played, seconds, gain } = await page.evaluate((n) => window.__tones[n - 1], id);
      assert.equal(type, "sine");
      assert.equal(played, frequency);
      assert.ok(Math.abs(gain - 0.05) < 1e-6, `gain ${gain}`);
      assert.ok(Math.abs(seconds - 0.09) < 0.005, `${seconds} s`);
    }
  });
});

describe("leaving the page", () => {
  // Reloads as a person would (the page asks only once it has been interacted with) and
  // answers a question with `answer`: the questions raised, and whether the document is the
  // same afterwards (a reload that went ahead makes a new one).
  async function reload(page, answer, byInterface = false) {
    const asked = [];
    const onDialog = (dialog) => {
      asked.push(dialog.type());
      (answer === "stay" ? dialog.dismiss() : dialog.accept()).catch(() => {});
    };
    page.on("dialog", onDialog);
    await page.evaluate(() => { window.__sameDocument = true; });
    await page.click("#holder");
    const loaded = answer === "stay" ? null : page.waitForEvent("load", WAIT);
    const question = answer === "stay" ? page.waitForEvent("dialog", WAIT) : null;
    // From a task of its own, so that the evaluation has returned before the page goes.
    await page.evaluate((own) => {
      setTimeout(() => (own ? window.fake.deliver({ t: "reload" }) : location.reload()));
    }, byInterface);
    if (question) await question;
    if (loaded) await loaded;
    page.off("dialog", onDialog);
    await page.waitForFunction(() => window.fake && window.fake.idle(), null, WAIT);
    const same = await page.evaluate(() => window.__sameDocument === true);
    return { asked, same };
  }

  test("a dirty form asks before the page goes; a clean one and the interface's reload do not",
    async (t) => {
      const { page } = await open(t, "markup");
      const dirty = '<div class="app-frame" data-confirm-unload="">Editing a product</div>';
      await showMarkup(page, dirty);
      assert.deepEqual(await reload(page, "stay"), { asked: ["beforeunload"], same: true });
      assert.deepEqual(await reload(page, "leave"), { asked: ["beforeunload"], same: false });

      await showMarkup(page, '<div class="app-frame">Saved</div>');
      assert.deepEqual(await reload(page, "leave"), { asked: [], same: false });

      // The interface's own reload (its state is its own, nothing is lost): nothing asked.
      await showMarkup(page, dirty);
      assert.deepEqual(await reload(page, "leave", true), { asked: [], same: false });
    });
});

describe("scrolling", () => {
  test("a windowed list rebuilt at another place when a dialog opens keeps its scroll", async (t) => {
    const { page } = await open(t, "markup");
    const list = '<div class="vlist" data-vlist="tiles" style="height:100px;overflow:auto">' +
      '<div style="height:2000px"></div></div>';
    await showMarkup(page, `<section>${list}</section>`);
    await page.evaluate(() => new Promise((resolve) => {
      const el = document.querySelector("[data-vlist]");
      el.addEventListener("scroll", resolve, { once: true });
      el.scrollTop = 500;
    }));
    // The list moves one level down: morphdom builds a new element for it.
    await showMarkup(page, `<section><div class="overlay"></div><div>${list}</div></section>`);
    assert.equal(await page.evaluate(() => document.querySelector("[data-vlist]").scrollTop), 500);
  });
});

describe("long press", () => {
  test("a held key sends a long press and no click; a short one only the click", async (t) => {
    const { page } = await open(t, "press");
    await page.click("#key");
    assert.deepEqual(await waitForLog(page, "click"), ["click"]);
    const box = await page.locator("#key").boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await waitForLog(page, "longpress");
    await page.mouse.up();
    await page.click("#key");
    // The click after the long press is the second short press, not the release.
    await page.waitForFunction(() => window.fake.state.log.length === 3 && window.fake.idle(), null, WAIT);
    assert.deepEqual(await log(page), ["click", "longpress", "click"]);
  });
});
