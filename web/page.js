// The game's page code, run inside targetshot.js before the program starts (--pre-js):
//  - the saved files under /data (the saved values, the tournament service's store and replays) are
//    kept in the browser's IndexedDB: read back before main runs, written after every change;
//  - sound starts on the first touch, click or key (browsers keep audio suspended until then);
//  - the page's visibility and focus go to the program as the window's focus;
//  - the canvas's drawing buffer is kept at its CSS size times the device pixel ratio.
// Messages go to the page through window.tsShell (web/shell.html); nothing is logged on success.

// Called by SDL's emscripten audio with the context it made; set below.
var autoResumeAudioContext = function () {};

(function () {
  'use strict';
  if (typeof window !== 'object' || typeof document !== 'object') return;

  var shell = window.tsShell || {
    started: function () {}, isStarted: function () { return true; }, fail: function () {},
    notice: function () {}, clearNotice: function () {}, setDetail: function () {},
    say: function (key) { return key; }, text: function (key) { return key; }, gameLanguage: function () {}
  };
  // The page's words in its language (web/shell.html keeps them).
  var say = shell.say, text = shell.text;

  // An error as a player can read it, without a closing full stop (the message adds its own).
  function describe(e) {
    var text;
    if (!e) text = shell.text('unknownError');
    else if (typeof e === 'string') text = e;
    else if (e.name === 'QuotaExceededError') text = shell.text('quotaFull');
    else if (e.name && e.name !== 'Error' && e.message) text = e.name + ': ' + e.message;
    else text = e.message || e.name || String(e);
    return String(text).replace(/[.\s]+$/, '');
  }

  // ------------------------------------------------------------------------------ saved files

  // Every file and folder under /data is one record keyed by its path: { dir, mode, mtime, contents }.
  // Our own small store rather than IDBFS: its sync reports a failed or aborted transaction (a full
  // quota) as nothing at all, and the page must say when progress is not being saved.
  var ROOT = '/data';
  var DB_NAME = 'targetshot';
  var STORE = 'files';
  var POLL_MS = 250;
  var ANSWER_MS = 15000;  // a write not answered by then is reported on the page

  var storage = {
    db: null,
    enabled: false,   // false: the game runs without saving (said so on the page)
    saved: {},        // path -> { dir, mtime, size } as last written to the database
    busy: false,      // one write at a time
    again: false,     // a write was asked for while one was running
    failedSig: null,  // the state whose write failed; tried again when the files change
    writes: 0, failures: 0, lastError: '',
    lastWriteMs: 0, lastWriteBytes: 0   // the last finished write: its time and the bytes it stored
  };

  function openDatabase(done) {
    var factory = null, req;
    try { factory = window.indexedDB; } catch (e) { return done(e); }
    if (!factory) return done(new Error(text('noIndexedDb')));
    try { req = factory.open(DB_NAME, 1); } catch (e) { return done(e); }
    var answered = false;
    function answer(err, db) { if (!answered) { answered = true; done(err, db); } }
    req.onupgradeneeded = function () {
      if (!req.result.objectStoreNames.contains(STORE)) req.result.createObjectStore(STORE);
    };
    req.onsuccess = function () {
      var db = req.result;
      // Another page upgrading or the user clearing the site's data: let go, reopen on the next write.
      db.onversionchange = function () { db.close(); if (storage.db === db) storage.db = null; };
      db.onclose = function () { if (storage.db === db) storage.db = null; };
      answer(null, db);
    };
    req.onerror = function (e) { if (e && e.preventDefault) e.preventDefault(); answer(req.error || new Error(text('noOpen'))); };
    req.onblocked = function () { shell.setDetail(say('waitingOther')); };
  }

  // Every entry under /data now: path -> { dir, mode, mtime (ms), size }.
  function scan() {
    var out = {};
    var todo = [ROOT];
    while (todo.length) {
      var dir = todo.pop();
      var names;
      try { names = FS.readdir(dir); } catch (e) { continue; }
      for (var i = 0; i < names.length; ++i) {
        if (names[i] === '.' || names[i] === '..') continue;
        var path = dir + '/' + names[i];
        var st;
        try { st = FS.stat(path); } catch (e) { continue; }
        var isDir = FS.isDir(st.mode);
        if (!isDir && !FS.isFile(st.mode)) continue;
        // SQLite's write-ahead-log index: rebuilt from the log when it is missing, rewritten on
        // every commit. Not worth keeping.
        if (!isDir && /-shm$/.test(names[i])) continue;
        out[path] = { dir: isDir, mode: st.mode, mtime: st.mtime.getTime(), size: isDir ? 0 : st.size };
        if (isDir) todo.push(path);
      }
    }
    return out;
  }

  function signature(entries) {
    var keys = Object.keys(entries).sort();
    var parts = [];
    for (var i = 0; i < keys.length; ++i) {
      var e = entries[keys[i]];
      parts.push(keys[i] + ':' + e.mtime + ':' + e.size);
    }
    return parts.join('|');
  }

  function changed(a, b) { return !b || a.dir !== b.dir || a.mtime !== b.mtime || a.size !== b.size; }

  // Reads every saved record into /data. Runs before main, holding the program back until done.
  // done(err, opened): opened tells a database that could not be opened from one that could not be read.
  function loadSaved(done) {
    openDatabase(function (err, db) {
      if (err) return done(err, false);
      storage.db = db;
      var tx, records = [], keys = [];
      try {
        tx = db.transaction([STORE], 'readonly');
        var cursor = tx.objectStore(STORE).openCursor();
        cursor.onsuccess = function () {
          var c = cursor.result;
          if (!c) return;
          keys.push(String(c.key));
          records.push(c.value);
          c.continue();
        };
      } catch (e) { return done(e, true); }
      tx.onabort = tx.onerror = function (e) {
        if (e && e.preventDefault) e.preventDefault();
        done(tx.error || new Error(text('readingFailed')), true);
        tx.onabort = tx.onerror = tx.oncomplete = null;
      };
      tx.oncomplete = function () {
        try {
          // Folders before their files: a path sorts after its folder's.
          var order = keys.map(function (k, i) { return i; }).sort(function (x, y) { return keys[x] < keys[y] ? -1 : keys[x] > keys[y] ? 1 : 0; });
          for (var n = 0; n < order.length; ++n) {
            var path = keys[order[n]], rec = records[order[n]];
            if (!rec || path.indexOf(ROOT + '/') !== 0) continue;
            if (rec.dir) {
              FS.mkdirTree(path);
            } else {
              FS.mkdirTree(path.substring(0, path.lastIndexOf('/')));
              FS.writeFile(path, rec.contents instanceof Uint8Array ? rec.contents : new Uint8Array(rec.contents || []));
              if (rec.mode) FS.chmod(path, rec.mode);
            }
            FS.utime(path, rec.mtime, rec.mtime);
          }
          storage.saved = scan();
        } catch (e) { return done(e, true); }
        done(null, true);
      };
    });
  }

  // Writes what changed under /data since the last write, in one transaction: all of it or none.
  function save(force) {
    if (!storage.enabled) return;
    if (storage.busy) { storage.again = true; return; }
    var now = scan();
    var put = [], del = [];
    for (var p in now) {
      var was = storage.saved[p];
      // Written again within the same millisecond as the last write: the time alone would not show
      // it next time, so give the file a later one.
      if (was && !now[p].dir && was.mtime === now[p].mtime && was.size !== now[p].size) {
        try { FS.utime(p, was.mtime + 1, was.mtime + 1); now[p].mtime = was.mtime + 1; } catch (e) {}
      }
      if (changed(now[p], was)) put.push(p);
    }
    for (var q in storage.saved) if (!now[q]) del.push(q);
    if (!put.length && !del.length) return;
    var sig = signature(now);
    if (!force && sig === storage.failedSig) return;  // the same state failed: wait for a change

    storage.busy = true;
    var finished = false, began = performance.now(), bytes = 0;
    // A storage that takes this long is said to be failing; its real answer still settles it.
    var timer = setTimeout(function () {
      if (!finished) shell.notice(say('saveSlow', { seconds: ANSWER_MS / 1000 }));
    }, ANSWER_MS);
    function finish(err) {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      storage.busy = false;
      if (err) {
        storage.failures++;
        storage.failedSig = sig;
        storage.lastError = describe(err);
        shell.notice(say('saveFailed', { why: storage.lastError }));
      } else {
        storage.writes++;
        storage.lastWriteMs = performance.now() - began;
        storage.lastWriteBytes = bytes;
        storage.saved = now;
        storage.failedSig = null;
        storage.lastError = '';
        shell.clearNotice();
      }
      if (storage.again) { storage.again = false; save(false); }
    }

    withDatabase(function (err, db) {
      if (err) return finish(err);
      var tx;
      try {
        tx = db.transaction([STORE], 'readwrite');
        var store = tx.objectStore(STORE);
        // The contents are read now, all in this one task, so the files written belong together.
        for (var i = 0; i < put.length; ++i) {
          var e = now[put[i]];
          var rec = e.dir ? { dir: true, mode: e.mode, mtime: e.mtime }
                          : { dir: false, mode: e.mode, mtime: e.mtime, contents: FS.readFile(put[i]) };
          if (rec.contents) bytes += rec.contents.byteLength;
          store.put(rec, put[i]);
        }
        for (var j = 0; j < del.length; ++j) store.delete(del[j]);
      } catch (e) {
        if (tx) { try { tx.abort(); } catch (ignored) {} }
        return finish(e);
      }
      tx.oncomplete = function () { finish(null); };
      // A full quota arrives as an abort of the whole transaction, other failures as errors first.
      tx.onabort = function () { finish(tx.error || new Error(text('writeCancelled'))); };
      tx.onerror = function (ev) { if (ev && ev.target && ev.target.error) storage.lastError = describe(ev.target.error); };
    });
  }

  function withDatabase(done) {
    if (storage.db) return done(null, storage.db);
    openDatabase(function (err, db) {
      if (!err) storage.db = db;
      done(err, db);
    });
  }

  Module['preRun'] = Module['preRun'] || [];
  if (typeof Module['preRun'] === 'function') Module['preRun'] = [Module['preRun']];
  Module['preRun'].push(function () {
    try { FS.mkdir(ROOT); } catch (e) {}
    addRunDependency('ts-saved-files');
    shell.setDetail(say('reading'));
    loadSaved(function (err, opened) {
      if (err) {
        // Without what was saved before, writing would replace it with a fresh start: no saving.
        storage.enabled = false;
        shell.notice(say(opened ? 'readFailed' : 'noStorage', { why: describe(err) }));
      } else {
        storage.enabled = true;
        setInterval(function () { save(false); }, POLL_MS);
      }
      shell.setDetail(say('starting'));
      removeRunDependency('ts-saved-files');
    });
  });

  // ----------------------------------------------------------------------------- sound

  // SDL opens one AudioContext (Module.SDL2.audioContext) before the player has touched anything,
  // so it starts suspended. Its own unlock listens for touchstart, which does not count as a user
  // gesture on phones, and only once; this one resumes on every gesture until the context runs.
  var GESTURES = ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'keydown', 'click'];
  var audio = { armed: false, hidden: false };

  function audioContext() { return Module['SDL2'] && Module['SDL2'].audioContext; }

  // Only with the page's user activation: a resume without one is refused and the browser says so
  // in the console. (A touch's pointerdown and touchstart do not activate; its pointerup does.)
  function activated() { return !navigator.userActivation || navigator.userActivation.hasBeenActive; }

  function resumeAudio() {
    var ctx = audioContext();
    if (!ctx || audio.hidden) return;
    if (ctx.state === 'running' || !activated()) return;
    try {
      var p = ctx.resume();
      if (p && typeof p.then === 'function') p.then(function () {}, function () {});
    } catch (e) {}
  }

  function onGesture() {
    resumeAudio();
    var ctx = audioContext();
    if (ctx && ctx.state === 'running') disarm();
  }
  function arm() {
    if (audio.armed) return;
    audio.armed = true;
    for (var i = 0; i < GESTURES.length; ++i) window.addEventListener(GESTURES[i], onGesture, { capture: true, passive: true });
  }
  function disarm() {
    if (!audio.armed) return;
    audio.armed = false;
    for (var i = 0; i < GESTURES.length; ++i) window.removeEventListener(GESTURES[i], onGesture, { capture: true, passive: true });
  }
  arm();

  // SDL's audio hands its new context to this name; its own version listens for touchstart, once.
  autoResumeAudioContext = function (ctx) { watchAudio(ctx); };

  var watchedContext = null;
  function watchAudio(made) {
    var ctx = made || audioContext();
    if (!ctx || ctx === watchedContext) return;
    watchedContext = ctx;
    // Suspended again by the system (a call, another app's sound): the next touch brings it back.
    ctx.addEventListener('statechange', function () {
      if (ctx.state === 'running') disarm();
      else if (!audio.hidden) arm();
    });
    if (ctx.state !== 'running') {
      arm();
      // A touch on the loading screen already counts: the page has had its gesture.
      resumeAudio();
    }
  }

  // ----------------------------------------------------------------------------- focus

  // A hidden tab stops the browser's frames, so the program would only hear of it on return; the
  // program is told at once (Module._ts_page_focus), and the saved files are written right after,
  // while the page may still be closed. Sound stops while hidden.
  var page = { visible: !document.hidden, focused: true };

  function tellFocus() {
    var f = Module['_ts_page_focus'];
    if (typeof f === 'function' && runtimeInitialized) {
      try { f(page.visible ? 1 : 0, page.focused ? 1 : 0); } catch (e) { if (e !== 'unwind') throw e; }
    }
  }

  document.addEventListener('visibilitychange', function () {
    page.visible = !document.hidden;
    audio.hidden = !page.visible;
    var ctx = audioContext();
    if (ctx) {
      try {
        if (!page.visible && ctx.state === 'running') ctx.suspend();
        else if (page.visible) { resumeAudio(); if (ctx.state !== 'running') arm(); }
      } catch (e) {}
    }
    tellFocus();
    if (!page.visible) save(true);
  });
  window.addEventListener('blur', function () { page.focused = false; tellFocus(); });
  window.addEventListener('focus', function () { page.focused = true; tellFocus(); });
  window.addEventListener('pagehide', function () { save(true); });

  // ----------------------------------------------------------------------------- canvas size

  // SDL sizes the drawing buffer on the window's resize event. Orientation changes and device
  // pixel ratio changes (zoom, another screen) do not always come with one at the right moment:
  // when the buffer no longer matches, the resize is sent again.
  // The canvas is laid out in whole CSS pixels: SDL keeps the window's size as integers, so a
  // fractional layout size (a zoomed desktop page) would make the game draw a pixel or two short of
  // the buffer. Runs before SDL's own resize listener, which then reads this size.
  function fitCanvas() {
    var canvas = Module['canvas'];
    if (!canvas) return;
    var w = Math.max(1, Math.floor(window.innerWidth || document.documentElement.clientWidth || 1));
    var h = Math.max(1, Math.floor(window.innerHeight || document.documentElement.clientHeight || 1));
    if (canvas.style.width !== w + 'px') canvas.style.width = w + 'px';
    if (canvas.style.height !== h + 'px') canvas.style.height = h + 'px';
  }
  fitCanvas();
  window.addEventListener('resize', fitCanvas);

  // Each mismatch is sent once: SDL rounds the ratio to a float, so a pixel's difference can stay,
  // and setting the buffer's size again would clear it (a flicker) for nothing.
  var lastMismatch = '';
  function checkCanvas() {
    var canvas = Module['canvas'];
    if (!canvas || !shell.isStarted()) return;
    fitCanvas();
    var r = canvas.getBoundingClientRect();
    var dpr = window.devicePixelRatio || 1;
    var w = Math.floor(r.width * dpr), h = Math.floor(r.height * dpr);
    if (Math.abs(w - canvas.width) <= 1 && Math.abs(h - canvas.height) <= 1) return;
    var mismatch = w + 'x' + h + ' ' + canvas.width + 'x' + canvas.height;
    if (mismatch === lastMismatch) return;
    lastMismatch = mismatch;
    window.dispatchEvent(new Event('resize'));
  }
  function checkSoon() { setTimeout(checkCanvas, 100); setTimeout(checkCanvas, 400); }
  window.addEventListener('orientationchange', checkSoon);
  if (window.screen && screen.orientation && screen.orientation.addEventListener) screen.orientation.addEventListener('change', checkSoon);
  (function watchRatio() {
    if (!window.matchMedia) return;
    var mq = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
    var again = function () { checkSoon(); watchRatio(); };
    if (mq.addEventListener) mq.addEventListener('change', again, { once: true });
  })();
  setInterval(function () { checkCanvas(); watchAudio(); }, 500);

  // ----------------------------------------------------------------------------- start

  Module['postRun'] = Module['postRun'] || [];
  if (typeof Module['postRun'] === 'function') Module['postRun'] = [Module['postRun']];
  Module['postRun'].push(function () {
    watchAudio();
    // main has returned: without a frame loop the game will never show anything.
    if (typeof Browser === 'object' && !Browser.mainLoop.func && window.Module && window.Module.onGameExited) window.Module.onGameExited();
  });

  // For the page's own checks (and the browser tests): what the saving has done so far.
  Module['tsPage'] = {
    saveNow: function () { save(true); },
    // Bit 1: visible, bit 2: focused (as the page's own events said).
    pageState: function () { return (page.visible ? 1 : 0) | (page.focused ? 2 : 0); },
    storage: function () {
      return { enabled: storage.enabled, busy: storage.busy, writes: storage.writes, failures: storage.failures, lastError: storage.lastError,
               lastWriteMs: Math.round(storage.lastWriteMs * 10) / 10, lastWriteBytes: storage.lastWriteBytes };
    },
    started: function () { shell.started(); watchAudio(); },
    // The game's saved "Language" (0 EN, 1 RU, 2 DE, 3 ES), told by the program when it changes.
    gameLanguage: function (index) { shell.gameLanguage(index); },
    audioState: function () { var c = audioContext(); return c ? c.state : 'none'; }
  };
})();
