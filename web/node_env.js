// The test programs of the browser build run under node: they see the environment ctest gives them
// (RUSHVALE_SOURCE_DIR, temporary folders), as the desktop's do.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) {
    ENV[name] = process.env[name];
  }
});
