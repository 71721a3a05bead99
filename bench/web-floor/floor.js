// The floor under the game's page: what showing the game costs at the least. One
// 320 x 480 frame is put on a canvas per display frame, with a band that moves so
// every frame differs, and nothing else runs. bench/web-page measures the page
// against it (tests/web/measure_page.js).
'use strict';
(function() {
  var canvas = document.getElementById('field');
  var ctx = canvas.getContext('2d', {alpha: false});
  var width = canvas.width, height = canvas.height;
  var image = ctx.createImageData(width, height);
  var pixels = new Uint32Array(image.data.buffer);
  pixels.fill(0xFF000000);
  var band = 0;
  // The same counters the game's page keeps (window.vantirHost.stats).
  var stats = {presents: 0, firstFrame: 0};
  window.vantirFloor = {stats: stats};
  function frame() {
    var old = band * width, next;
    band = (band + 1) % (height - 16);
    next = band * width;
    pixels.fill(0xFF000000, old, old + 16 * width);
    pixels.fill(0xFF3080F0, next, next + 16 * width);
    ctx.putImageData(image, 0, 0);
    stats.presents++;
    if (!stats.firstFrame) stats.firstFrame = performance.now();
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
})();
