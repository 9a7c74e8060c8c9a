// The page around the game: one tab at a time, saves kept in the browser's storage, the phone's
// screen, touch, tilt and gestures, full screen, a lost drawing context, and installing for offline.
'use strict';
(function () {
  const SAVE_DIR = '/save';          // the game's data directory: progress, settings, replays, ghosts
  const GAME_DATA = '/game/data';    // the packed tracks, cars and ads
  const TAB_LOCK = 'rushvale-game';
  const canvas = document.getElementById('canvas');
  const notice = document.getElementById('notice');

  function say(text) {
    notice.textContent = text;
    notice.classList.add('shown');
  }
  function unsay() {
    notice.classList.remove('shown');
  }

  // --- one tab ----------------------------------------------------------------------------------
  // Each tab would hold a private copy of the saves, and the last one to store them would win: a
  // second tab is refused before it reads anything. The lock is the browser's (Web Locks), held for
  // the tab's life; without it, a BroadcastChannel asks whether a tab answers.
  function claimTab() {
    if (navigator.locks && navigator.locks.request) {
      return new Promise((resolve) => {
        navigator.locks.request(TAB_LOCK, {ifAvailable: true}, (lock) => {
          resolve(lock !== null);
          return lock === null ? undefined : new Promise(() => {});
        }).catch(() => resolve(true));
      });
    }
    if ('BroadcastChannel' in window) {
      const channel = new BroadcastChannel(TAB_LOCK);
      let answered = false;
      channel.onmessage = (e) => {
        if (e.data === 'anyone?' && !answered) {
          channel.postMessage('playing');
        } else if (e.data === 'playing') {
          answered = true;
        }
      };
      channel.postMessage('anyone?');
      return new Promise((resolve) => setTimeout(() => resolve(!answered), 300));
    }
    return Promise.resolve(true);
  }

  // --- saves --------------------------------------------------------------------------------------
  // The game writes into an in-memory file system mounted with IDBFS, which keeps it in IndexedDB.
  // The files there are looked at after every frame (a few stat calls); whatever changed since the
  // last look is written to IndexedDB at once, in one transaction of just those files, so that a
  // claim is stored within a frame or two of being made. Also every few seconds, and when the page is
  // hidden or closed.
  //
  // What changed is told by each file's own count of writes and truncations, and its node (a file
  // replaced through a rename is a new one), beside its size and time. Size and time alone miss a
  // rewrite of the same size within one tick of the browser's clock, which privacy settings make as
  // coarse as 100 ms: the progress file keeps its size when a value in it changes.
  const saves = {entries: null, pending: 0, stored: 0, lastStored: 0, error: null};

  function countWrites() {
    const write = FS.write;
    FS.write = function (stream) {
      const written = write.apply(this, arguments);
      if (stream && stream.node) {
        stream.node.rvWrites = (stream.node.rvWrites || 0) + 1;
      }
      return written;
    };
    const truncate = FS.truncate;
    FS.truncate = function (path) {
      const result = truncate.apply(this, arguments);
      try {
        const node = typeof path === 'string' ? FS.lookupPath(path, {follow: true}).node : path;
        node.rvWrites = (node.rvWrites || 0) + 1;
      } catch (e) { /* the truncation itself reported what was wrong */ }
      return result;
    };
  }

  function saveEntries() {
    const entries = new Map();
    const walk = (dir) => {
      let names;
      try {
        names = FS.readdir(dir);
      } catch (e) {
        return;
      }
      for (const name of names) {
        if (name === '.' || name === '..') {
          continue;
        }
        const path = dir + '/' + name;
        const st = FS.stat(path);
        if (FS.isDir(st.mode)) {
          entries.set(path, 'dir');
          walk(path);
        } else if (FS.isFile(st.mode)) {
          const node = FS.lookupPath(path).node;
          entries.set(path, st.size + ':' + st.mtime.getTime() + ':' + node.id + ':' + (node.rvWrites || 0));
        }
      }
    };
    walk(SAVE_DIR);
    return entries;
  }

  function storeEntries(changed, removed) {
    IDBFS.getDB(SAVE_DIR, (err, db) => {
      if (err) {
        saves.error = String(err);
        console.error('rushvale: the browser\'s storage cannot be opened: ' + err);
        return;
      }
      const transaction = db.transaction([IDBFS.DB_STORE_NAME], 'readwrite');
      const store = transaction.objectStore(IDBFS.DB_STORE_NAME);
      saves.pending += 1;
      transaction.oncomplete = () => {
        saves.pending -= 1;
        saves.stored += 1;
        saves.lastStored = performance.now();
      };
      transaction.onerror = transaction.onabort = () => {
        saves.pending -= 1;
        saves.error = String(transaction.error);
        console.error('rushvale: the saves could not be stored in the browser: ' + transaction.error);
        // Looked at again at the next frame: everything is written anew then.
        saves.entries = new Map();
      };
      // Folders before what they hold, so that a page reading them back can make each file's folder.
      for (const path of [...changed].sort()) {
        IDBFS.loadLocalEntry(path, (e, entry) => {
          if (!e) {
            IDBFS.storeRemoteEntry(store, path, entry, () => {});
          }
        });
      }
      for (const path of removed) {
        IDBFS.removeRemoteEntry(store, path, () => {});
      }
    });
  }

  function storeIfChanged() {
    if (typeof FS === 'undefined' || saves.entries === null) {
      return;
    }
    const now = saveEntries();
    const changed = [];
    const removed = [];
    for (const [path, what] of now) {
      if (saves.entries.get(path) !== what) {
        changed.push(path);
      }
    }
    for (const path of saves.entries.keys()) {
      if (!now.has(path)) {
        removed.push(path);
      }
    }
    saves.entries = now;
    if (changed.length > 0 || removed.length > 0) {
      storeEntries(changed, removed);
    }
  }

  function pageLeaving() {
    if (Module.calledRun && Module._rv_web_hidden) {
      Module._rv_web_hidden();
    }
    storeIfChanged();
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') {
      pageLeaving();
    }
  });
  window.addEventListener('pagehide', pageLeaving);
  setInterval(storeIfChanged, 3000);

  // --- the phone's screen -------------------------------------------------------------------------
  function sceneName() {
    return Module.calledRun ? UTF8ToString(Module._rv_web_scene()) : '';
  }
  // A race is played sideways: where the browser allows it (full screen, on a phone) the screen is
  // held in landscape during races and let go again in the menus.
  let lockedForRace = false;
  function followScene() {
    const racing = sceneName().startsWith('Gameplay');
    if (racing === lockedForRace || !screen.orientation || !document.fullscreenElement) {
      return;
    }
    lockedForRace = racing;
    if (racing && screen.orientation.lock) {
      screen.orientation.lock('landscape').catch(() => {});
    } else if (!racing && screen.orientation.unlock) {
      screen.orientation.unlock();
    }
  }
  setInterval(followScene, 500);

  // The first touches: full screen on a phone, and the permissions only a tap may ask for.
  let motionAsked = false;
  canvas.addEventListener('pointerdown', (e) => {
    if (e.pointerType === 'touch' && !document.fullscreenElement && document.documentElement.requestFullscreen) {
      document.documentElement.requestFullscreen({navigationUI: 'hide'}).then(followScene).catch(() => {});
    }
    if (!motionAsked) {
      motionAsked = true;
      askForMotion();
    }
  });
  // No page gestures over the game: long-press menus, pinch zoom, double-tap zoom, pull to refresh.
  for (const type of ['contextmenu', 'gesturestart', 'gesturechange', 'dblclick', 'selectstart']) {
    document.addEventListener(type, (e) => e.preventDefault(), {passive: false});
  }
  document.addEventListener('touchmove', (e) => e.preventDefault(), {passive: false});

  // --- reminders ----------------------------------------------------------------------------------
  // The game reminds the player to come back a day after a launch, through the browser's
  // notifications. The permission is asked once the player has raced: at their first touch or key on
  // the results of a race, never as the page opens. Browsers let a page ask only at a touch or key,
  // and hide the prompt of a page that asks at once. A prompt left unanswered is shown again no sooner
  // than a week later; an answer is the browser's to keep.
  const REMINDERS_ASKED = 'rushvale-reminders-asked';
  const ASK_AGAIN_MS = 7 * 24 * 3600 * 1000;
  function askForReminders() {
    if (!('Notification' in window) || typeof Notification.requestPermission !== 'function' ||
        Notification.permission !== 'default' || sceneName() !== 'Complete') {
      return;
    }
    let last = 0;
    try {
      last = Number(localStorage.getItem(REMINDERS_ASKED)) || 0;
      if (Date.now() - last < ASK_AGAIN_MS) {
        return;
      }
      localStorage.setItem(REMINDERS_ASKED, String(Date.now()));
    } catch (e) { /* no storage (a private window): asked once per page */ }
    try {
      // Older browsers answer through the callback only, and return nothing.
      const answer = Notification.requestPermission(() => {});
      if (answer && typeof answer.catch === 'function') {
        answer.catch(() => {});
      }
    } catch (e) { /* refused outright: nothing to ask */ }
  }
  window.addEventListener('pointerup', askForReminders);
  window.addEventListener('keydown', askForReminders);

  // --- tilt ---------------------------------------------------------------------------------------
  // devicemotion gives the device's reaction to gravity in m/s^2 along its own (portrait) axes; the
  // game wants gravity in g along the screen's axes as the player holds it, flat being (0, 0, -1).
  // `degrees`: how far the screen's content is turned from the device's upright (portrait) position,
  // 90 for landscape with the device's top to the left, 270 (or -90) with it to the right.
  function screenGravity(g, degrees) {
    const a = degrees * Math.PI / 180;
    const sx = g.x * Math.cos(a) - g.y * Math.sin(a);
    const sy = g.x * Math.sin(a) + g.y * Math.cos(a);
    const G = 9.80665;
    return [-sx / G, -sy / G, -g.z / G];
  }
  window.rvScreenGravity = screenGravity;  // for the browser test
  function onMotion(e) {
    const g = e.accelerationIncludingGravity;
    // Some browsers send events without readings (a desktop, a permission not given): NaN or null.
    if (!g || !Number.isFinite(g.x) || !Number.isFinite(g.y) || !Number.isFinite(g.z) || !Module.calledRun) {
      return;
    }
    const degrees = screen.orientation ? screen.orientation.angle : (window.orientation || 0);
    const [x, y, z] = screenGravity(g, degrees);
    Module._rv_web_acceleration(x, y, z);
  }
  function askForMotion() {
    // iOS asks the player, and only from a tap.
    if (typeof DeviceMotionEvent !== 'undefined' && typeof DeviceMotionEvent.requestPermission === 'function') {
      DeviceMotionEvent.requestPermission().then((answer) => {
        if (answer === 'granted') {
          window.addEventListener('devicemotion', onMotion);
        }
      }).catch(() => {});
    }
  }
  window.addEventListener('devicemotion', onMotion);

  // --- a lost drawing context ---------------------------------------------------------------------
  // The game's textures and buffers go with the context, so a restored one starts the page anew,
  // after the saves are stored.
  canvas.addEventListener('webglcontextlost', (e) => {
    e.preventDefault();
    say('The graphics were lost (the browser took them back). Rushvale starts again once they return…');
  });
  canvas.addEventListener('webglcontextrestored', () => {
    pageLeaving();
    setTimeout(() => location.reload(), 300);
  });

  // --- the game -----------------------------------------------------------------------------------
  // ?args=... runs a command line instead of the game, e.g. `?args=--replay /save/replays/F.rvr --headless`
  // checks a recording kept in this browser; its exit status lands in Module.rvExitStatus.
  const commandLine = (new URLSearchParams(location.search).get('args') || '').split(' ').filter(Boolean);
  const Module = window.Module = {
    canvas: canvas,
    arguments: commandLine,
    preRun: [function () {
      countWrites();
      FS.mkdir(SAVE_DIR);
      FS.mount(IDBFS, {}, SAVE_DIR);
      ENV.RUSHVALE_DATA_DIR = SAVE_DIR;
      ENV.RUSHVALE_GAME_DATA = GAME_DATA;
      addRunDependency('rushvale-saves');
      FS.syncfs(true, (err) => {
        if (err) {
          console.error('rushvale: the saves could not be read from the browser: ' + err);
        }
        saves.entries = saveEntries();
        removeRunDependency('rushvale-saves');
      });
    }],
    postRun: [unsay],
    postMainLoop: storeIfChanged,
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => say('Rushvale stopped: ' + what + '. Reload the page to play again.'),
    rvGameOver: () => {
      pageLeaving();
      say('Rushvale has ended. Reload the page to play again.');
    },
    // Reminders: the browser's notifications where the player allowed them for this page (asked
    // after a race, above, or in the browser's site settings); otherwise the console says the
    // reminder was not shown.
    rvNotify: (title, text) => {
      if (!('Notification' in window) || Notification.permission !== 'granted') {
        console.info('rushvale: the reminder "' + title + '" is not shown: this page may not show notifications');
        return;
      }
      const options = {body: text, icon: 'icons/rushvale-192.png'};
      try {
        new Notification(title, options);
      } catch (e) {
        // A phone's browser shows notifications only through the service worker.
        if (navigator.serviceWorker) {
          navigator.serviceWorker.ready.then((r) => r.showNotification(title, options))
            .catch((err) => console.warn('rushvale: the reminder could not be shown: ' + err));
        }
      }
    },
    rvSaves: saves,
  };

  if (!window.WebGL2RenderingContext) {
    say('Rushvale needs WebGL 2, which this browser does not have.');
    return;
  }
  claimTab().then((mine) => {
    if (!mine) {
      say('Rushvale is already open in another tab. Play there, or close it and reload this page.');
      window.rvRefused = true;
      return;
    }
    const script = document.createElement('script');
    script.src = 'rushvale.js';
    script.onerror = () => say('Rushvale could not be loaded. Check the connection and reload the page.');
    document.body.appendChild(script);
  });

  if ('serviceWorker' in navigator) {
    window.addEventListener('load', () => {
      navigator.serviceWorker.register('sw.js').catch((e) => console.warn('rushvale: no offline copy: ' + e));
    });
  }
})();
