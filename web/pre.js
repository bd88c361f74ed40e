// Runs before the game's main(): the data folder /data lives in the browser's IndexedDB. It is
// read into memory before main starts, and written back after every save (the game's storage
// calls Module.pinwoodPersist after each atomic write) and when the page is hidden or closed.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  ENV['PINWOOD_DATA_DIR'] = '/data';
  FS.mkdir('/data');
  FS.mount(IDBFS, {}, '/data');
  addRunDependency('pinwood-data');
  FS.syncfs(true, function (err) {
    if (err) console.warn('pinwood: saved progress could not be read (' + err + '); starting fresh');
    removeRunDependency('pinwood-data');
  });
});

(function () {
  // One write-back at a time; requests made meanwhile are folded into one more.
  var busy = false, again = false;
  function persist() {
    if (busy) { again = true; return; }
    busy = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) console.error('pinwood: progress could not be saved (' + err + ')');
      if (again) { again = false; persist(); }
    });
  }
  Module['pinwoodPersist'] = persist;
  addEventListener('pagehide', persist);
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'hidden') persist();
  });
})();
