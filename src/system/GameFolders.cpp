// Where the game's files live (see GameFolders.h); the machine's facts come from the system seam.
#include "system/GameFolders.h"

#include "system/SystemFiles.h"

namespace {

std::string WithSeparator(std::string dir) {
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir;
}

bool IsAbsolute(const std::string& p) {
  return (!p.empty() && (p[0] == '/' || p[0] == '\\')) ||
         (p.size() > 2 && p[1] == ':' && (p[2] == '/' || p[2] == '\\'));
}

}  // namespace

TGameFolders LocateGameFolders(const TFolderFacts& f) {
  const std::string program = WithSeparator(f.ProgramDir);
  if (f.ProgramHoldsData && f.ProgramDirWritable) return {program, program};
  std::string user;
  if (IsAbsolute(f.XdgDataHome))
    user = WithSeparator(f.XdgDataHome) + "gulpwater/";
  else if (!f.Home.empty())
    user = WithSeparator(f.Home) + ".local/share/gulpwater/";
  // Without any home for the settings, the save fails where the player can see it, and the game
  // still plays with its data.
  const std::string settings = user.empty() ? program : user;
  if (f.ProgramHoldsData) return {program, settings};
  if (!f.InstalledDataDir.empty()) return {WithSeparator(f.InstalledDataDir), settings};
  return {program, program};
}

TFolderFacts ReadFolderFacts(const std::string& programDir) {
  TFolderFacts f;
  f.ProgramDir = WithSeparator(programDir);
  f.ProgramHoldsData = IsRegularFile(f.ProgramDir + "Data/MData.dxg");
  f.ProgramDirWritable = FolderWritable(f.ProgramDir);
  const std::string installed = WithSeparator(f.ProgramDir + GW_DATA_DIR_FROM_PROGRAM);
  if (IsRegularFile(installed + "Data/MData.dxg")) f.InstalledDataDir = installed;
  f.XdgDataHome = UserDataHome();
  f.Home = HomeFolder();
  return f;
}

TGameFolders GameFolders() {
  TGameFolders folders = LocateGameFolders(ReadFolderFacts(ExecutableFolder()));
  // A missing folder would make the first save fail; a failure here shows up as that save's.
  if (folders.Settings != folders.Data) MakeFolders(folders.Settings);
  return folders;
}
