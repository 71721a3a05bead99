// Starts the game's page: the program's arguments from the address, its files fetched
// with the progress shown, and a clear word on the page when something fails. A file
// of its own rather than a script in the page, so that a Content-Security-Policy
// without 'unsafe-inline' lets it run.
'use strict';
(function() {
  var status = document.getElementById('vantir-status');
  // The program's name, as the page's title gives it before the program names its window.
  var program = document.title;
  var failed = false;
  // The page's own words follow the language the program speaks once it runs (it says
  // so on the page's root, data-language); before that, the one the address asks for
  // (?--lang=en), else the one kept from the game's menu, else Japanese.
  var root = document.documentElement;
  var asked = new URLSearchParams(location.search).get('--lang');
  var chosen = asked === 'en' || asked === 'ja' ? asked : '';
  if (chosen) root.lang = chosen;
  var loading = true;
  function word(japanese, inEnglish) {
    return (root.dataset.language || chosen) === 'en' ? inEnglish : japanese;
  }
  function say(text) {
    status.textContent = text;
  }
  say(word('読み込み中…', 'Loading…'));
  if (!chosen) {
    readKeptLanguage(function(code) {
      chosen = code;
      if (!root.dataset.language) root.lang = code;
      if (loading && !failed) showProgress();
    });
  }

  // The language chosen in the game's menu, as the program keeps it in its files in
  // the browser's storage: the line "language=en" of /vantir/config/vantir/settings,
  // under the storage mounted at /vantir (vantir_web.cpp), which Emscripten's IDBFS
  // keeps in the database "/vantir", store FILE_DATA, by path. Read without making
  // anything: a database not there yet is left for the program to make.
  function readKeptLanguage(then) {
    var request;
    try {
      request = window.indexedDB && window.indexedDB.open('/vantir');
    } catch (e) { /* refused by the browser's settings */ }
    if (!request) return;
    request.onupgradeneeded = function() { request.transaction.abort(); };
    request.onerror = function(e) { e.preventDefault(); };
    request.onsuccess = function() {
      var db = request.result;
      db.onversionchange = function() { db.close(); };
      try {
        var get = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').get('/vantir/config/vantir/settings');
        get.onsuccess = function() {
          db.close();
          var entry = get.result, kept = '';
          if (!entry || !ArrayBuffer.isView(entry.contents)) return;
          new TextDecoder().decode(entry.contents).split('\n').forEach(function(line) {
            var m = /^language=(en|ja)\r?$/.exec(line);
            if (m) kept = m[1];
          });
          if (kept) then(kept);
        };
        get.onerror = function(e) { e.preventDefault(); db.close(); };
      } catch (e) {
        db.close();  // no such store: nothing kept
      }
    };
  }
  // Says why the page cannot go on, with a way on: lead (a line), details (kept as
  // written) and a link (caption, address).
  function stop(lead, details, caption, href) {
    failed = true;
    status.textContent = '';
    var p = document.createElement('p');
    p.textContent = lead;
    status.appendChild(p);
    if (details) {
      var pre = document.createElement('pre');
      pre.textContent = details;
      status.appendChild(pre);
    }
    var a = document.createElement('a');
    a.textContent = caption;
    a.href = href;
    status.appendChild(a);
  }
  var here = location.pathname;
  function notLoaded(file, why) {
    if (failed) return;
    stop(word(file + ' を読み込めませんでした。', 'Could not load ' + file + '.'), why || '', word('もう一度', 'Try again'), location.href);
  }

  // Arguments: ?--seed=42&--autoplay gives "--seed 42 --autoplay". Parameters that do
  // not start with "--" are not ours (a link's tracking, say) and are left alone.
  var args = [];
  new URLSearchParams(location.search).forEach(function(value, key) {
    if (key.lastIndexOf('--', 0) !== 0) return;
    args.push(key);
    if (value) args.push(value);
  });

  // --replay names a file on the desktop and an address on the page (absolute, or
  // relative to the page): the ranking service's page links its rows so. The
  // recording is fetched while the program loads and written into its files before it
  // starts, where --replay then finds it; an address that gives no recording stops the
  // page with a word naming it, and the program never starts.
  var kReplayCopy = '/replay/recording.vrp';
  var replayAt = args.indexOf('--replay');
  var replay = Promise.resolve(null);
  if (replayAt >= 0 && replayAt + 1 < args.length) {
    var address = args[replayAt + 1];
    args[replayAt + 1] = kReplayCopy;
    replay = fetchRecording(address);
    replay.catch(function(why) {
      if (failed) return;
      stop(why, '', word('リプレイなしで開始', 'Start without the replay'), here);
    });
  }
  // The recording's bytes, or a rejection with the reason in plain words.
  function fetchRecording(address) {
    var shown = '"' + address + '"';
    var url;
    try {
      url = new URL(address, location.href);
    } catch (e) {
      return Promise.reject(word(shown + ' はアドレスではありません。', shown + ' is not an address.'));
    }
    if (url.protocol !== 'http:' && url.protocol !== 'https:') {
      return Promise.reject(word(shown + ' は http か https のアドレスではありません。',
                                 shown + ' is not an http or https address.'));
    }
    return fetch(url.href).then(function(response) {
      if (!response.ok) {
        throw word('リプレイを ' + shown + ' から読み込めませんでした (サーバーの答え: ' + response.status + ')。',
                   'Could not load the replay from ' + shown + ' (the server answered ' + response.status + ').');
      }
      return response.arrayBuffer();
    }, function() {
      throw word('リプレイを読み込むために ' + shown + ' に接続できませんでした。',
                 'Could not reach ' + shown + ' to load the replay.');
    }).then(function(buffer) {
      var bytes = new Uint8Array(buffer);
      var magic = 'VNTRRPLY';
      for (var i = 0; i < magic.length; ++i) {
        if (bytes[i] !== magic.charCodeAt(i)) {
          throw word(shown + ' が返したものは Vantir のリプレイではありません。',
                     'What ' + shown + ' gave is not a Vantir replay.');
        }
      }
      return bytes;
    });
  }

  // Sizes of files as the build knows them ("index.wasm:N"), for compressed answers.
  var knownBytes = {};
  (status.dataset.bytes || '').split(' ').forEach(function(entry) {
    var m = /^(.+):(\d+)$/.exec(entry);
    if (m) knownBytes[m[1]] = Number(m[2]);
  });
  // Progress over the two large files: bytes received of the bytes announced.
  var progress = {'index.wasm': [0, 0], 'index.data': [0, 0]};
  function showProgress() {
    if (failed) return;
    var loaded = 0, total = 0;
    for (var f in progress) { loaded += progress[f][0]; total += progress[f][1]; }
    var kb = Math.round(loaded / 1024) + ' kB';
    var loading = word('読み込み中… ', 'Loading… ');
    say(total ? loading + Math.min(100, Math.floor(100 * loaded / total)) + ' % (' + kb + ')' : loading + kb);
  }
  // The file's bytes, counted as they arrive.
  function fetchCounted(file) {
    return fetch(file).then(function(response) {
      if (!response.ok) throw new Error('HTTP ' + response.status);
      // A compressed answer announces its compressed size: the size the build wrote
      // into the page counts then (tools/web-precompress), else only bytes are counted.
      var total = response.headers.get('Content-Encoding') ? knownBytes[file] || 0
                                                            : Number(response.headers.get('Content-Length')) || 0;
      progress[file][1] = total;
      if (!response.body) return response.arrayBuffer();
      var reader = response.body.getReader(), chunks = [], loaded = 0;
      function next() {
        return reader.read().then(function(chunk) {
          if (chunk.done) {
            var bytes = new Uint8Array(loaded), at = 0;
            chunks.forEach(function(c) { bytes.set(c, at); at += c.length; });
            return bytes.buffer;
          }
          chunks.push(chunk.value);
          loaded += chunk.value.length;
          progress[file][0] = loaded;
          showProgress();
          return next();
        });
      }
      return next();
    });
  }
  var wasm = fetchCounted('index.wasm');
  wasm.catch(function(e) { notLoaded('index.wasm', e.message); });

  // The runtime's fetch of index.data reports its progress through setStatus and its
  // failure as an error thrown on the page.
  window.addEventListener('error', function(e) {
    var target = e.target;
    if (target && target.tagName === 'SCRIPT') return notLoaded(target.getAttribute('src'));
    if (e.message && /index\.data/.test(e.message)) notLoaded('index.data', e.message);
  }, true);

  window.Module = {
    arguments: args,
    print: function(text) { console.log(text); },
    printErr: function(text) { console.error(text); },
    setStatus: function(text) {
      var m = /\((\d+)\/(\d+)\)/.exec(text || '');
      if (!m) return;
      progress['index.data'] = [Number(m[1]), Number(m[2])];
      showProgress();
    },
    instantiateWasm: function(imports, receive) {
      wasm.then(function(bytes) { return WebAssembly.instantiate(bytes, imports); })
        .then(function(result) { receive(result.instance, result.module); },
              function(e) { if (!failed) notLoaded('index.wasm', String(e)); });
      return {};
    },
    // The program starts once the recording to replay is in its files; without it,
    // never (the page says why).
    preRun: [function() {
      Module.addRunDependency('replay');
      replay.then(function(bytes) {
        if (bytes) {
          Module.FS_createPath('/', 'replay', true, true);
          Module.FS_createDataFile('/replay', 'recording.vrp', bytes, true, false, false);
        }
        Module.removeRunDependency('replay');
      }, function() {});
    }],
    onRuntimeInitialized: function() {
      loading = false;
      if (!failed) say('');
    },
    onAbort: function(what) {
      if (!failed) stop(word(program + ' を開始できませんでした。', program + ' could not start.'), String(what || ''), word('もう一度', 'Try again'), location.href);
    },
  };

  document.addEventListener('vantir-ended', function(e) {
    var d = e.detail;
    if (d.status === 0 && !d.message) {
      stop(word(program + ' は終了しました。', program + ' has ended.'), '', word('もう一度', 'Start again'), location.href);
    } else if (d.status === 0) {
      stop('', d.message, word('開始', 'Start'), here);  // what the page takes (--help)
    } else {
      // The arguments were wrong: the way on is the page without them.
      stop(word(program + ' を開始できませんでした。', program + ' could not start.'), d.message, word('引数なしで開始', 'Start without arguments'), here);
    }
  });
  // A word for the player, above the game until closed.
  function notice(text) {
    var note = document.createElement('div');
    note.className = 'vantir-notice';
    note.setAttribute('role', 'status');
    note.textContent = text;
    var close = document.createElement('button');
    close.type = 'button';
    close.textContent = '×';
    close.title = word('閉じる', 'Close');
    close.onclick = function() { note.hidden = true; };
    note.appendChild(close);
    document.body.appendChild(note);
  }
  // What the program has to say, once.
  document.addEventListener('vantir-notice', function(e) { notice(e.detail); });
  // The browser's storage refuses to keep the ranking (host_storage.js), found as the
  // page starts or at a save: said once, in plain words.
  var refusalTold = false;
  document.addEventListener('vantir-storage-refused', function(e) {
    if (refusalTold) return;
    refusalTold = true;
    notice(e.detail === 'save'
      ? word('ブラウザーがランキングの保存を断りました (保存できる容量がないか、保存が許されていません)。' +
             'この結果も含めて、ランキングはこのページを閉じるまでの間だけ保たれます。',
             'The browser refused to store the ranking (no room is left for this page, or storing is not allowed). ' +
             'The ranking, this result included, is kept only until this page is closed.')
      : word('このブラウザーはランキングの保存を受け付けていません (保存できる容量がないか、保存が許されていません)。' +
             '遊べますが、ランキングはこのページを閉じるまでの間だけ保たれます。',
             'This browser does not let the page store the ranking (no room is left for it, or storing is not allowed). ' +
             'You can play, but the ranking is kept only until this page is closed.'));
  });
})();
