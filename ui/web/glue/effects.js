// Effects the interface asks of the page ("effect" in docs/view-protocol.md). Loaded before
// glue.js, which calls vxEffects.run(message, quietly) and sends the outcome, { ok, value }.
const vxEffects = (() => {
  "use strict";

  // Runs fn while the page's own focus moves are not reported; set by run().
  let quietly = (fn) => fn();


  const PAPER = {
    a4: { size: "A4", margin: "12mm" },
    letter: { size: "letter", margin: "12mm" },
    "80mm": { width: "80mm", margin: "0" },
    "58mm": { width: "58mm", margin: "0" },
    "4x6": { size: "4in 6in", margin: "0" },
  };
  const OPENABLE = ["http:", "https:", "mailto:", "tel:"];
  const sounds = new Map();
  const TONE_CLOSE_MS = 220;

  const effects = {
    // The interface's own focus move is not reported back as a focus event: it knows where it
    // sent the focus, and an echo arriving after later keys would say the person moved it.
    focus(e) {
      const el = document.querySelector(e.selector);
      if (el) quietly(() => el.focus());
    },
    blur() {
      const el = document.activeElement;
      if (el && el !== document.body) el.blur();
    },
    scrollTo(e) {
      const el = e.selector ? document.querySelector(e.selector) : document.scrollingElement;
      if (el) el.scrollTo({ top: Number(e.top) || 0 });
    },
    title(e) {
      document.title = String(e.text == null ? "" : e.text);
    },
    sound(e) {
      const name = String(e.name || "");
      if (!/^[A-Za-z0-9_-]+(\.[A-Za-z0-9]+)?$/.test(name)) return { ok: false, value: "bad name" };
      let audio = sounds.get(name);
      if (!audio) {
        audio = new Audio(`/sounds/${name}`);
        sounds.set(name, audio);
      }
      audio.volume = Math.min(1, Math.max(0, Number(e.volume ?? 1)));
      audio.currentTime = 0;
      audio.play().catch(() => {});
      return { ok: true };
    },
    // A short sine tone on an audio context of its own, closed once the tone is over; where the
    // page has no audio, nothing sounds.
    tone(e) {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (!Context) return { ok: false, value: "no audio" };
      const frequency = Number(e.frequency);
      const duration = Math.min(2000, Math.max(0, Number(e.durationMs) || 0)) / 1000;
      if (!(frequency > 0) || duration === 0) return { ok: false, value: "bad tone" };
      let context;
      try {
        context = new Context();
        const oscillator = context.createOscillator();
        const gain = context.createGain();
        oscillator.type = "sine";
        oscillator.frequency.value = frequency;
        gain.gain.value = Math.min(1, Math.max(0, Number(e.gain ?? 0.05)));
        oscillator.connect(gain).connect(context.destination);
        oscillator.start();
        oscillator.stop(context.currentTime + duration);
      } catch {
        if (context) context.close().catch(() => {});
        return { ok: false, value: "no audio" };
      }
      setTimeout(() => context.close().catch(() => {}), TONE_CLOSE_MS);
      return { ok: true };
    },
    copy(e) {
      return copyText(String(e.text == null ? "" : e.text));
    },
    open(e) {
      let url;
      try {
        url = new URL(String(e.url));
      } catch {
        return { ok: false, value: "invalid" };
      }
      if (!OPENABLE.includes(url.protocol)) return { ok: false, value: "refused" };
      if (url.protocol === "mailto:" || url.protocol === "tel:") {
        const link = document.createElement("a");
        link.href = url.href;
        link.click();
        return { ok: true };
      }
      const opened = window.open(url.href, "_blank");
      if (!opened) return { ok: false, value: "blocked" };
      try {
        opened.opener = null;
      } catch {
        // already cross-origin
      }
      return { ok: true };
    },
    save: saveFile,
    print: printDocument,
    notify(e) {
      if (!("Notification" in window)) return { ok: false, value: "unsupported" };
      const permission = Notification.permission;
      if (permission !== "granted") return { ok: false, value: permission };
      new Notification(String(e.title || ""), { body: String(e.body || "") });
      return { ok: true };
    },
    notifyPermission() {
      return { ok: true, value: "Notification" in window ? Notification.permission : "denied" };
    },
    async notifyRequest() {
      if (!("Notification" in window)) return { ok: true, value: "denied" };
      return { ok: true, value: await Notification.requestPermission() };
    },
    // The scanner's camera (glue/camera.js): start or stop it, and send it one frame at a time.
    camera(e) {
      if (typeof vxCamera === "undefined") {
        return e.on ? { ok: false, value: "NotSupportedError" } : { ok: true, value: "stopped" };
      }
      return vxCamera.camera(!!e.on);
    },
    // A rich-text editor's command (glue/editing.js).
    edit(e) {
      if (typeof vxEditing === "undefined") return { ok: false, value: "unsupported" };
      return vxEditing.run(e, quietly);
    },
    cameraFrame() {
      if (typeof vxCamera !== "undefined") vxCamera.nextFrame();
    },
  };

  async function copyText(text) {
    try {
      await navigator.clipboard.writeText(text);
      return { ok: true };
    } catch {
      // no permission or no user activation: fall back to the selection
    }
    const area = document.createElement("textarea");
    area.value = text;
    area.setAttribute("readonly", "");
    area.style.position = "fixed";
    area.style.opacity = "0";
    const previous = document.activeElement;
    let ok = false;
    quietly(() => {
      try {
        document.body.append(area);
        area.select();
        ok = document.execCommand("copy");
      } catch {
        ok = false;
      } finally {
        area.remove();
        if (previous && previous.focus) previous.focus({ preventScroll: true });
      }
    });
    return { ok };
  }

  function bytesOf(base64) {
    const binary = atob(String(base64 || ""));
    const bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
    return bytes;
  }

  async function saveFile(e) {
    let blob;
    try {
      blob = new Blob([bytesOf(e.base64)], { type: e.mime || "application/octet-stream" });
    } catch {
      return { ok: false, value: "failed" };
    }
    const name = String(e.name || "download");
    const activated = navigator.userActivation && navigator.userActivation.isActive;
    if (window.showSaveFilePicker && activated) {
      try {
        const handle = await window.showSaveFilePicker({ suggestedName: name });
        const writable = await handle.createWritable();
        await writable.write(blob);
        await writable.close();
        return { ok: true, value: "saved" };
      } catch (error) {
        if (error.name === "AbortError") return { ok: true, value: "cancelled" };
        if (error.name !== "SecurityError" && error.name !== "NotAllowedError") {
          return { ok: false, value: "failed" };
        }
        // refused without activation: hand it to the browser's downloads instead
      }
    }
    const url = URL.createObjectURL(blob);
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
    return { ok: true, value: "saved" };
  }

  // Documents print from a sandboxed frame that may not run scripts; the parent reaches into it
  // (same origin) only to set the paper and call print().
  async function printDocument(e) {
    const paper = PAPER[e.paper] || PAPER.a4;
    const frame = document.createElement("iframe");
    frame.setAttribute("sandbox", "allow-same-origin allow-modals");
    frame.setAttribute("aria-hidden", "true");
    frame.tabIndex = -1;
    frame.style.cssText =
      `position:fixed;left:-10000px;top:0;height:10px;border:0;width:${paper.width || "210mm"}`;
    const loaded = new Promise((resolve) =>
      frame.addEventListener("load", resolve, { once: true }));
    frame.srcdoc = String(e.html || "");
    document.body.append(frame);
    try {
      await loaded;
      const doc = frame.contentDocument;
      const style = doc.createElement("style");
      (doc.head || doc.documentElement).append(style);
      let size = paper.size;
      if (paper.width) {
        // A roll is as long as the document.
        style.textContent = "html,body{margin:0}";
        const heightMm = Math.ceil((doc.documentElement.scrollHeight * 25.4) / 96) + 4;
        size = `${paper.width} ${heightMm}mm`;
      }
      style.textContent += `@page{size:${size};margin:${paper.margin}}`;
      frame.contentWindow.focus();
      frame.contentWindow.print();
      return { ok: true };
    } finally {
      frame.remove();
    }
  }

  return {
    async run(message, quietlyHook) {
      quietly = quietlyHook;
      const run = Object.prototype.hasOwnProperty.call(effects, message.kind) &&
        effects[message.kind];
      if (!run) return { ok: false, value: "unknown effect" };
      return (await run(message)) || { ok: true };
    },
  };
})();
