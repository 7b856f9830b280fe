// Files from the person (a file input or a drop), sent as base64 chunks before the event that
// lists them ("files" in docs/view-protocol.md). Loaded before glue.js, which installs it.
const vxFiles = (() => {
  "use strict";

  const FILE_CHUNK = 192 * 1024;  // raw bytes per `file` message

  function install({ send, sendEvent, reportError, handlerElement, handlerId }) {
    let transferCount = 0;

    function maxBytesOf(el) {
      const text = el.getAttribute("data-max-bytes");
      const max = text === null ? NaN : Number(text);
      return Number.isFinite(max) ? max : null;
    }

    function base64Of(bytes) {
      let binary = "";
      for (let i = 0; i < bytes.length; i += 0x8000) {
        binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
      }
      return btoa(binary);
    }

    // Each file's bytes go first, as chunks; then one event lists the files.
    async function sendFiles(type, h, files, maxBytes) {
      const list = [];
      for (const file of files) {
        transferCount += 1;
        const entry =
          { transfer: `f${transferCount}`, name: file.name, type: file.type, size: file.size };
        if (maxBytes !== null && file.size > maxBytes) entry.tooLarge = true;
        else if (!(await sendFileBytes(entry.transfer, file))) entry.failed = true;
        list.push(entry);
      }
      sendEvent(type, h, { files: list });
    }

    async function sendFileBytes(transfer, file) {
      let seq = 0;
      try {
        for (let offset = 0; ; offset += FILE_CHUNK) {
          const bytes = new Uint8Array(await file.slice(offset, offset + FILE_CHUNK).arrayBuffer());
          const last = offset + FILE_CHUNK >= file.size;
          send({ t: "file", transfer, seq, last, data: base64Of(bytes) });
          seq += 1;
          if (last) return true;
        }
      } catch (error) {
        // The file went away or cannot be read: close the transfer, so nothing waits for it.
        send({ t: "file", transfer, seq, last: true, data: "", failed: true });
        reportError(`reading ${file.name}: ${error}`);
        return false;
      }
    }

    const carriesFiles = (e) =>
      !!e.dataTransfer && Array.from(e.dataTransfer.types).includes("Files");

    // A file dropped anywhere else must not replace the page with the file.
    window.addEventListener("dragover", (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      e.dataTransfer.dropEffect = handlerElement(e.target, "drop") ? "copy" : "none";
    });
    window.addEventListener("drop", (e) => {
      if (!carriesFiles(e)) return;
      e.preventDefault();
      const el = handlerElement(e.target, "drop");
      if (!el) return;
      sendFiles("drop", handlerId(el, "drop"), Array.from(e.dataTransfer.files), maxBytesOf(el));
    });

    return { sendFiles, maxBytesOf };
  }

  return { install };
})();
