// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the live player: pause and play, the speed, and the position, which the
// WebAssembly replay reads on every tick (Module.tankruschWatch). Without WebAssembly the page
// points to the video.
"use strict";
(function () {
  const watch = document.getElementById("tankrusch-watch");
  const failed = document.getElementById("tankrusch-watch-failed");
  if (typeof WebAssembly !== "object") {
    watch.hidden = true;
    failed.hidden = false;
    return;
  }
  const pause = document.getElementById("tankrusch-pause");
  const position = document.getElementById("tankrusch-position");
  const time = document.getElementById("tankrusch-time");
  let speed = 1, paused = false, seek = -1, dragging = false;
  Module.tankruschRecordAddress = watch.dataset.record;
  Module.tankruschWatch = {
    speed: () => (paused ? 0 : speed),
    takeSeek: () => {
      const wanted = seek;
      seek = -1;
      return wanted;
    },
    progress: (tick, ticks, broken) => {
      if (broken) {
        failed.hidden = false;
        return;
      }
      position.max = String(ticks);
      if (!dragging) position.value = String(tick);
      const seconds = Math.floor(tick * 40 / 1000);
      time.textContent = Math.floor(seconds / 60) + ":" + String(seconds % 60).padStart(2, "0");
    },
  };
  pause.addEventListener("click", () => {
    paused = !paused;
    pause.textContent = paused ? "Spela" : "Paus";
  });
  for (const button of watch.querySelectorAll("button[data-speed]")) {
    button.addEventListener("click", () => {
      speed = Number(button.dataset.speed);
      for (const other of watch.querySelectorAll("button[data-speed]"))
        other.classList.toggle("vald", other === button);
    });
  }
  position.addEventListener("input", () => { dragging = true; });
  position.addEventListener("change", () => {
    dragging = false;
    seek = Number(position.value);
  });
})();
