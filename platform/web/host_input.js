// Keys and the pointer: what the page's keyboard and mouse do goes to the program's
// queue, except the keys an open menu or a message box takes and the browser's own
// keys the game does not use.
mergeInto(LibraryManager.library, {
  $VHInput__deps: ['$VH', '$VHMenus', '$VHAudio'],
  $VHInput: {
    // The browser's own keys that the game has no use for: reload, the browser's
    // menu, full screen, the developer tools and going back from outside a text box.
    browserKey: function(e, typing) {
      return /^F([5-9]|1[0-2])$/.test(e.key) || (e.key === 'Backspace' && !typing);
    },
    keyEvent: function(e) {
      VHAudio.allow();
      if (VH.dialogOpen) return;  // the message box has the keys
      // The Enter (or any key) that an input method takes for its conversion is its own.
      if (e.isComposing || e.keyCode === 229) return;
      if (VHMenus.open) {
        e.preventDefault();
        e.stopPropagation();
        VHMenus.key(e);
        return;
      }
      var t = e.target;
      var typing = t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA');
      var pressable = t && t.tagName === 'BUTTON';
      // The game's keys stay out of the browser's: the function keys it uses, Esc,
      // the arrows, digits and letters; text boxes keep their typing, buttons their
      // Space and Enter, and the browser its own keys.
      var gameFkey = /^F[1-4]$/.test(e.key) || e.key === 'Escape';
      var chord = e.ctrlKey || e.metaKey || e.altKey;
      if (gameFkey || (!typing && !pressable && !chord && e.key !== 'Tab' && !VHInput.browserKey(e, typing)))
        e.preventDefault();
      VH.push([1, VH.hwndOf(t) || VH.activeHwnd, e.type === 'keydown' ? 1 : 0], (e.code || '') + '\n' + (e.key || ''));
    },
    mouseEvent: function(message, e) {
      var hwnd = VH.hwndOf(e.target);
      var w = VH.windows[hwnd];
      if (!w || !w.canvas || e.target !== w.canvas) return;
      VH.push([2, hwnd, message, e.offsetX | 0, e.offsetY | 0]);
    },
    install: function() {
      document.addEventListener('keydown', VHInput.keyEvent, true);
      document.addEventListener('keyup', VHInput.keyEvent, true);
      document.addEventListener('mousedown', function(e) {
        VHAudio.allow();
        var m = VHMenus.open;
        if (m && !m.el.contains(e.target) &&
            !(e.target.classList && e.target.classList.contains('vw-menu-title'))) VHMenus.close();
        VHInput.mouseEvent(e.button === 2 ? 0x0204 : 0x0201, e);
        if (e.button <= 2) VH.push([3, [0, 2, 1][e.button], 1]);
      }, true);
      document.addEventListener('mouseup', function(e) {
        VHInput.mouseEvent(e.button === 2 ? 0x0205 : 0x0202, e);
        if (e.button <= 2) VH.push([3, [0, 2, 1][e.button], 0]);
      }, true);
      document.addEventListener('mousemove', function(e) {
        VHInput.mouseEvent(0x0200, e);
        if (e.movementX || e.movementY) VH.push([4, e.movementX | 0, e.movementY | 0, 0]);
      }, true);
      document.addEventListener('wheel', function(e) {
        VH.push([4, 0, 0, e.deltaY < 0 ? 120 : e.deltaY > 0 ? -120 : 0]);
      }, {capture: true, passive: true});
      document.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      document.addEventListener('focusin', function(e) {
        var hwnd = VH.hwndOf(e.target);
        if (hwnd && VH.windows[hwnd] && VH.windows[hwnd].kind !== 0) VH.push([9, hwnd]);
      });
    },
  },
  $VHInput__postset: 'VH.installers.push(function() { VHInput.install(); });',
});
