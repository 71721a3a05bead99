// The page's sound output (host_audio.js): an AudioWorklet that plays the blocks the
// program mixed, in order, on the browser's audio thread. The program sends them as
// it works for its frames; nothing here calls the page's main thread, and while no
// block waits the output is silent.
'use strict';
class VantirOutput extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = [];  // [left, right] Float32Arrays, oldest first
    this.at = 0;       // frames of the first block played
    this.port.onmessage = (e) => this.blocks.push(e.data);
  }
  process(inputs, outputs) {
    const out = outputs[0];
    const left = out[0], right = out[1] || out[0];
    let i = 0;
    while (i < left.length && this.blocks.length) {
      const [l, r] = this.blocks[0];
      const n = Math.min(left.length - i, l.length - this.at);
      left.set(l.subarray(this.at, this.at + n), i);
      right.set(r.subarray(this.at, this.at + n), i);
      i += n;
      this.at += n;
      if (this.at === l.length) {
        this.blocks.shift();
        this.at = 0;
      }
    }
    left.fill(0, i);
    if (right !== left) right.fill(0, i);
    return true;
  }
}
registerProcessor('vantir-output', VantirOutput);
