// In Chromium against `vendrix --serve`: the time from a one-character edit in the filter of a
// 1,000-row screen to the morphed DOM showing it (budget: p95 50 ms), and the DOM row count of a
// 50,000-row windowed list (budget: under 200). Prints figures; asserts nothing.
//   node bench/morph_bench.mjs build/bench/host/app/vendrix
import { chromium } from "playwright-core";

import { chromiumArgs, chromiumPath, startServe } from "../testing/browser/serve_app.mjs";

process.env.VENDRIX_BINARY = process.argv[2] || process.env.VENDRIX_BINARY;
const app = await startServe();
const browser = await chromium.launch({ executablePath: chromiumPath(), args: chromiumArgs });
try {
  const page = await browser.newPage({ viewport: { width: 1280, height: 800 } });
  await page.goto(app.at("/__dev/rows?count=1000"));
  const filter = page.locator("#filter");
  await filter.waitFor();
  await filter.focus();
  const samples = [];
  let typed = "";
  for (let i = 0; i < 60; i++) {
    const ch = String.fromCharCode(97 + (i % 26));
    typed += ch;
    const elapsed = await page.evaluate(async (expected) => {
      const last = () => document.querySelector('[data-testid="filtered"]').textContent.slice("Filter: ".length);
      const input = document.querySelector("#filter");
      const start = performance.now();
      input.value += expected.at(-1);
      input.dispatchEvent(new Event("input", { bubbles: true }));
      // The render lands in one task: watch for it instead of polling frames.
      await new Promise((resolve) => {
        if (last() === expected) return resolve();
        const observer = new MutationObserver(() => {
          if (last() === expected) {
            observer.disconnect();
            resolve();
          }
        });
        observer.observe(document.querySelector("#app"), { subtree: true, childList: true, characterData: true });
      });
      return performance.now() - start;
    }, typed);
    if (i >= 10) samples.push(elapsed);  // the first edits warm the page up
  }
  samples.sort((a, b) => a - b);
  const p = (q) => samples[Math.min(samples.length - 1, Math.floor(q * samples.length))].toFixed(1);
  console.log(`edit to morphed DOM, 1,000 rows: p50 ${p(0.5)} ms, p95 ${p(0.95)} ms (budget p95 50 ms)`);

  await page.goto(app.at("/__dev/rows?count=50000&windowed=1"));
  await page.locator(".vlist").waitFor();
  await page.evaluate(() => { document.querySelector(".vlist").scrollTop = 40 * 25000; });
  await page.waitForFunction(() => document.querySelector('.vlist-row[data-index="25000"]'), null, { timeout: 10000 });
  const rows = await page.evaluate(() => document.querySelectorAll(".vlist-row").length);
  console.log(`50,000-row windowed list: ${rows} DOM rows after scrolling to the middle (budget under 200)`);
} finally {
  await browser.close();
  await app.stop();
}
