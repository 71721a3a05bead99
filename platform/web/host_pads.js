// Gamepads (the Gamepad API), listened for once the program asks (with --gamepad):
// for as long as a page listens, the browser polls its pads every display frame. A
// browser shows a pad only once one of its buttons is pressed, so pads come and go at
// any time: the page tells the program when they do,
// and each pad in a slot keeps one connection id until it is pulled out. The
// standard layout's d-pad steers as the stick does and is the point of view too.
mergeInto(LibraryManager.library, {
  $VHPads__deps: ['$VH'],
  $VHPads: {
    ids: null,  // slot -> connection id of the pad in it (made in install)
    nextId: 1,
    pads: function() { return navigator.getGamepads ? navigator.getGamepads() : []; },
    changed: function() { VH.push([13]); },
    listening: false,
    install: function() {
      if (VHPads.listening) return;
      VHPads.listening = true;
      VHPads.ids = VHPads.ids || {};
      window.addEventListener('gamepadconnected', function(e) {
        VHPads.ids[e.gamepad.index] = VHPads.nextId++;
        VHPads.changed();
      });
      window.addEventListener('gamepaddisconnected', function(e) {
        delete VHPads.ids[e.gamepad.index];
        VHPads.changed();
      });
      requestAnimationFrame(VHPads.watch);
    },
    // The buttons that start a game (the standard layout's first face button and its
    // start button): watched every display frame, since the program reads its pads
    // only while a game runs. A press goes to the program as it happens.
    kStartButtons: [0, 9],
    held: {},
    watch: function() {
      var pads = VHPads.pads();
      for (var slot = 0; slot < pads.length; ++slot) {
        var p = pads[slot];
        if (!p || !p.connected) continue;
        VHPads.kStartButtons.forEach(function(b) {
          var down = b < p.buttons.length && p.buttons[b].pressed, key = slot + ':' + b;
          if (down && !VHPads.held[key]) VH.push([15, b]);
          VHPads.held[key] = down;
        });
      }
      requestAnimationFrame(VHPads.watch);
    },
    idOf: function(slot) {
      if (!VHPads.ids) VHPads.ids = {};
      if (!VHPads.ids[slot]) VHPads.ids[slot] = VHPads.nextId++;
      return VHPads.ids[slot];
    },
  },

  vh_pads_listen__deps: ['$VHPads'],
  vh_pads_listen: function() { VHPads.install(); },

  vh_pad_slots__deps: ['$VHPads'],
  vh_pad_slots: function() { return VHPads.pads().length; },

  vh_pad_read__deps: ['$VHPads'],
  vh_pad_read: function(slot, axes, buttons, povs, counts, name, capacity) {
    var p = VHPads.pads()[slot];
    if (!p || !p.connected) return 0;
    function down(i) { return i < p.buttons.length && p.buttons[i].pressed; }
    var nAxes = Math.min(p.axes.length, 8), nButtons = Math.min(p.buttons.length, 128);
    var values = [];
    for (var a = 0; a < 8; ++a) values.push(a < nAxes ? p.axes[a] : 0);
    var nPovs = 0, pov = -1;
    if (p.mapping === 'standard' && p.buttons.length > 15) {
      nPovs = 1;
      var dx = (down(15) ? 1 : 0) - (down(14) ? 1 : 0), dy = (down(13) ? 1 : 0) - (down(12) ? 1 : 0);
      if (dx || dy) pov = Math.round(((Math.atan2(dx, -dy) * 180 / Math.PI + 360) % 360) * 100);
      // A d-pad held overrides the stick along its direction.
      nAxes = Math.max(nAxes, 2);
      if (dx) values[0] = dx;
      if (dy) values[1] = dy;
    }
    for (var i = 0; i < 8; ++i)
      HEAP32[(axes >> 2) + i] = Math.max(-32768, Math.min(32767, Math.round(values[i] * 32767)));
    for (var b = 0; b < 128; ++b) HEAP32[(buttons >> 2) + b] = b < nButtons && down(b) ? 1 : 0;
    for (var q = 0; q < 4; ++q) HEAP32[(povs >> 2) + q] = q === 0 ? pov : -1;
    HEAP32[counts >> 2] = nAxes;
    HEAP32[(counts >> 2) + 1] = nButtons;
    HEAP32[(counts >> 2) + 2] = nPovs;
    stringToUTF8(p.id || 'Gamepad', name, capacity);
    return VHPads.idOf(slot);
  },
});
