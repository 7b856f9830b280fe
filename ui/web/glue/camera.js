// The camera for the barcode scanner ("camera" and "cameraFrame" in docs/view-protocol.md).
// The interface asks to start or stop the camera and then for one frame at a time; each frame
// goes back as RGBA bytes in `file` chunks followed by a `frame` message. Decoding is the
// interface's work: no scanning logic lives here. Loaded before glue.js, which installs it.
const vxCamera = (() => {
  "use strict";

  const FILE_CHUNK = 192 * 1024;  // raw bytes per `file` message, as for other files
  const CONSTRAINTS = {
    audio: false,
    video: { facingMode: { ideal: "environment" }, width: { ideal: 1280 }, height: { ideal: 720 } },
  };

  let send = null;
  let reportError = () => {};
  let session = 0;          // one per start and stop: a start that finishes late sees it changed
  let stream = null;
  let ownVideo = null;      // used when the interface renders no picture for the stream
  let canvas = null;
  let context = null;
  let frameWanted = false;
  let ticking = false;
  let transfers = 0;

  function install(hooks) {
    send = hooks.send;
    reportError = hooks.reportError || reportError;
  }

  function stopTracks(s) {
    for (const track of s.getTracks()) track.stop();
  }

  // The rendered picture (the interface keeps it through every state of its dialog), else a
  // hidden element of our own outside the rendered content.
  function videoElement() {
    const shown = document.querySelector("video[data-camera-video]");
    if (shown) return shown;
    if (!ownVideo) {
      ownVideo = document.createElement("video");
      ownVideo.setAttribute("aria-hidden", "true");
      ownVideo.style.cssText = "position:fixed;left:-10000px;top:0;width:1px;height:1px";
      document.body.append(ownVideo);
    }
    return ownVideo;
  }

  function attach(video) {
    if (video.srcObject !== stream) {
      video.muted = true;
      video.playsInline = true;
      video.autoplay = true;
      video.srcObject = stream;
      video.play().catch(() => {});  // a replaced element: playback resumes by autoplay
    }
    return video;
  }

  function stop() {
    session += 1;
    frameWanted = false;
    if (stream) stopTracks(stream);
    stream = null;
    for (const video of document.querySelectorAll("video[data-camera-video]")) {
      video.srcObject = null;
    }
    if (ownVideo) {
      ownVideo.srcObject = null;
      ownVideo.remove();
      ownVideo = null;
    }
  }

  async function start() {
    stop();  // a retry starts from nothing
    const mine = session;
    if (!send) return { ok: false, value: "NotSupportedError" };
    if (!window.isSecureContext || !navigator.mediaDevices ||
        typeof navigator.mediaDevices.getUserMedia !== "function") {
      return { ok: false, value: "insecure" };
    }
    let opened;
    try {
      opened = await navigator.mediaDevices.getUserMedia(CONSTRAINTS);
    } catch (error) {
      return { ok: false, value: (error && error.name) || "Error" };
    }
    if (mine !== session) {
      // Stopped (the scanner closed) while the camera was opening: release it at once.
      stopTracks(opened);
      return { ok: false, value: "AbortError" };
    }
    stream = opened;
    const video = attach(videoElement());
    try {
      await video.play();
    } catch (error) {
      if (mine === session) stop();
      return { ok: false, value: (error && error.name) || "Error" };
    }
    if (mine !== session) return { ok: false, value: "AbortError" };
    startTicking();
    return { ok: true, value: "started" };
  }

  function startTicking() {
    if (ticking) return;
    ticking = true;
    requestAnimationFrame(tick);
  }

  // Runs on display frames while the camera is on; sends a frame only when one was asked for.
  function tick() {
    if (!stream) {
      ticking = false;
      return;
    }
    const video = attach(videoElement());
    if (frameWanted && video.readyState >= video.HAVE_CURRENT_DATA && video.videoWidth > 0) {
      frameWanted = false;
      try {
        sendFrame(video);
      } catch (error) {
        reportError(`camera frame: ${error}`);
        frameWanted = true;  // try the next display frame
      }
    }
    requestAnimationFrame(tick);
  }

  function base64Of(bytes) {
    let binary = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(binary);
  }

  function sendFrame(video) {
    const width = video.videoWidth;
    const height = video.videoHeight;
    if (!canvas) canvas = document.createElement("canvas");
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
    }
    if (!context) context = canvas.getContext("2d", { willReadFrequently: true });
    context.drawImage(video, 0, 0, width, height);
    const pixels = context.getImageData(0, 0, width, height).data;
    transfers += 1;
    const transfer = `camera${transfers}`;
    for (let offset = 0, seq = 0; offset < pixels.length; offset += FILE_CHUNK, seq += 1) {
      const last = offset + FILE_CHUNK >= pixels.length;
      const data = base64Of(pixels.subarray(offset, offset + FILE_CHUNK));
      send({ t: "file", transfer, seq, last, data });
    }
    send({ t: "frame", transfer, width, height });
  }

  return {
    install,
    // The "camera" effect: { on: true } answers "started" or why not; { on: false } "stopped".
    async camera(on) {
      if (!on) {
        stop();
        return { ok: true, value: "stopped" };
      }
      return start();
    },
    // The "cameraFrame" effect: send the next frame the camera shows.
    nextFrame() {
      if (stream) frameWanted = true;
    },
  };
})();
