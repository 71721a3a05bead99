// Edit boxes: their text goes to the program as it changes, within the program's
// limit, which counts bytes of its code page (932) as the desktop's edit boxes do and
// as the ranking keeps a name; an input method's text counts once it is committed.
mergeInto(LibraryManager.library, {
  $VHText__deps: ['$VH'],
  $VHText: {
    // Bytes of a character in code page 932: one for ASCII and the half-width katakana,
    // two for the rest (a character the code page lacks is never counted short).
    cp932Bytes: function(codePoint) {
      return codePoint < 0x80 || (codePoint >= 0xFF61 && codePoint <= 0xFF9F) ? 1 : 2;
    },
    // The longest start of text within limit bytes, cut between whole characters.
    withinBytes: function(text, limit) {
      var bytes = 0, end = 0;
      for (var ch of text) {
        bytes += VHText.cp932Bytes(ch.codePointAt(0));
        if (bytes > limit) return text.slice(0, end);
        end += ch.length;
      }
      return text;
    },
    watchEdit: function(w, el) {
      var composing = false;
      function changed() {
        if (composing) return;
        if (w.byteLimit) {
          var kept = VHText.withinBytes(el.value, w.byteLimit);
          if (kept !== el.value) el.value = kept;
        }
        VH.push([7, w.hwnd], w.kind === 3 ? el.value.replace(/\r?\n/g, '\r\n') : el.value);
      }
      el.addEventListener('compositionstart', function() { composing = true; });
      el.addEventListener('compositionend', function() { composing = false; changed(); });
      el.addEventListener('input', function(e) { if (!e.isComposing) changed(); });
    },
  },
});
