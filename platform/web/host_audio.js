// Sound: a Web Audio output that pulls the program's mixer. It starts once the page
// allows it (after a key or a click), rests while nothing plays, and stops while the
// page is hidden, as the game does then.
mergeInto(LibraryManager.library, {
  $VHAudio__deps: ['$VH'],
  $VHAudio: {
    audio: null,  // {ctx, node, allowed, rest}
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
      var node = ctx.createScriptProcessor(2048, 0, channels);
      node.onaudioprocess = function(e) {
        var out = e.outputBuffer, frames = out.length;
        var ptr = Module['_vantir_web_audio_render'](frames) >> 1;
        var left = out.getChannelData(0), right = out.getChannelData(channels > 1 ? 1 : 0);
        var peak = 0;
        for (var i = 0; i < frames; ++i) {
          var l = HEAP16[ptr + 2 * i], r = HEAP16[ptr + 2 * i + 1];
          left[i] = l / 32768;
          right[i] = r / 32768;
          var m = Math.max(l < 0 ? -l : l, r < 0 ? -r : r);
          if (m > peak) peak = m;
        }
        // The last sound may end while the program waits: the output rests then too.
        if (!Module['_vantir_web_audio_playing']()) VHAudio.want(0);
        VH.stats.audioFrames += frames;
        if (peak > VH.stats.audioPeak) VH.stats.audioPeak = peak;
      };
      node.connect(ctx.destination);
      VHAudio.audio = VH.audio = {ctx: ctx, node: node, allowed: false, rest: 0};
      return 1;
    } catch (err) {
      return 0;
    }
  },
  vh_audio_close__deps: ['$VH', '$VHAudio'],
  vh_audio_close: function() {
    var a = VHAudio.audio;
    VHAudio.audio = VH.audio = null;
    if (a) { a.node.disconnect(); a.ctx.close(); }
  },
  vh_audio_running__deps: ['$VHAudio'],
  vh_audio_running: function() {
    var a = VHAudio.audio;
    if (a && a.ctx.state === 'running') a.allowed = true;
    return a && a.allowed ? 1 : 0;
  },
  vh_audio_want__deps: ['$VHAudio'],
  vh_audio_want: function(playing) { VHAudio.want(playing); },
});
