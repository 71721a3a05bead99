// Where the page shows its top-level windows (WebHost.cpp's bounds and frames): a
// window stays inside the page's visible area as the browser window changes, as a
// window manager keeps one on its screen. It is moved in first; one larger than the
// area is shown smaller, keeping its shape (its client area scaled, as the desktop
// host does). The program's own idea of the place stays until the user drags the
// window by its title bar; a close box asks the program to close the window.
mergeInto(LibraryManager.library, {
  $VHLayout__deps: ['$VH'],
  $VHLayout: {
    minScale: 0.25,
    installed: false,

    // The part of the page windows may use: the desktop, as far as it is visible
    // (a phone's on-screen keyboard may cover part of it).
    area: function() {
      var desktop = VH.desktop();
      var box = desktop.getBoundingClientRect();
      var left = 0, top = 0, right = box.width, bottom = box.height;
      var view = window.visualViewport;
      if (view) {
        left = Math.max(left, view.offsetLeft - box.left);
        top = Math.max(top, view.offsetTop - box.top);
        right = Math.min(right, view.offsetLeft + view.width - box.left);
        bottom = Math.min(bottom, view.offsetTop + view.height - box.top);
      }
      return {left: left, top: top, width: Math.max(0, right - left), height: Math.max(0, bottom - top)};
    },

    // The window's client area in its own box, which is scaled when it must shrink.
    frame: function(w) {
      if (w.view) return;
      w.view = document.createElement('div');
      w.view.className = 'vw-view';
      w.el.insertBefore(w.view, w.client);
      w.view.appendChild(w.client);
      w.closeBox = document.createElement('button');
      w.closeBox.type = 'button';
      w.closeBox.className = 'vw-close';
      w.closeBox.tabIndex = -1;
      w.closeBox.textContent = '\u00D7';
      w.closeBox.setAttribute('aria-label', '閉じる');
      w.closeBox.style.display = 'none';
      w.closeBox.addEventListener('click', function() { VH.push([11, w.hwnd]); });
      w.el.appendChild(w.closeBox);
      VHLayout.dragging(w);
    },

    // Dragging the title bar moves the window (inside the area); the program hears of
    // the new place when the drag ends.
    dragging: function(w) {
      var drag = null;
      w.title.addEventListener('pointerdown', function(e) {
        if (e.button !== 0) return;
        drag = {pointer: e.pointerId, x: e.clientX, y: e.clientY, left: w.shownX, top: w.shownY, moved: false};
        w.title.setPointerCapture(e.pointerId);
        e.preventDefault();
      });
      w.title.addEventListener('pointermove', function(e) {
        if (!drag || e.pointerId !== drag.pointer) return;
        drag.moved = true;
        VHLayout.show(w, drag.left + e.clientX - drag.x, drag.top + e.clientY - drag.y);
      });
      function end(e) {
        if (!drag || e.pointerId !== drag.pointer) return;
        var moved = drag.moved;
        drag = null;
        if (!moved) return;
        w.placeX = w.shownX;
        w.placeY = w.shownY;
        VH.push([20, w.hwnd, w.placeX, w.placeY]);
      }
      w.title.addEventListener('pointerup', end);
      w.title.addEventListener('pointercancel', end);
    },

    // Shows the window at x, y moved inside the area (its top left showing where it
    // is larger).
    show: function(w, x, y) {
      var a = VHLayout.area();
      var maxX = a.left + a.width - w.el.offsetWidth, maxY = a.top + a.height - w.el.offsetHeight;
      w.shownX = Math.round(Math.max(a.left, Math.min(x, maxX)));
      w.shownY = Math.round(Math.max(a.top, Math.min(y, maxY)));
      w.el.style.left = w.shownX + 'px';
      w.el.style.top = w.shownY + 'px';
    },

    setScale: function(w, scale) {
      w.scale = scale;
      w.view.style.width = Math.round(w.clientWidth * scale) + 'px';
      w.view.style.height = Math.round(w.clientHeight * scale) + 'px';
      w.client.style.transform = scale === 1 ? '' : 'scale(' + scale + ')';
      w.el.classList.toggle('vw-shrunk', scale !== 1);
    },

    fit: function(w) {
      if (!w.view || !w.visible || w.minimized || !w.clientWidth || !w.clientHeight) return;
      var a = VHLayout.area();
      VHLayout.setScale(w, 1);
      var frameWidth = w.el.offsetWidth - w.clientWidth, frameHeight = w.el.offsetHeight - w.clientHeight;
      var scale = Math.min(1, (a.width - frameWidth) / w.clientWidth, (a.height - frameHeight) / w.clientHeight);
      if (scale < 1) VHLayout.setScale(w, Math.max(VHLayout.minScale, scale));
      VHLayout.show(w, w.placeX, w.placeY);
    },

    fitAll: function() {
      for (var id in VH.windows) if (VH.windows[id].kind === 0) VHLayout.fit(VH.windows[id]);
    },

    // Every menu opens inside the page's window: a dropdown past the right edge moves
    // left; a submenu opens to the right of its row, else to its left, else (a phone
    // held upright has room for neither) over the row as far right as it fits, and
    // moves up when it would pass the bottom.
    keepMenusInside: function() {
      var right = document.documentElement.clientWidth, bottom = document.documentElement.clientHeight;
      var menus = document.querySelectorAll('.vw-dropdown');
      for (var i = 0; i < menus.length; ++i) {
        var m = menus[i];
        var box = m.getBoundingClientRect();
        if (!box.width) continue;  // a submenu not open
        if (!m.classList.contains('vw-flyout')) {
          if (box.right > right) m.style.left = Math.max(0, parseFloat(m.style.left || '0') - (box.right - right)) + 'px';
          continue;
        }
        var row = m.parentNode.getBoundingClientRect();
        var left = row.right;
        if (left + box.width > right) left = row.left - box.width;
        if (left < 0) left = Math.max(0, right - box.width);
        m.style.left = (left - row.left) + 'px';
        m.style.right = 'auto';
        var top = Math.max(0, Math.min(row.top - 4, bottom - box.height));
        m.style.top = (top - row.top) + 'px';
      }
    },

    install: function() {
      if (VHLayout.installed) return;
      VHLayout.installed = true;
      window.addEventListener('resize', VHLayout.fitAll);
      if (window.visualViewport) window.visualViewport.addEventListener('resize', VHLayout.fitAll);
      document.addEventListener('mouseover', VHLayout.keepMenusInside, true);
      var soon = function() { setTimeout(VHLayout.keepMenusInside, 0); };
      ['mousedown', 'click', 'touchend'].forEach(function(type) { document.addEventListener(type, soon, true); });
    },
  },

  vh_frame_window__deps: ['$VH', '$VHLayout'],
  vh_frame_window: function(hwnd, closable) {
    var w = VH.windows[hwnd];
    if (!w || w.kind !== 0) return;
    VHLayout.install();
    VHLayout.frame(w);
    w.closeBox.style.display = closable ? '' : 'none';
    w.el.classList.toggle('vw-closable', !!closable);
  },

  vh_place_window__deps: ['$VH', '$VHLayout'],
  vh_place_window: function(hwnd, x, y, clientWidth, clientHeight) {
    var w = VH.windows[hwnd];
    if (!w || w.kind !== 0) return;
    VHLayout.install();
    VHLayout.frame(w);
    w.placeX = x;
    w.placeY = y;
    w.clientWidth = clientWidth;
    w.clientHeight = clientHeight;
    w.client.style.width = clientWidth + 'px';
    w.client.style.height = clientHeight + 'px';
    w.canvas.style.width = clientWidth + 'px';
    w.canvas.style.height = clientHeight + 'px';
    w.el.style.left = x + 'px';
    w.el.style.top = y + 'px';
    VHLayout.fit(w);
  },
});
