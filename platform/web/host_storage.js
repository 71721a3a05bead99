// The page's files in the browser's storage (IndexedDB, through Emscripten's IDBFS).
// A save is written through when the program syncs the file and is trusted only once
// the storage shows it; the page's tabs take turns under a Web Lock and each reads the
// storage again when its turn comes, so no tab saves over what another saved.
//
// A storage that refuses to keep anything (no room left for the page, say) is found
// as the page starts, with writes of its own that the page does not wait for; the
// ranking then lives in the page's memory, as without storage, and the player hears
// of it once. A save the storage
// refuses later does the same at once: the result stays, in memory.
mergeInto(LibraryManager.library, {
  $VHStorage__deps: ['$FS', '$IDBFS'],
  $VHStorage: {
    mount: null,      // the mounted storage; null while the files are only in memory
    release: null,    // lets the Web Lock go
    kSyncLimitMs: 15000,
    kCheckLimitMs: 5000,
    // callback(ok) once, also when the storage never answers (after limitMs).
    once: function(callback, limitMs) {
      var timer = setTimeout(function() { finish(false); }, limitMs || VHStorage.kSyncLimitMs);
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
    // Writes the memory's copy to the storage; callback(ok). IDBFS hears nothing of a
    // write the storage refuses when it commits (its transaction is aborted, with no
    // error event): its database is handed to it with the abort watched.
    writeThrough: function(mount, callback) {
      var finish = VHStorage.once(callback);
      function guarded(body) {
        return function() {
          try { body.apply(null, arguments); } catch (e) { finish(false); }
        };
      }
      guarded(function() {
        IDBFS.getLocalSet(mount, guarded(function(err, local) {
          if (err) return finish(false);
          IDBFS.getRemoteSet(mount, guarded(function(err2, remote) {
            if (err2) return finish(false);
            var watched = {type: remote.type, entries: remote.entries, db: {
              transaction: function(names, mode) {
                var t = remote.db.transaction(names, mode);
                t.addEventListener('abort', function() { finish(false); });
                return t;
              },
            }};
            IDBFS.reconcile(local, watched, guarded(function(err3) {
              if (err3) return finish(false);
              VHStorage.verify(mount, finish);
            }));
          }));
        }));
      })();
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
    // Whether the storage takes a write now: callback(false) only when it says no; one
    // that does not answer is given the benefit of the doubt. Two small writes of the
    // page's own, neither where the files' store holds it: a record in a database of
    // its own, and an entry in a cache of its own. Chromium's IndexedDB trusts the room
    // it last found for some seconds (a page opened again at once is let write, until
    // its save is refused); the cache is asked each time.
    check: function(callback) {
      var waiting = 2;
      var timer = setTimeout(function() { answer(true, true); }, VHStorage.kCheckLimitMs);
      function answer(ok, late) {
        if (!timer || (ok && !late && --waiting > 0)) return;
        clearTimeout(timer);
        timer = 0;
        callback(ok);
      }
      VHStorage.checkDatabase(answer);
      VHStorage.checkCache(answer);
    },
    checkDatabase: function(done) {
      try {
        var open = window.indexedDB.open('vantir-storage-check', 1);
        open.onupgradeneeded = function() { open.result.createObjectStore('check'); };
        open.onerror = function(e) { e.preventDefault(); done(false); };
        open.onsuccess = function() {
          var db = open.result;
          try {
            // A record of its own: overwriting one of the same size would need no room.
            var key = 'write ' + Date.now() + ' ' + Math.random();
            var t = db.transaction('check', 'readwrite');
            t.objectStore('check').put(new Uint8Array(256), key);
            t.oncomplete = function() {
              db.transaction('check', 'readwrite').objectStore('check').delete(key);
              db.close();
              done(true);
            };
            t.onabort = function() { db.close(); done(false); };
          } catch (e) {
            db.close();
            done(false);
          }
        };
      } catch (e) {
        done(false);
      }
    },
    // Only a refusal for want of room counts: a browser may keep the cache from a page
    // (one not served securely has none) while its IndexedDB keeps files.
    checkCache: function(done) {
      var name = 'vantir-storage-check';
      try {
        if (!window.caches) return done(true);
        window.caches.open(name).then(function(cache) {
          return cache.put('/' + name, new Response(new Uint8Array(256))).then(function() { return cache.delete('/' + name); });
        }).then(function() { done(true); }, function(e) { done(!(e && e.name === 'QuotaExceededError')); });
      } catch (e) {
        done(true);
      }
    },
    // From now on the files live in memory only; the player is told once (loader.js
    // says it in the page's language).
    keepInMemory: function(when) {
      VHStorage.mount = null;
      document.dispatchEvent(new CustomEvent('vantir-storage-refused', {detail: when}));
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
      VHStorage.readAgain(function(ok) {
        if (!ok) {
          // Said to be without storage: the files stay in memory, as they are said to.
          VHStorage.mount = null;
          return wakeUp(0);
        }
        wakeUp(1);
        // Whether it keeps what is written is found while the page starts, not before.
        VHStorage.check(function(writable) {
          if (!writable) VHStorage.keepInMemory('start');
        });
      });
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

  // The program's fsync: the file's storage is written through before it returns. A
  // storage that refuses it keeps the files in memory from then on (the file is
  // there, and the player is told); any other failure is the program's EIO, as a
  // disk's would be.
  fd_sync__deps: ['$FS', '$VHStorage'],
  fd_sync__sig: 'ii',
  fd_sync: function(fd) {
    return Asyncify.handleSleep(function(wakeUp) {
      var stream = FS.getStream(fd);
      if (!stream) return wakeUp({{{ cDefine('EBADF') }}});
      var mount = stream.node.mount;
      // Only in memory: nothing to write through.
      if (!mount.type.syncfs || mount !== VHStorage.mount) return wakeUp(0);
      VHStorage.writeThrough(mount, function(ok) {
        if (ok) return wakeUp(0);
        VHStorage.check(function(writable) {
          if (writable) return wakeUp({{{ cDefine('EIO') }}});
          VHStorage.keepInMemory('save');
          wakeUp(0);
        });
      });
    });
  },
});
