// Runs before the game starts (emcc --pre-js). The game's files come with the page as
// share/gulpwater/ (an installed game's layout); Config.cfg lives in the player's data folder,
// which is kept in the browser's IndexedDB: read back before the game starts, and written there
// again whenever a save has moved a new Config.cfg into place.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.XDG_DATA_HOME = "/settings";
  FS.mkdir("/settings");
  let kept = true;
  try {
    FS.mount(IDBFS, {}, "/settings");
  } catch (e) {
    kept = false;
    console.warn("Gulpwater: settings will not be kept (" + e + ")");
  }
  if (!kept) return;
  addRunDependency("gw-settings");
  FS.syncfs(true, function (err) {
    if (err) console.warn("Gulpwater: the kept settings could not be read (" + err + ")");
    removeRunDependency("gw-settings");
  });
  // Saves are atomic (a new file moved over the old one), so a move into the folder is a save.
  // One write to IndexedDB at a time; a save during one is written right after it.
  let writing = false, again = false;
  function keep() {
    if (writing) { again = true; return; }
    writing = true;
    FS.syncfs(false, function (err) {
      if (err) console.warn("Gulpwater: the settings could not be kept (" + err + ")");
      writing = false;
      if (again) { again = false; keep(); }
      else if (Module.onSettingsKept) Module.onSettingsKept();
    });
  }
  const rename = FS.rename;
  FS.rename = function (from, to) {
    const r = rename.apply(this, arguments);
    if (String(to).startsWith("/settings/")) keep();
    return r;
  };
});
