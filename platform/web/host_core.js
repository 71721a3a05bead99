// The page's side of the web host (WebHost.cpp, WebBridge.h), its core: the event
// queue the program drains, waiting and yielding, the windows' table and which one is
// in front, and the end of the program. The other host_*.js files add the windows,
// menus, keys and pointer, gamepads, sound and storage.
//
// Emscripten writes these library objects out as text: their members must be plain
// values (objects made at run time, such as a Map, are made in install()).
mergeInto(LibraryManager.library, {
  $VH: {
    windows: {},      // hwnd -> {kind, el, title, menubar, client, canvas, ctx, ...}
    queue: [],        // events for the program
    waker: null,      // resumes a waiting program
    yieldWake: null,
    channel: null,
    zTop: 10,
    dialogOpen: false,
    stats: {presents: 0, firstFrame: 0, runs: [], runStart: 0, presentedInRun: false,
            audioFrames: 0, audioPeak: 0, waits: 0},  // waits: for an event or a frame's time
    installers: [],   // what each part of the host sets up on the page, once

    desktop: function() { return document.getElementById('vantir-desktop') || document.body; },
    push: function(fields, text) {
      VH.queue.push({fields: fields, text: text || ''});
      var wake = VH.waker;
      if (wake) { VH.waker = null; wake(); }
    },
    // Time spent in the program between two waits in which it presented: one frame's work.
    runEnds: function() {
      var s = VH.stats;
      if (s.presentedInRun) {
        s.runs.push(performance.now() - s.runStart);
        if (s.runs.length > 4096) s.runs.shift();
      }
      s.presentedInRun = false;
    },
    runStarts: function() { VH.stats.runStart = performance.now(); },
    hwndOf: function(node) {
      for (; node && node !== document; node = node.parentNode)
        if (node.dataset && node.dataset.hwnd) return Number(node.dataset.hwnd);
      return 0;
    },
    // Captions mark their access key with '&'; '&&' is an ampersand.
    menuText: function(s) { return s.replace(/&(&?)/g, function(m, amp) { return amp ? '&' : ''; }); },
    colour: function(c) {
      c = c >>> 0;
      return 'rgb(' + (c & 255) + ',' + ((c >> 8) & 255) + ',' + ((c >> 16) & 255) + ')';
    },

    // The top-level window in front, which takes the keys that no control has.
    activeHwnd: 0,
    raise: function(w) {
      var top = w;
      while (top && top.parent && VH.windows[top.parent] && top.kind !== 0) top = VH.windows[top.parent];
      if (top && top.kind === 0) {
        top.el.style.zIndex = String((top.topmost ? 100000 : 0) + (++VH.zTop));
        VH.activeHwnd = top.hwnd;
      }
    },
    // As a window manager does: a window shown comes to the front and is activated;
    // when the front one goes, the next one shown below it is.
    frontmost: function() {
      var best = 0, z = -1;
      for (var id in VH.windows) {
        var w = VH.windows[id];
        if (w.kind === 0 && w.visible && !w.minimized && Number(w.el.style.zIndex) > z) {
          z = Number(w.el.style.zIndex);
          best = Number(id);
        }
      }
      return best;
    },
    activate: function(hwnd) {
      if (!hwnd) return;
      VH.raise(VH.windows[hwnd]);
      VH.push([10, hwnd]);
    },
    // The page can no longer be used (it lost the keyboard, or it is hidden): keys held
    // are let go and the program is inactive, as a desktop program whose window is not
    // in front. It comes back once the page is seen and has the keyboard again.
    deactivatePage: function() { VH.push([10, 0]); },
    reactivatePage: function() {
      if (document.visibilityState !== 'hidden') VH.activate(VH.frontmost());
    },

    install: function() {
      if (VH.channel) return;
      window.vantirHost = VH;  // for the page's tests and measurements
      VH.channel = new MessageChannel();
      VH.channel.port1.onmessage = function() {
        var wake = VH.yieldWake;
        VH.yieldWake = null;
        if (wake) wake();
      };
      window.addEventListener('blur', VH.deactivatePage);
      window.addEventListener('focus', VH.reactivatePage);
      document.addEventListener('visibilitychange', function() {
        if (document.visibilityState === 'hidden') VH.deactivatePage(); else VH.reactivatePage();
      });
      VH.installers.forEach(function(setUp) { setUp(); });
    },
  },

  // Every part of the host that sets itself up on the page comes with the first wait.
  vh_wait__deps: ['$VH', '$VHInput', '$VHAudio', '$VHPads'],
  // The async calls do their work inside handleSleep only: when the program resumes,
  // the call is made again to finish the resumption and must do nothing else then.
  vh_wait: function(timeoutMs) {
    VH.install();
    return Asyncify.handleSleep(function(wakeUp) {
      if (VH.queue.length) {
        wakeUp();
        return;
      }
      VH.runEnds();
      VH.stats.waits++;
      var timer = 0;
      VH.waker = function() {
        if (timer) clearTimeout(timer);
        VH.runStarts();
        wakeUp();
      };
      if (timeoutMs >= 0) timer = setTimeout(function() {
        VH.waker = null;
        VH.runStarts();
        wakeUp();
      }, timeoutMs);
    });
  },

  vh_yield__deps: ['$VH', '$VHInput', '$VHAudio', '$VHPads'],
  vh_yield: function() {
    VH.install();
    return Asyncify.handleSleep(function(wakeUp) {
      VH.runEnds();
      VH.yieldWake = function() { VH.runStarts(); wakeUp(); };
      VH.channel.port2.postMessage(0);
    });
  },

  vh_next_event__deps: ['$VH'],
  vh_next_event: function(fields, text, capacity) {
    var e = VH.queue.shift();
    if (!e) return 0;
    for (var i = 0; i < 8; ++i) HEAP32[(fields >> 2) + i] = e.fields[i] | 0;
    stringToUTF8(e.text, text, capacity);
    return 1;
  },

  vh_ended__deps: ['$VH'],
  vh_ended: function(status, message) {
    VH.runEnds();
    document.dispatchEvent(new CustomEvent('vantir-ended',
      {detail: {status: status, message: message ? UTF8ToString(message) : ''}}));
  },

  vh_notice: function(text) {
    document.dispatchEvent(new CustomEvent('vantir-notice', {detail: UTF8ToString(text)}));
  },

  // The document's language too (for screen readers, translation and hyphenation);
  // the program's controls keep drawing Japanese names with the Japanese faces they
  // are given (vh_set_font), whatever the language.
  vh_set_language: function(code) {
    var root = document.documentElement;
    root.dataset.language = root.lang = UTF8ToString(code);
  },
});
