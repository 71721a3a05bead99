// Sound: the program mixes ahead as it works for its frames and sends the blocks to
// an AudioWorklet (audio_worklet.js) that plays them on the browser's audio thread, so
// the page's main thread does nothing for the sound between the program's frames. It
// starts once the page allows it (after a key or a click), rests while nothing plays,
// and stops while the page is hidden, as the game does then.
mergeInto(LibraryManager.library, {
  $VHAudio__deps: ['$VH'],
  $VHAudio: {
    audio: null,  // {ctx, node, allowed, rest, end, pending}
    hidden: function() { return document.visibilityState === 'hidden'; },
    // Something plays (the output must run) or nothing does (it rests once what was
    // mixed has been heard).
    want: function(playing) {
      var a = VHAudio.audio;
      if (!a) return;
      if (a.ctx.state === 'running') a.allowed = true;
      if (playing && !VHAudio.hidden()) {
        if (a.rest) { clearTimeout(a.rest); a.rest = 0; }
        if (a.allowed && a.ctx.state === 'suspended') a.ctx.resume();
      } else if (a.ctx.state === 'running' && !a.rest) {
        a.rest = setTimeout(function() {
          a.rest = 0;
          if (a.ctx.state === 'running') a.ctx.suspend();
        }, playing ? 0 : 500);
      }
    },
    // A key or a click allows sound: the output starts (and rests again if nothing plays).
    allow: function() {
      var a = VHAudio.audio;
      if (a && a.ctx.state !== 'running' && !a.allowed)
        a.ctx.resume().then(function() { a.allowed = true; });
    },
    // The output's clock in frames: what has been played of the blocks sent.
    now: function(a) { return Math.round(a.ctx.currentTime * a.ctx.sampleRate); },
    install: function() {
      document.addEventListener('visibilitychange', function() {
        VHAudio.want(!!(VHAudio.audio && Module['_vantir_web_audio_playing']()));
      });
    },
  },
  $VHAudio__postset: 'VH.installers.push(function() { VHAudio.install(); });',

  vh_audio_open__deps: ['$VH', '$VHAudio'],
  vh_audio_open: function(rate, channels) {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try {
      var ctx = new Context({sampleRate: rate});
      if (!ctx.audioWorklet) { ctx.close(); return 0; }
      var a = {ctx: ctx, node: null, allowed: false, rest: 0, end: 0, pending: []};
      ctx.audioWorklet.addModule('audio_worklet.js').then(function() {
        if (VHAudio.audio !== a) return;
        a.node = new AudioWorkletNode(ctx, 'vantir-output', {numberOfInputs: 0, outputChannelCount: [2]});
        a.node.connect(ctx.destination);
        a.pending.forEach(function(block) { a.node.port.postMessage(block, [block[0].buffer, block[1].buffer]); });
        a.pending = [];
      }, function(e) { console.error('the sound output could not start: ' + e); });
      VHAudio.audio = VH.audio = a;
      return 1;
    } catch (err) {
      return 0;
    }
  },
  vh_audio_close__deps: ['$VH', '$VHAudio'],
  vh_audio_close: function() {
    var a = VHAudio.audio;
    VHAudio.audio = VH.audio = null;
    if (a) { if (a.node) a.node.disconnect(); a.ctx.close(); }
  },
  vh_audio_running__deps: ['$VHAudio'],
  vh_audio_running: function() {
    var a = VHAudio.audio;
    if (a && a.ctx.state === 'running') a.allowed = true;
    return a && a.allowed ? 1 : 0;
  },
  vh_audio_want__deps: ['$VHAudio'],
  vh_audio_want: function(playing) { VHAudio.want(playing); },
  // Frames sent and not yet played.
  vh_audio_queued__deps: ['$VHAudio'],
  vh_audio_queued: function() {
    var a = VHAudio.audio;
    return a ? Math.max(0, a.end - VHAudio.now(a)) : 0;
  },
  // frames of interleaved 16-bit stereo at samples, to be played after what was sent.
  vh_audio_feed__deps: ['$VH', '$VHAudio'],
  vh_audio_feed: function(samples, frames) {
    var a = VHAudio.audio;
    if (!a || frames <= 0) return;
    var left = new Float32Array(frames), right = new Float32Array(frames), base = samples >> 1, peak = 0;
    for (var i = 0; i < frames; ++i) {
      var l = HEAP16[base + 2 * i], r = HEAP16[base + 2 * i + 1];
      left[i] = l / 32768;
      right[i] = r / 32768;
      var m = Math.max(l < 0 ? -l : l, r < 0 ? -r : r);
      if (m > peak) peak = m;
    }
    a.end = Math.max(a.end, VHAudio.now(a)) + frames;
    if (a.node) a.node.port.postMessage([left, right], [left.buffer, right.buffer]);
    else a.pending.push([left, right]);
    VH.stats.audioFrames += frames;
    if (peak > VH.stats.audioPeak) VH.stats.audioPeak = peak;
  },
});
