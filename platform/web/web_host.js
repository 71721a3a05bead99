// The page's side of the web host (WebHost.cpp, WebBridge.h): windows as HTML boxes,
// canvases, menus, controls and dialogs; the event queue the program drains; waiting
// and yielding; Web Audio; gamepads; the browser's storage.
mergeInto(LibraryManager.library, {
  $VH__deps: ['$FS'],
  $VH: {
    windows: {},      // hwnd -> {kind, el, title, menubar, client, canvas, ctx, ...}
    queue: [],        // events for the program
    waker: null,      // resumes a waiting program
    yieldWake: null,
    channel: null,
    zTop: 10,
    openMenu: null,   // {hwnd, index, el, highlighted}
    dialogOpen: false,
    cursorHidden: false,
    audio: null,      // {ctx, node}
    stats: {presents: 0, firstFrame: 0, runs: [], runStart: 0, presentedInRun: false,
            audioFrames: 0, audioPeak: 0},
    padIds: new WeakMap(),
    nextPadId: 1,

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
    // Menu captions mark their access key with '&'; '&&' is an ampersand.
    menuText: function(s) { return s.replace(/&(&?)/g, function(m, amp) { return amp ? '&' : ''; }); },
    resumeAudio: function() {
      var a = VH.audio;
      if (a && a.ctx.state !== 'running') a.ctx.resume();
    },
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
    // The program's focus window takes the keyboard as soon as it can be seen (a
    // dialog may focus its edit box before the dialog shows).
    wantFocus: 0,
    applyFocus: function() {
      var w = VH.windows[VH.wantFocus];
      if (!w) return;
      var target = w.kind === 0 ? w.canvas : w.el;
      if (document.activeElement !== target && target.offsetParent !== null && target.focus) {
        target.focus({preventScroll: true});
        // As dialogs do: an edit box given the keys has its text selected, so typing
        // replaces it.
        if (w.kind === 2) target.select();
      }
    },
    taskbar: function() {
      var bar = document.getElementById('vantir-taskbar');
      if (!bar) return;
      bar.textContent = '';
      for (var id in VH.windows) {
        var w = VH.windows[id];
        if (w.kind !== 0 || !w.minimized || !w.visible) continue;
        var b = document.createElement('button');
        b.textContent = w.title.textContent || 'Vantir';
        b.onclick = (function(hwnd) { return function() { VH.push([12, hwnd]); }; })(Number(id));
        bar.appendChild(b);
      }
    },

    // ---- menus ----
    closeMenu: function() {
      var m = VH.openMenu;
      if (!m) return;
      VH.openMenu = null;
      if (m.el.parentNode) m.el.parentNode.removeChild(m.el);
      var w = VH.windows[m.hwnd];
      if (w && w.menubar) {
        var titles = w.menubar.children;
        for (var i = 0; i < titles.length; ++i) titles[i].classList.remove('vw-open');
      }
    },
    openMenuAt: function(hwnd, index) {
      VH.closeMenu();
      var w = VH.windows[hwnd];
      if (!w || !w.menu || !w.menu[index] || !w.menu[index].items) return;
      var item = w.menu[index];
      if (!item.enabled) return;
      var el = document.createElement('div');
      el.className = 'vw-dropdown';
      el.setAttribute('role', 'menu');
      var title = w.menubar.children[index];
      title.classList.add('vw-open');
      el.style.left = title.offsetLeft + 'px';
      el.style.top = (title.offsetTop + title.offsetHeight) + 'px';
      w.menubar.appendChild(el);
      VH.openMenu = {hwnd: hwnd, index: index, el: el, highlighted: -1};
      VH.fillMenu(el, item.items, hwnd);
      // The program may change the items as the menu opens (checks, enabled states).
      VH.push([6, hwnd, item.menu]);
    },
    fillMenu: function(el, items, hwnd) {
      el.textContent = '';
      items.forEach(function(it) {
        if (it.separator) {
          var sep = document.createElement('div');
          sep.className = 'vw-separator';
          el.appendChild(sep);
          return;
        }
        var row = document.createElement('div');
        row.className = 'vw-item' + (it.enabled ? '' : ' vw-disabled');
        row.setAttribute('role', 'menuitem');
        var parts = it.text.split('\t');
        var check = document.createElement('span');
        check.className = 'vw-check';
        check.textContent = it.checked ? '\u2713' : '';
        var caption = document.createElement('span');
        caption.className = 'vw-caption';
        caption.textContent = VH.menuText(parts[0]);
        var shortcut = document.createElement('span');
        shortcut.className = 'vw-shortcut';
        shortcut.textContent = parts.length > 1 ? parts.slice(1).join('\t') : '';
        row.appendChild(check);
        row.appendChild(caption);
        row.appendChild(shortcut);
        if (it.items) {
          row.classList.add('vw-submenu');
          var sub = document.createElement('div');
          sub.className = 'vw-dropdown vw-flyout';
          VH.fillMenu(sub, it.items, hwnd);
          row.appendChild(sub);
          row.addEventListener('mouseenter', function() { if (it.enabled) VH.push([6, hwnd, it.menu]); });
        } else if (it.enabled) {
          row.addEventListener('click', function(e) {
            e.stopPropagation();
            VH.closeMenu();
            VH.push([5, hwnd, it.id]);
          });
        }
        el.appendChild(row);
      });
    },
    menuRows: function() {
      var m = VH.openMenu;
      if (!m) return [];
      return Array.prototype.filter.call(m.el.children, function(r) {
        return r.classList.contains('vw-item') && !r.classList.contains('vw-disabled');
      });
    },
    // Keys while a menu is open belong to it: Esc closes it, the arrows move, Enter
    // chooses. Nothing reaches the program.
    menuKey: function(e) {
      var m = VH.openMenu;
      var rows = VH.menuRows();
      var w = VH.windows[m.hwnd];
      if (e.type !== 'keydown') return;
      if (e.key === 'Escape') {
        VH.closeMenu();
      } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        if (rows.length) {
          var i = rows.indexOf(m.el.querySelector('.vw-highlight'));
          if (i >= 0) rows[i].classList.remove('vw-highlight');
          i = e.key === 'ArrowDown' ? (i + 1) % rows.length : (i <= 0 ? rows.length - 1 : i - 1);
          rows[i].classList.add('vw-highlight');
        }
      } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
        var n = w && w.menu ? w.menu.length : 0;
        if (n) VH.openMenuAt(m.hwnd, (m.index + (e.key === 'ArrowRight' ? 1 : n - 1)) % n);
      } else if (e.key === 'Enter') {
        var h = m.el.querySelector('.vw-highlight');
        if (h) h.click();
      }
    },

    // ---- keys and the pointer ----
    keyEvent: function(e) {
      VH.resumeAudio();
      if (VH.dialogOpen) return;  // the message box has the keys
      if (VH.openMenu) {
        e.preventDefault();
        e.stopPropagation();
        VH.menuKey(e);
        return;
      }
      var t = e.target;
      var typing = t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA');
      var pressable = t && t.tagName === 'BUTTON';
      // The browser's own keys stay out of the game's: function keys, Esc, the
      // arrows, digits and letters it plays with; text boxes keep their typing and
      // buttons their Space and Enter.
      var fkey = /^F\d+$/.test(e.key) || e.key === 'Escape';
      var chord = e.ctrlKey || e.metaKey || e.altKey;
      if (fkey || (!typing && !pressable && !chord && e.key !== 'Tab')) e.preventDefault();
      VH.push([1, VH.hwndOf(t) || VH.activeHwnd, e.type === 'keydown' ? 1 : 0], (e.code || '') + '\n' + (e.key || ''));
    },
    pointerWindow: function(e) { return VH.hwndOf(e.target); },
    mouseEvent: function(message, e) {
      var hwnd = VH.hwndOf(e.target);
      var w = VH.windows[hwnd];
      if (!w || !w.canvas || e.target !== w.canvas) return;
      VH.push([2, hwnd, message, e.offsetX | 0, e.offsetY | 0]);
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
      document.addEventListener('keydown', VH.keyEvent, true);
      document.addEventListener('keyup', VH.keyEvent, true);
      document.addEventListener('mousedown', function(e) {
        VH.resumeAudio();
        if (VH.openMenu && !VH.openMenu.el.contains(e.target) &&
            !(e.target.classList && e.target.classList.contains('vw-menu-title'))) VH.closeMenu();
        VH.mouseEvent(e.button === 2 ? 0x0204 : 0x0201, e);
        if (e.button <= 2) VH.push([3, [0, 2, 1][e.button], 1]);
      }, true);
      document.addEventListener('mouseup', function(e) {
        VH.mouseEvent(e.button === 2 ? 0x0205 : 0x0202, e);
        if (e.button <= 2) VH.push([3, [0, 2, 1][e.button], 0]);
      }, true);
      document.addEventListener('mousemove', function(e) {
        VH.mouseEvent(0x0200, e);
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
      // The page lost the keyboard to another window: keys held are let go.
      window.addEventListener('blur', function() { VH.push([10, 0]); });
      window.addEventListener('focus', function() { VH.activate(VH.frontmost()); });
    },
  },

  vh_now: function() { return performance.now(); },

  vh_wait__deps: ['$VH'],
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

  vh_yield__deps: ['$VH'],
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

  vh_create_window__deps: ['$VH'],
  vh_create_window: function(hwnd, parent, kind, topmost) {
    VH.install();
    var w = {hwnd: hwnd, kind: kind, parent: parent, topmost: !!topmost, visible: false, minimized: false};
    var el;
    if (kind === 0) {
      el = document.createElement('div');
      el.className = 'vw-window';
      w.title = document.createElement('div');
      w.title.className = 'vw-title';
      w.menubar = document.createElement('div');
      w.menubar.className = 'vw-menubar';
      w.menubar.setAttribute('role', 'menubar');
      w.menubar.style.display = 'none';
      w.client = document.createElement('div');
      w.client.className = 'vw-client';
      w.canvas = document.createElement('canvas');
      w.canvas.className = 'vw-canvas';
      w.canvas.tabIndex = 0;
      w.client.appendChild(w.canvas);
      el.appendChild(w.title);
      el.appendChild(w.menubar);
      el.appendChild(w.client);
      VH.desktop().appendChild(el);
    } else {
      var tags = {1: 'canvas', 2: 'input', 3: 'textarea', 4: 'button', 5: 'div'};
      el = document.createElement(tags[kind] || 'div');
      el.className = 'vw-control vw-kind' + kind;
      if (kind === 1) {
        w.canvas = el;
        el.tabIndex = 0;
      } else if (kind === 2) {
        el.type = 'text';
        el.spellcheck = false;
        el.addEventListener('input', function() { VH.push([7, hwnd], el.value); });
      } else if (kind === 3) {
        el.spellcheck = false;
        el.wrap = 'off';
        el.addEventListener('input', function() { VH.push([7, hwnd], el.value.replace(/\r?\n/g, '\r\n')); });
      } else if (kind === 4) {
        el.type = 'button';
        el.addEventListener('click', function() { VH.push([8, hwnd]); });
      }
      w.client = el;
      var p = VH.windows[parent];
      (p ? p.client : VH.desktop()).appendChild(el);
    }
    if (w.canvas) w.ctx = w.canvas.getContext('2d', {alpha: false});
    el.dataset.hwnd = String(hwnd);
    el.style.display = 'none';
    w.el = el;
    VH.windows[hwnd] = w;
    if (kind === 0) VH.raise(w);
  },

  vh_destroy_window__deps: ['$VH'],
  vh_destroy_window: function(hwnd) {
    var w = VH.windows[hwnd];
    if (!w) return;
    if (VH.openMenu && VH.openMenu.hwnd === hwnd) VH.closeMenu();
    if (w.el.parentNode) w.el.parentNode.removeChild(w.el);
    delete VH.windows[hwnd];
    if (VH.activeHwnd === hwnd) {
      VH.activeHwnd = 0;
      VH.activate(VH.frontmost());
    }
    VH.taskbar();
  },

  vh_set_bounds__deps: ['$VH'],
  vh_set_bounds: function(hwnd, x, y, width, height, clientWidth, clientHeight) {
    var w = VH.windows[hwnd];
    if (!w) return;
    w.el.style.left = x + 'px';
    w.el.style.top = y + 'px';
    if (w.kind === 0) {
      w.client.style.width = clientWidth + 'px';
      w.client.style.height = clientHeight + 'px';
      w.canvas.style.width = clientWidth + 'px';
      w.canvas.style.height = clientHeight + 'px';
    } else {
      w.el.style.width = width + 'px';
      w.el.style.height = height + 'px';
    }
  },

  vh_set_visible__deps: ['$VH'],
  vh_set_visible: function(hwnd, visible, minimized) {
    var w = VH.windows[hwnd];
    if (!w) return;
    w.visible = !!visible;
    w.minimized = !!minimized;
    w.el.style.display = visible && !minimized ? '' : 'none';
    if (w.kind === 0) {
      var shown = visible && !minimized;
      if (!shown && VH.openMenu && VH.openMenu.hwnd === hwnd) VH.closeMenu();
      if (shown && VH.activeHwnd !== hwnd) VH.activate(hwnd);
      if (!shown && VH.activeHwnd === hwnd) {
        VH.activeHwnd = 0;
        VH.activate(VH.frontmost());
      }
      VH.taskbar();
    }
    VH.applyFocus();
  },

  vh_set_text__deps: ['$VH'],
  vh_set_text: function(hwnd, text) {
    var w = VH.windows[hwnd];
    if (!w) return;
    var s = UTF8ToString(text);
    if (w.kind === 0) {
      w.title.textContent = s;
      if (!document.body.dataset.titled) {
        document.title = s;
        document.body.dataset.titled = '1';
      }
    } else if (w.kind === 2) {
      if (w.el.value !== s) w.el.value = s;
    } else if (w.kind === 3) {
      var lf = s.replace(/\r\n/g, '\n');
      if (w.el.value !== lf) w.el.value = lf;
    } else if (w.kind === 4) {
      w.el.textContent = VH.menuText(s);
    } else if (w.kind === 5) {
      w.el.textContent = s.replace(/\r\n/g, '\n');
    }
  },

  vh_set_state__deps: ['$VH'],
  vh_set_state: function(hwnd, enabled, readOnly, maxLength, isDefault) {
    var w = VH.windows[hwnd];
    if (!w) return;
    if (w.kind === 0) {
      // A window a modal one has disabled takes no pointer and no focus.
      w.el.inert = !enabled;
      w.el.classList.toggle('vw-disabled', !enabled);
      return;
    }
    if ('disabled' in w.el) w.el.disabled = !enabled;
    if (w.kind === 2 || w.kind === 3) {
      w.el.readOnly = !!readOnly;
      if (maxLength > 0) w.el.maxLength = maxLength; else w.el.removeAttribute('maxlength');
    }
    if (w.kind === 4) w.el.classList.toggle('vw-default', !!isDefault);
  },

  vh_set_font__deps: ['$VH'],
  vh_set_font: function(hwnd, pixelSize, bold, italic) {
    var w = VH.windows[hwnd];
    if (!w) return;
    w.el.style.fontSize = pixelSize + 'px';
    w.el.style.fontWeight = bold ? 'bold' : 'normal';
    w.el.style.fontStyle = italic ? 'italic' : 'normal';
  },

  vh_set_colors__deps: ['$VH'],
  vh_set_colors: function(hwnd, text, background) {
    var w = VH.windows[hwnd];
    if (!w) return;
    w.el.style.color = VH.colour(text);
    w.el.style.backgroundColor = VH.colour(background);
  },

  vh_set_menu__deps: ['$VH'],
  vh_set_menu: function(hwnd, json) {
    var w = VH.windows[hwnd];
    if (!w || w.kind !== 0) return;
    var menu = JSON.parse(UTF8ToString(json));
    w.menu = menu;
    var open = VH.openMenu && VH.openMenu.hwnd === hwnd ? VH.openMenu : null;
    var bar = w.menubar;
    // Keep an open dropdown: the program changes items as it opens.
    Array.prototype.slice.call(bar.children).forEach(function(c) {
      if (!open || c !== open.el) bar.removeChild(c);
    });
    bar.style.display = menu ? '' : 'none';
    if (!menu) { VH.closeMenu(); return; }
    menu.forEach(function(item, index) {
      var title = document.createElement('button');
      title.type = 'button';
      title.tabIndex = -1;
      title.className = 'vw-menu-title' + (item.enabled ? '' : ' vw-disabled');
      title.setAttribute('role', 'menuitem');
      var parts = item.text.split('\t');
      title.textContent = VH.menuText(parts[0]);
      if (parts.length > 1) title.title = parts.slice(1).join(' ');
      title.addEventListener('mousedown', function(e) {
        e.preventDefault();  // the keyboard stays where it was
        if (!item.items) {
          // A command on the bar itself.
          VH.closeMenu();
          if (item.enabled) VH.push([5, hwnd, item.id]);
        } else if (VH.openMenu && VH.openMenu.hwnd === hwnd && VH.openMenu.index === index) {
          VH.closeMenu();
        } else {
          VH.openMenuAt(hwnd, index);
        }
      });
      title.addEventListener('mouseenter', function() {
        if (item.items && VH.openMenu && VH.openMenu.hwnd === hwnd && VH.openMenu.index !== index) VH.openMenuAt(hwnd, index);
      });
      if (open) bar.insertBefore(title, open.el); else bar.appendChild(title);
    });
    if (open) {
      if (menu[open.index] && menu[open.index].items) {
        bar.children[open.index].classList.add('vw-open');
        VH.fillMenu(open.el, menu[open.index].items, hwnd);
      } else {
        VH.closeMenu();
      }
    }
  },

  vh_set_cursor__deps: ['$VH'],
  vh_set_cursor: function(hwnd, css) {
    var w = VH.windows[hwnd];
    if (w) w.client.style.cursor = UTF8ToString(css);
  },

  vh_activate__deps: ['$VH'],
  vh_activate: function(hwnd) { var w = VH.windows[hwnd]; if (w) VH.raise(w); },

  vh_focus__deps: ['$VH'],
  vh_focus: function(hwnd) {
    VH.wantFocus = hwnd;
    VH.applyFocus();
  },

  vh_present__deps: ['$VH'],
  vh_present: function(hwnd, rgba, width, height, x, y, w, h) {
    var win = VH.windows[hwnd];
    if (!win || !win.canvas) return;
    var canvas = win.canvas;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      win.ctx = canvas.getContext('2d', {alpha: false});
    }
    // The pixels are read where they lie in the program's memory.
    var image = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4), width, height);
    win.ctx.putImageData(image, 0, 0, x, y, w, h);
    var s = VH.stats;
    s.presents++;
    s.presentedInRun = true;
    if (!s.firstFrame) {
      s.firstFrame = performance.now();
      document.dispatchEvent(new Event('vantir-first-frame'));
    }
  },

  vh_message_box__deps: ['$VH'],
  vh_message_box: function(caption, text, buttons, icon, cancelIndex) {
    return Asyncify.handleSleep(function(wakeUp) {
      var c = UTF8ToString(caption), t = UTF8ToString(text), names = UTF8ToString(buttons).split('\n');
      VH.closeMenu();
      VH.runEnds();
      var d = document.createElement('dialog');
      d.className = 'vw-message';
      var h = document.createElement('div');
      h.className = 'vw-title';
      h.textContent = c;
      var p = document.createElement('p');
      p.className = 'vw-icon' + icon;
      p.textContent = t.replace(/\r\n/g, '\n');
      var row = document.createElement('div');
      row.className = 'vw-buttons';
      var answered = false;
      function answer(i) {
        if (answered) return;
        answered = true;
        VH.dialogOpen = false;
        d.close();
        d.parentNode.removeChild(d);
        VH.runStarts();
        wakeUp(i);
      }
      names.forEach(function(name, i) {
        var b = document.createElement('button');
        b.type = 'button';
        b.textContent = name;
        b.addEventListener('click', function() { answer(i); });
        row.appendChild(b);
      });
      d.addEventListener('cancel', function(e) { e.preventDefault(); answer(cancelIndex); });
      d.appendChild(h);
      d.appendChild(p);
      d.appendChild(row);
      document.body.appendChild(d);
      VH.dialogOpen = true;
      d.showModal();
      row.firstChild.focus();
    });
  },

  vh_set_cursor_visible__deps: ['$VH'],
  vh_set_cursor_visible: function(visible) {
    document.body.classList.toggle('vw-no-cursor', !visible);
  },

  vh_screen_width__deps: ['$VH'],
  vh_screen_width: function() { return Math.max(320, VH.desktop().clientWidth || window.innerWidth); },
  vh_screen_height__deps: ['$VH'],
  vh_screen_height: function() { return Math.max(240, VH.desktop().clientHeight || window.innerHeight); },

  vh_audio_open__deps: ['$VH'],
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
        VH.stats.audioFrames += frames;
        if (peak > VH.stats.audioPeak) VH.stats.audioPeak = peak;
      };
      node.connect(ctx.destination);
      VH.audio = {ctx: ctx, node: node};
      return 1;
    } catch (err) {
      return 0;
    }
  },
  vh_audio_close__deps: ['$VH'],
  vh_audio_close: function() {
    var a = VH.audio;
    VH.audio = null;
    if (a) { a.node.disconnect(); a.ctx.close(); }
  },
  vh_audio_running__deps: ['$VH'],
  vh_audio_running: function() { return VH.audio && VH.audio.ctx.state === 'running' ? 1 : 0; },

  vh_pad_slots: function() {
    return navigator.getGamepads ? navigator.getGamepads().length : 0;
  },
  vh_pad_read__deps: ['$VH'],
  vh_pad_read: function(slot, axes, buttons, povs, counts, name, capacity) {
    var pads = navigator.getGamepads ? navigator.getGamepads() : [];
    var p = pads[slot];
    if (!p || !p.connected) return 0;
    var id = VH.padIds.get(p);
    if (!id) { id = VH.nextPadId++; VH.padIds.set(p, id); }
    var nAxes = Math.min(p.axes.length, 8), nButtons = Math.min(p.buttons.length, 128);
    for (var a = 0; a < 8; ++a) {
      var v = a < nAxes ? p.axes[a] : 0;
      HEAP32[(axes >> 2) + a] = Math.max(-32768, Math.min(32767, Math.round(v * 32767)));
    }
    function down(i) { return i < p.buttons.length && p.buttons[i].pressed; }
    for (var b = 0; b < 128; ++b) HEAP32[(buttons >> 2) + b] = b < nButtons && down(b) ? 1 : 0;
    // The standard layout's pad (buttons 12 to 15) is the point of view.
    var nPovs = 0;
    var pov = -1;
    if (p.mapping === 'standard' && p.buttons.length > 15) {
      nPovs = 1;
      var up = down(12), dn = down(13), lf = down(14), rt = down(15);
      var dx = (rt ? 1 : 0) - (lf ? 1 : 0), dy = (dn ? 1 : 0) - (up ? 1 : 0);
      if (dx || dy) pov = Math.round(((Math.atan2(dx, -dy) * 180 / Math.PI + 360) % 360) * 100);
    }
    for (var q = 0; q < 4; ++q) HEAP32[(povs >> 2) + q] = q === 0 ? pov : -1;
    HEAP32[counts >> 2] = nAxes;
    HEAP32[(counts >> 2) + 1] = nButtons;
    HEAP32[(counts >> 2) + 2] = nPovs;
    stringToUTF8(p.id || 'Gamepad', name, capacity);
    return id;
  },

  vh_ended__deps: ['$VH'],
  vh_ended: function(status) {
    VH.runEnds();
    document.dispatchEvent(new CustomEvent('vantir-ended', {detail: status}));
  },

  vh_mount_storage__deps: ['$VH', '$FS', '$IDBFS'],
  vh_mount_storage: function(directory) {
    return Asyncify.handleSleep(function(wakeUp) {
      var dir = UTF8ToString(directory);
      try {
        try { FS.mkdir(dir); } catch (e) {}
        FS.mount(IDBFS, {}, dir);
        FS.syncfs(true, function(err) { wakeUp(err ? 0 : 1); });
      } catch (e) {
        wakeUp(0);
      }
    });
  },
});
