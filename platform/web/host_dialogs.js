// Message boxes: a modal HTML <dialog> whose answer resumes the waiting program.
mergeInto(LibraryManager.library, {
  vh_message_box__deps: ['$VH', '$VHMenus'],
  vh_message_box: function(caption, text, buttons, icon, cancelIndex) {
    return Asyncify.handleSleep(function(wakeUp) {
      var c = UTF8ToString(caption), t = UTF8ToString(text), names = UTF8ToString(buttons).split('\n');
      VHMenus.close();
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
});
