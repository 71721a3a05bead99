// The windows as HTML boxes: top-level windows with their caption, menu bar and
// client area, child windows as canvases and form controls, the program's frames on
// the canvases, and the taskbar of minimised windows.
mergeInto(LibraryManager.library, {
  $VHWindows__deps: ['$VH'],
  $VHWindows: {
    // The program's focus window takes the keyboard as soon as it can be seen (a
    // dialog may focus its edit box before the dialog shows).
    wantFocus: 0,
    // The first top-level window shown is the program's main one: the tab is named
    // after its caption.
    mainHwnd: 0,
    // The desktop's size, measured once after each change: the program asks for it
    // with every frame it shows, and measuring the page there may make the browser lay
    // it out again.
    screen: null,
    watching: false,
    screenSize: function() {
      if (!VHWindows.screen) {
        var d = VH.desktop();
        if (!VHWindows.watching) {
          VHWindows.watching = true;
          var forget = function() { VHWindows.screen = null; };
          window.addEventListener('resize', forget, true);
          if (window.ResizeObserver) new ResizeObserver(forget).observe(d);
        }
        VHWindows.screen = [Math.max(320, d.clientWidth || window.innerWidth),
                            Math.max(240, d.clientHeight || window.innerHeight)];
      }
      return VHWindows.screen;
    },
    applyFocus: function() {
      var w = VH.windows[VHWindows.wantFocus];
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
    nameTab: function(w) {
      if (w.hwnd === VHWindows.mainHwnd && w.title.textContent) document.title = w.title.textContent;
    },
  },

  vh_create_window__deps: ['$VH', '$VHWindows', '$VHText'],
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
      } else if (kind === 2 || kind === 3) {
        el.spellcheck = false;
        if (kind === 2) el.type = 'text'; else el.wrap = 'off';
        VHText.watchEdit(w, el);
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

  vh_destroy_window__deps: ['$VH', '$VHWindows', '$VHMenus'],
  vh_destroy_window: function(hwnd) {
    var w = VH.windows[hwnd];
    if (!w) return;
    if (VHMenus.open && VHMenus.open.hwnd === hwnd) VHMenus.close();
    if (w.el.parentNode) w.el.parentNode.removeChild(w.el);
    delete VH.windows[hwnd];
    if (VHWindows.mainHwnd === hwnd) VHWindows.mainHwnd = 0;
    if (VH.activeHwnd === hwnd) {
      VH.activeHwnd = 0;
      VH.activate(VH.frontmost());
    }
    VHWindows.taskbar();
  },

  vh_set_bounds__deps: ['$VH'],
  vh_set_bounds: function(hwnd, x, y, width, height, clientWidth, clientHeight) {
    var w = VH.windows[hwnd];
    if (!w) return;
    w.el.style.left = x + 'px';
    w.el.style.top = y + 'px';
    w.el.style.width = width + 'px';
    w.el.style.height = height + 'px';
  },

  vh_set_visible__deps: ['$VH', '$VHWindows', '$VHMenus'],
  vh_set_visible: function(hwnd, visible, minimized) {
    var w = VH.windows[hwnd];
    if (!w) return;
    w.visible = !!visible;
    w.minimized = !!minimized;
    w.el.style.display = visible && !minimized ? '' : 'none';
    if (w.kind === 0) {
      var shown = visible && !minimized;
      if (shown && !VHWindows.mainHwnd) {
        VHWindows.mainHwnd = hwnd;
        VHWindows.nameTab(w);
      }
      if (!shown && VHMenus.open && VHMenus.open.hwnd === hwnd) VHMenus.close();
      if (shown && VH.activeHwnd !== hwnd) VH.activate(hwnd);
      if (!shown && VH.activeHwnd === hwnd) {
        VH.activeHwnd = 0;
        VH.activate(VH.frontmost());
      }
      VHWindows.taskbar();
    }
    VHWindows.applyFocus();
  },

  vh_set_text__deps: ['$VH', '$VHWindows'],
  vh_set_text: function(hwnd, text) {
    var w = VH.windows[hwnd];
    if (!w) return;
    var s = UTF8ToString(text);
    if (w.kind === 0) {
      w.title.textContent = s;
      VHWindows.nameTab(w);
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
      // The program's limit counts bytes of its code page, not characters (see VHText).
      w.byteLimit = maxLength > 0 ? maxLength : 0;
    }
    if (w.kind === 4) w.el.classList.toggle('vw-default', !!isDefault);
  },

  vh_set_font__deps: ['$VH'],
  vh_set_font: function(hwnd, family, pixelSize, bold, italic) {
    var w = VH.windows[hwnd];
    if (!w) return;
    // The face the program's font resolved to, where the browser has it; otherwise a
    // face of the same pitch (every face but the proportional one is fixed-pitch).
    var name = UTF8ToString(family);
    var generic = name === 'IPAPGothic' ? 'sans-serif' : 'monospace';
    w.el.style.fontFamily = (name ? JSON.stringify(name) + ', ' : '') + generic;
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

  vh_set_cursor__deps: ['$VH'],
  vh_set_cursor: function(hwnd, css) {
    var w = VH.windows[hwnd];
    if (w) w.client.style.cursor = UTF8ToString(css);
  },

  vh_activate__deps: ['$VH'],
  vh_activate: function(hwnd) { var w = VH.windows[hwnd]; if (w) VH.raise(w); },

  vh_focus__deps: ['$VHWindows'],
  vh_focus: function(hwnd) {
    VHWindows.wantFocus = hwnd;
    VHWindows.applyFocus();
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

  vh_set_cursor_visible: function(visible) {
    document.body.classList.toggle('vw-no-cursor', !visible);
  },

  vh_screen_width__deps: ['$VHWindows'],
  vh_screen_width: function() { return VHWindows.screenSize()[0]; },
  vh_screen_height__deps: ['$VHWindows'],
  vh_screen_height: function() { return VHWindows.screenSize()[1]; },
});
