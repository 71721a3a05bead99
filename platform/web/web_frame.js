// The page's display frames and clock (WebHost.cpp's WaitForVerticalBlank): the
// program waits for the browser's next animation frame, so each frame it presents is
// shown once, in the display frame that follows, and it wakes once a frame.
//
// While the program works for a display frame its clock reads the frame's start, as
// the browser stamps it: a frame's callback may begin late, or be held up on the way
// (the machine is busy), but the frame timer still sees the whole display frames
// between its frames, and neither waits past a frame nor presents twice in one.
// Between frames the clock runs, behind the page's own by as much as the last frame's
// callback was late, and it never goes back.
mergeInto(LibraryManager.library, {
  $VHFrame__deps: ['$VH', '$Asyncify'],
  $VHFrame__postset: 'VHFrame.traceWaits();',
  $VHFrame: {
    lag: 0,           // ms the callback of the frame last woken for began after the frame
    frameStart: -1,   // the start of the frame the program works for now, or -1
    last: 0,          // the clock's last reading: it never goes back
    pending: null,  // {id, resume}: a wait for the next frame
    maxLag: 50,

    // Where the program waits, for the list of what Asyncify instruments
    // (tools/web-asyncify-list): with window.vantirWaitSeen set, each call stack
    // that waits (in any call that suspends the program, the storage's included) is
    // handed to it once.
    traced: {},
    traceWaits: function() {
      var sleep = Asyncify.handleSleep;
      Asyncify.handleSleep = function(startAsync) {
        return sleep.call(Asyncify, function(wakeUp) {
          VHFrame.trace();
          return startAsync(wakeUp);
        });
      };
    },
    trace: function() {
      var seen = window.vantirWaitSeen;
      if (!seen) return;
      var stack = new Error().stack;
      if (VHFrame.traced[stack]) return;
      VHFrame.traced[stack] = true;
      seen(stack);
    },

    now: function() {
      var t = VHFrame.frameStart >= 0 ? VHFrame.frameStart : performance.now() - VHFrame.lag;
      if (t < VHFrame.last) t = VHFrame.last;
      VHFrame.last = t;
      return t;
    },
    // A hidden page draws no frames: the wait ends on a 60 Hz grid of the clock.
    waitGrid: function(resume) {
      var now = VHFrame.now();
      var next = (Math.floor(now * 60 / 1000) + 1) * 1000 / 60;
      setTimeout(resume, Math.max(1, next - now));
    },
    wait: function(resume) {
      if (document.hidden) {
        VHFrame.waitGrid(resume);
        return;
      }
      var p = {id: 0, resume: resume};
      p.id = requestAnimationFrame(function(start) {
        VHFrame.pending = null;
        VHFrame.lag = Math.min(VHFrame.maxLag, Math.max(0, performance.now() - start));
        // The program runs inside this callback until it waits again; the clock
        // runs again once the callback is over.
        VHFrame.frameStart = start;
        queueMicrotask(function() { VHFrame.frameStart = -1; });
        resume();
      });
      VHFrame.pending = p;
    },
    install: function() {
      if (VHFrame.installed) return;
      VHFrame.installed = true;
      document.addEventListener('visibilitychange', function() {
        var p = VHFrame.pending;
        if (!document.hidden || !p) return;
        cancelAnimationFrame(p.id);
        VHFrame.pending = null;
        VHFrame.waitGrid(p.resume);
      });
    },
  },

  vh_now__deps: ['$VHFrame'],
  vh_now: function() { return VHFrame.now(); },

  vh_wait_frame__deps: ['$VH', '$VHFrame'],
  vh_wait_frame: function() {
    VH.install();
    VHFrame.install();
    return Asyncify.handleSleep(function(wakeUp) {
      VH.runEnds();
      VH.stats.waits++;
      VHFrame.wait(function() {
        VH.runStarts();
        wakeUp();
      });
    });
  },
});
