// The menu bars: HTML built from the program's menus, opened by the pointer or the
// keys; a chosen command and a menu about to open go to the program.
mergeInto(LibraryManager.library, {
  $VHMenus__deps: ['$VH'],
  $VHMenus: {
    open: null,   // {hwnd, index, el, highlighted}

    close: function() {
      var m = VHMenus.open;
      if (!m) return;
      VHMenus.open = null;
      if (m.el.parentNode) m.el.parentNode.removeChild(m.el);
      // The menu's loop ends: the program's idle work (the game) goes on.
      VH.push([14, m.hwnd, 0]);
      var w = VH.windows[m.hwnd];
      if (w && w.menubar) {
        var titles = w.menubar.children;
        for (var i = 0; i < titles.length; ++i) titles[i].classList.remove('vw-open');
      }
    },
    openAt: function(hwnd, index) {
      VHMenus.close();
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
      VHMenus.open = {hwnd: hwnd, index: index, el: el, highlighted: -1};
      // While a menu is open the program runs the menu's loop: its game stands still.
      VH.push([14, hwnd, 1]);
      VHMenus.fill(el, item.items, hwnd);
      // The program may change the items as the menu opens (checks, enabled states).
      VH.push([6, hwnd, item.menu]);
    },
    fill: function(el, items, hwnd) {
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
          VHMenus.fill(sub, it.items, hwnd);
          row.appendChild(sub);
          row.addEventListener('mouseenter', function() { if (it.enabled) VH.push([6, hwnd, it.menu]); });
        } else if (it.enabled) {
          row.addEventListener('click', function(e) {
            e.stopPropagation();
            VHMenus.close();
            VH.push([5, hwnd, it.id]);
          });
        }
        el.appendChild(row);
      });
    },
    rows: function() {
      var m = VHMenus.open;
      if (!m) return [];
      return Array.prototype.filter.call(m.el.children, function(r) {
        return r.classList.contains('vw-item') && !r.classList.contains('vw-disabled');
      });
    },
    // Keys while a menu is open belong to it: Esc closes it, the arrows move, Enter
    // chooses. Nothing reaches the program.
    key: function(e) {
      var m = VHMenus.open;
      var rows = VHMenus.rows();
      var w = VH.windows[m.hwnd];
      if (e.type !== 'keydown') return;
      if (e.key === 'Escape') {
        VHMenus.close();
      } else if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
        if (rows.length) {
          var i = rows.indexOf(m.el.querySelector('.vw-highlight'));
          if (i >= 0) rows[i].classList.remove('vw-highlight');
          i = e.key === 'ArrowDown' ? (i + 1) % rows.length : (i <= 0 ? rows.length - 1 : i - 1);
          rows[i].classList.add('vw-highlight');
        }
      } else if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
        var n = w && w.menu ? w.menu.length : 0;
        if (n) VHMenus.openAt(m.hwnd, (m.index + (e.key === 'ArrowRight' ? 1 : n - 1)) % n);
      } else if (e.key === 'Enter') {
        var h = m.el.querySelector('.vw-highlight');
        if (h) h.click();
      }
    },
  },

  vh_set_menu__deps: ['$VH', '$VHMenus'],
  vh_set_menu: function(hwnd, json) {
    var w = VH.windows[hwnd];
    if (!w || w.kind !== 0) return;
    var menu = JSON.parse(UTF8ToString(json));
    w.menu = menu;
    var open = VHMenus.open && VHMenus.open.hwnd === hwnd ? VHMenus.open : null;
    var bar = w.menubar;
    // Keep an open dropdown: the program changes items as it opens.
    Array.prototype.slice.call(bar.children).forEach(function(c) {
      if (!open || c !== open.el) bar.removeChild(c);
    });
    bar.style.display = menu ? '' : 'none';
    if (!menu) { VHMenus.close(); return; }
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
          VHMenus.close();
          if (item.enabled) VH.push([5, hwnd, item.id]);
        } else if (VHMenus.open && VHMenus.open.hwnd === hwnd && VHMenus.open.index === index) {
          VHMenus.close();
        } else {
          VHMenus.openAt(hwnd, index);
        }
      });
      title.addEventListener('mouseenter', function() {
        if (item.items && VHMenus.open && VHMenus.open.hwnd === hwnd && VHMenus.open.index !== index) VHMenus.openAt(hwnd, index);
      });
      if (open) bar.insertBefore(title, open.el); else bar.appendChild(title);
    });
    if (open) {
      if (menu[open.index] && menu[open.index].items) {
        bar.children[open.index].classList.add('vw-open');
        VHMenus.fill(open.el, menu[open.index].items, hwnd);
      } else {
        VHMenus.close();
      }
    }
  },
});
