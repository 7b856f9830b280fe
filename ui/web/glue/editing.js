// Rich-text editing (docs/view-protocol.md, the `edit` effect). A region marked data-rich-text
// is a contenteditable element whose input events carry its markup (glue.js); its toolbar,
// marked data-keep-focus, does not take the focus (and so the selection) from it; and the
// interface's editing commands run at the selection the person last made in the region, even
// when the focus has moved since (to the link address field). Loaded before glue/effects.js,
// which hands it the `edit` effect.
const vxEditing = (() => {
  "use strict";

  const selections = new WeakMap();  // region → the last Range the person had in it

  function regionOf(node) {
    const el = node && (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement);
    return el ? el.closest("[data-rich-text]") : null;
  }

  document.addEventListener("selectionchange", () => {
    const selection = document.getSelection();
    if (!selection || selection.rangeCount === 0) return;
    const range = selection.getRangeAt(0);
    const region = regionOf(range.commonAncestorContainer);
    if (region) selections.set(region, range.cloneRange());
  });

  document.addEventListener("mousedown", (e) => {
    if (e.target instanceof Element && e.target.closest("[data-keep-focus]")) e.preventDefault();
  }, true);

  // Enter makes paragraphs and formatting is written as elements (<b>, <i>), not as style
  // attributes, which descriptions do not keep.
  document.addEventListener("focusin", (e) => {
    if (!(e.target instanceof Element) || !e.target.hasAttribute("data-rich-text")) return;
    document.execCommand("defaultParagraphSeparator", false, "p");
    document.execCommand("styleWithCSS", false, false);
  });

  const exec = (name, value) => document.execCommand(name, false, value);
  const LINKABLE = /^(https?:\/\/|mailto:|tel:)\S+$/i;
  const COMMANDS = {
    bold: () => exec("bold"),
    italic: () => exec("italic"),
    heading() {
      const block = String(document.queryCommandValue("formatBlock") || "").toLowerCase();
      return exec("formatBlock", block === "h2" ? "<p>" : "<h2>");
    },
    bulletList: () => exec("insertUnorderedList"),
    numberedList: () => exec("insertOrderedList"),
    clear() {
      const plain = exec("removeFormat");
      const unlinked = exec("unlink");
      return plain || unlinked;
    },
    // The interface checked the address; the page checks it again before it enters the DOM.
    link: (value) => LINKABLE.test(value) && exec("createLink", value),
  };

  // Focuses the region and puts back the person's selection there, unless it is still there
  // (the toolbar kept the focus). Focusing alone would put the caret at the start.
  function selectIn(region) {
    const selection = document.getSelection();
    const current = selection.rangeCount > 0 ? selection.getRangeAt(0) : null;
    const kept = document.activeElement === region && current &&
      regionOf(current.commonAncestorContainer) === region;
    if (kept) return;
    const saved = selections.get(region);
    region.focus({ preventScroll: true });
    const range = document.createRange();
    if (saved && saved.startContainer.isConnected && region.contains(saved.startContainer) &&
        region.contains(saved.endContainer)) {
      range.setStart(saved.startContainer, saved.startOffset);
      range.setEnd(saved.endContainer, saved.endOffset);
    } else {
      range.selectNodeContents(region);
      range.collapse(false);
    }
    selection.removeAllRanges();
    selection.addRange(range);
  }

  function run(e, quietly) {
    let region = null;
    try {
      region = document.querySelector(String(e.selector || ""));
    } catch {
      return { ok: false, value: "bad selector" };
    }
    if (!region || !region.hasAttribute("data-rich-text") || !region.isContentEditable) {
      return { ok: false, value: "no editor" };
    }
    const command = Object.prototype.hasOwnProperty.call(COMMANDS, e.command) &&
      COMMANDS[e.command];
    if (!command) return { ok: false, value: "unknown command" };
    // The region sends its new markup itself: execCommand raises its input event.
    const ok = quietly(() => {
      selectIn(region);
      document.execCommand("styleWithCSS", false, false);
      return !!command(String(e.value == null ? "" : e.value));
    });
    return { ok };
  }

  return { run };
})();
