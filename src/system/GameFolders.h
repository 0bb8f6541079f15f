// Where the game's files live: the one rule that decides it, and the facts it needs.
#pragma once

#include <string>

// The two folders the game uses, each with a trailing separator.
struct TGameFolders {
  std::string Data;      // read: Data/, Sound/, Fonts/
  std::string Settings;  // read and written: Config.cfg
  bool operator==(const TGameFolders&) const = default;
};

// What the rule looks at, gathered by ReadFolderFacts (or made up by a test).
struct TFolderFacts {
  std::string ProgramDir;  // the running program's folder, with a trailing separator
  bool ProgramHoldsData =
      false;  // ProgramDir has Data/ beside the program (build tree, unpacked zip)
  bool ProgramDirWritable = false;
  std::string InstalledDataDir;  // the data folder of an installed game ("" when there is none)
  std::string XdgDataHome;       // $XDG_DATA_HOME (%APPDATA% on Windows), "" when unset
  std::string Home;              // $HOME (%USERPROFILE% on Windows)
};

// A game whose folder holds its data and can be written keeps everything there, as it always
// has. An installed game (read-only program folder, data in <prefix>/share/gulpwater) reads its
// data from there and keeps Config.cfg in $XDG_DATA_HOME/gulpwater/, falling back to
// ~/.local/share/gulpwater/ when the variable is unset or not an absolute path (and in its own
// folder when there is no home either, where the save then fails and says so). A game found with
// no data anywhere keeps to its own folder, so that the error names the place it looked.
TGameFolders LocateGameFolders(const TFolderFacts& facts);

// The facts of this machine for the program in programDir (with a trailing separator).
TFolderFacts ReadFolderFacts(const std::string& programDir);

// The folders of the running program, with the settings folder created when it is missing.
TGameFolders GameFolders();
