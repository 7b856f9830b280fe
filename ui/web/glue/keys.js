// Keys decided in the page at the moment of the press ("Keys that must not act" and "hotkey" in
// docs/view-protocol.md): the keyboard-wedge burst detector and the hotkeys. Loaded before
// glue.js, which installs them and calls refresh() after each render.
const vxKeys = (() => {
  "use strict";

  function install({ app, sendEvent, reportError, quietly }) {
    const SCAN_DEFAULTS = { maxAvgMs: 55, maxGapMs: 200, minLength: 3, endKeys: ["Enter", "Tab"] };
    const TEXT_INPUT_TYPES = ["", "text", "search", "email", "tel", "url", "password", "number"];
    let burst = { code: "", count: 0, first: 0, last: 0 };
    let scanTarget = null;
    let hotkeyTargets = [];

    // The last element in document order wins (a dialog is rendered after the screen below it).
    function findScanTarget() {
      const all = app.querySelectorAll("[data-on-scan][data-scan-config]");
      const el = all[all.length - 1];
      if (!el) return null;
      let config = {};
      try {
        config = JSON.parse(el.getAttribute("data-scan-config"));
      } catch (error) {
        reportError(`data-scan-config: ${error}`);
      }
      return { el, config: Object.assign({}, SCAN_DEFAULTS, config) };
    }

    function forgetBurst() {
      burst = { code: "", count: 0, first: 0, last: 0 };
    }

    function isTextField(el) {
      if (!el || el === document.body) return false;
      if (el.isContentEditable || el.tagName === "TEXTAREA") return true;
      return el.tagName === "INPUT" && TEXT_INPUT_TYPES.includes(el.getAttribute("type") || "");
    }

    // The only timing logic in the page: see "The burst detector" in docs/view-protocol.md.
    window.addEventListener("keydown", (e) => {
      if (!scanTarget || e.isComposing) return;
      const config = scanTarget.config;
      const now = performance.now();
      if (e.ctrlKey || e.metaKey || e.altKey) {
        forgetBurst();
        return;
      }
      if (config.endKeys.includes(e.key)) {
        const { code, count, first, last } = burst;
        forgetBurst();
        // Too short, or typed at a person's pace: the key goes on as usual. A scanner sends its
        // Enter right after the code, so an Enter after a pause is a person's too (a quick "123"
        // typed, then Enter pressed later, must reach the field).
        const average = count > 1 ? (last - first) / (count - 1) : 0;
        if (count < Math.max(1, config.minLength) || average > config.maxAvgMs ||
            now - last > config.maxGapMs) return;
        e.preventDefault();
        e.stopImmediatePropagation();
        const focused = document.activeElement;
        if (isTextField(focused)) quietly(() => focused.blur());
        const h = scanTarget.el.isConnected ? scanTarget.el.getAttribute("data-on-scan") : null;
        if (h) sendEvent("scan", h, { value: code });
        return;
      }
      if (Array.from(e.key).length !== 1) return;  // Shift, arrows, F-keys …
      if (burst.count === 0 || now - burst.last > config.maxGapMs) {
        burst = { code: e.key, count: 1, first: now, last: now };
      } else {
        burst.code += e.key;
        burst.count += 1;
        burst.last = now;
      }
    }, true);

    // ---- Hotkeys ---------------------------------------------------------------------------

    function parseCombo(text) {
      const parts = text.endsWith("++") ? [...text.slice(0, -2).split("+"), "+"] : text.split("+");
      const key = parts.pop();
      const mods = parts.map((p) => p.toLowerCase());
      return {
        text, key: key.toLowerCase(), mod: mods.includes("mod"), ctrl: mods.includes("ctrl"),
        meta: mods.includes("meta"), alt: mods.includes("alt"), shift: mods.includes("shift"),
      };
    }

    function findHotkeyTargets() {
      return Array.from(app.querySelectorAll("[data-hotkeys]"), (el) => ({
        el,
        combos: el.getAttribute("data-hotkeys").split(/\s+/).filter(Boolean).map(parseCombo),
      })).reverse();
    }

    function comboMatches(combo, e) {
      const ctrlOk = combo.mod ? e.ctrlKey || e.metaKey : e.ctrlKey === combo.ctrl;
      const metaOk = combo.mod ? true : e.metaKey === combo.meta;
      if (!ctrlOk || !metaOk || e.altKey !== combo.alt) return false;
      const single = combo.key.length === 1;
      // A single punctuation key ("?") may need Shift on one layout and not on another.
      if ((!single || /[a-z0-9]/.test(combo.key)) && e.shiftKey !== combo.shift) return false;
      if (e.key.toLowerCase() === combo.key) return true;
      // Letters and digits by position too, for layouts whose key gives another character.
      const byPosition =
        e.code === `Key${combo.key.toUpperCase()}` || e.code === `Digit${combo.key}`;
      return single && byPosition;
    }

    window.addEventListener("keydown", (e) => {
      if (e.isComposing || hotkeyTargets.length === 0) return;
      const typing = isTextField(e.target);
      for (const { el, combos } of hotkeyTargets) {
        for (const combo of combos) {
          const plain = !combo.mod && !combo.ctrl && !combo.meta && !combo.alt;
          if (typing && plain && combo.key.length === 1) continue;  // that is typing, not a hotkey
          if (!comboMatches(combo, e)) continue;
          e.preventDefault();
          const h = el.getAttribute("data-on-hotkey");
          if (h && el.isConnected) sendEvent("hotkey", h, { combo: combo.text });
          return;
        }
      }
    }, true);

    return {
      refresh() {
        scanTarget = findScanTarget();
        hotkeyTargets = findHotkeyTargets();
      },
    };
  }

  return { install };
})();
