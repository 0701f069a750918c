// SPDX-License-Identifier: GPL-3.0-or-later
// The page of the game in the browser: where the game's files are (the same version as this
// script), and the canvas scaled by the largest whole number that fits, so pixels stay crisp.
"use strict";
(function () {
  const version = document.currentScript.dataset.version;
  window.Module = {
    locateFile: (name) => "/spela/" + name + "?v=" + version,
    print: () => {},
    printErr: (text) => console.warn(text),
  };
  function fit() {
    const canvas = document.getElementById("tankrusch-canvas");
    const game = document.getElementById("tankrusch-game");
    if (!canvas || !game) return;
    const room = game.parentElement.clientWidth;
    const scale = Math.max(1, Math.min(Math.floor(room / 400), Math.floor((innerHeight - 80) / 300)));
    canvas.style.width = 400 * scale + "px";
    canvas.style.height = 300 * scale + "px";
    game.style.setProperty("--skala", String(scale));
  }
  addEventListener("resize", fit);
  addEventListener("DOMContentLoaded", fit);
  fit();
})();
