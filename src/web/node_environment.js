// kestrion-cli under Node: the program sees the process's environment (its
// locale, HOME, WINEPREFIX) as a native program does.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (const name of Object.keys(process.env)) {
    ENV[name] = process.env[name];
  }
});
