// The page's files in the browser's storage (IndexedDB, through Emscripten's IDBFS).
// A save is written through when the program syncs the file and is trusted only once
// the storage shows it; the page's tabs take turns under a Web Lock and each reads the
// storage again when its turn comes, so no tab saves over what another saved.
mergeInto(LibraryManager.library, {
  $VHStorage__deps: ['$FS', '$IDBFS'],
  $VHStorage: {
    mount: null,      // the mounted storage; null while the files are only in memory
    release: null,    // lets the Web Lock go
    kSyncLimitMs: 15000,
    // callback(ok) once, also when the storage never answers.
    once: function(callback) {
      var timer = setTimeout(function() { finish(false); }, VHStorage.kSyncLimitMs);
      function finish(ok) {
        if (!timer) return;
        clearTimeout(timer);
        timer = 0;
        callback(ok);
      }
      return finish;
    },
    // Every file of the memory's copy is in the storage as it is now.
    verify: function(mount, callback) {
      IDBFS.getLocalSet(mount, function(err, local) {
        if (err) return callback(false);
        IDBFS.getRemoteSet(mount, function(err2, remote) {
          if (err2 || !remote || !remote.entries) return callback(false);
          var ok = Object.keys(local.entries).every(function(path) {
            var r = remote.entries[path];
            return r && r.timestamp && r.timestamp.getTime() === local.entries[path].timestamp.getTime();
          });
          callback(ok);
        });
      });
    },
    // Writes the memory's copy to the storage; callback(ok). IDBFS reports some
    // failures as success and never ends on others: the result is checked.
    writeThrough: function(mount, callback) {
      var finish = VHStorage.once(callback);
      try {
        mount.type.syncfs(mount, false, function(err) {
          if (err) return finish(false);
          VHStorage.verify(mount, finish);
        });
      } catch (e) {
        finish(false);
      }
    },
    // Loads what the storage holds now into the memory's copy; callback(ok).
    readAgain: function(callback) {
      var finish = VHStorage.once(callback);
      try {
        FS.syncfs(true, function(err) { finish(!err); });
      } catch (e) {
        finish(false);
      }
    },
  },

  vh_mount_storage__deps: ['$VHStorage', '$FS', '$IDBFS', '$MEMFS'],
  vh_mount_storage: function(directory) {
    return Asyncify.handleSleep(function(wakeUp) {
      var dir = UTF8ToString(directory);
      try { FS.mkdir(dir); } catch (e) { /* there already */ }
      var idb = null;
      try { idb = window.indexedDB; } catch (e) { /* refused by the browser's settings */ }
      if (!idb) {
        // No storage at all: the files live in memory for as long as the page does.
        FS.mount(MEMFS, {}, dir);
        wakeUp(0);
        return;
      }
      try {
        VHStorage.mount = FS.mount(IDBFS, {}, dir).mount;
      } catch (e) {
        wakeUp(0);
        return;
      }
      VHStorage.readAgain(function(ok) { wakeUp(ok ? 1 : 0); });
    });
  },

  vh_lock_storage__deps: ['$VHStorage'],
  vh_lock_storage: function() {
    return Asyncify.handleSleep(function(wakeUp) {
      if (!VHStorage.mount) return wakeUp(1);
      function held() { VHStorage.readAgain(function(ok) { wakeUp(ok ? 1 : 0); }); }
      if (!navigator.locks) return held();  // one tab's turn cannot be kept from another's
      navigator.locks.request('vantir-storage', function() {
        return new Promise(function(resolve) {
          VHStorage.release = resolve;
          held();
        });
      }).catch(function() { if (!VHStorage.release) held(); });
    });
  },
  vh_unlock_storage__deps: ['$VHStorage'],
  vh_unlock_storage: function() {
    var release = VHStorage.release;
    VHStorage.release = null;
    if (release) release();
  },

  // The program's fsync: the file's storage is written through before it returns, and
  // a failure is the program's EIO, as a disk's would be.
  fd_sync__deps: ['$FS', '$VHStorage'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    return Asyncify.handleSleep(function(wakeUp) {
      var stream = FS.getStream(fd);
      if (!stream) return wakeUp({{{ cDefine('EBADF') }}});
      var mount = stream.node.mount;
      if (!mount.type.syncfs) return wakeUp(0);  // only in memory: nothing to write through
      VHStorage.writeThrough(mount, function(ok) { wakeUp(ok ? 0 : {{{ cDefine('EIO') }}}); });
    });
  },
});
