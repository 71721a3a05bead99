// Touch (WebHost.cpp's SteerByTouch): a finger on the left or right half of a
// steering window holds that side's key, as long as it stays there; the newest finger
// counts. A tap on it is told to the program too. Touches on the game's windows never scroll, zoom or navigate the page (a
// sideways swipe would otherwise go back in the browser's history and lose the game);
// text boxes keep theirs.
mergeInto(LibraryManager.library, {
  $VHTouch__deps: ['$VH'],
  $VHTouch: {
    installed: false,

    // The side of el the touch is on: 1 left, 2 right, 0 off it.
    sideOf: function(el, touch) {
      var box = el.getBoundingClientRect();
      if (touch.clientX < box.left || touch.clientX >= box.right || touch.clientY < box.top || touch.clientY >= box.bottom)
        return 0;
      return touch.clientX < box.left + box.width / 2 ? 1 : 2;
    },
    steer: function(w, e) {
      var side = 0;
      for (var i = e.touches.length - 1; i >= 0 && !side; --i) side = VHTouch.sideOf(w.el, e.touches[i]);
      if (side !== w.touchSide) {
        w.touchSide = side;
        VH.push([21, w.hwnd, side]);
      }
    },
    install: function() {
      if (VHTouch.installed) return;
      VHTouch.installed = true;
      // Gestures that start on the desktop are the game's, not the browser's; a text
      // box keeps its own (placing the caret, scrolling its lines).
      var mine = function(e) {
        var t = e.target;
        return !(t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA'));
      };
      document.addEventListener('touchmove', function(e) { if (mine(e) && e.cancelable) e.preventDefault(); },
                                {passive: false});
    },
  },

  vh_touch_screen: function() {
    return navigator.maxTouchPoints > 0 ? 1 : 0;
  },

  vh_touch_steer__deps: ['$VH', '$VHTouch', '$VHAudio'],
  vh_touch_steer: function(hwnd) {
    var w = VH.windows[hwnd];
    if (!w || w.steers) return;
    VHTouch.install();
    w.steers = true;
    w.touchSide = 0;
    w.el.classList.add('vw-steers');
    // A tap: one finger put down and lifted soon, near where it went down.
    var tap = null;
    var update = function(e) {
      if (e.cancelable) e.preventDefault();  // no mouse clicks made of it, no scrolling
      VHAudio.allow();
      VHTouch.steer(w, e);
      var t = e.changedTouches[0];
      if (e.type === 'touchstart') {
        tap = e.touches.length === 1 ? {x: t.clientX, y: t.clientY, at: performance.now()} : null;
      } else if (tap && (e.type === 'touchcancel' || Math.abs(t.clientX - tap.x) > 16 || Math.abs(t.clientY - tap.y) > 16)) {
        tap = null;
      } else if (tap && e.type === 'touchend' && !e.touches.length) {
        if (performance.now() - tap.at < 500) VH.push([22, w.hwnd]);
        tap = null;
      }
    };
    ['touchstart', 'touchmove', 'touchend', 'touchcancel'].forEach(function(type) {
      w.el.addEventListener(type, update, {passive: false});
    });
  },
});
