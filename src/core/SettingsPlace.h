#pragma once
// Where the Windows program keeps its settings file.

namespace kippwerk {

enum class SettingsPlace {
    BesideExecutable,  // "<title>.ini" in the executable's folder: portable use
    UserAppData,       // "%APPDATA%\<title>\<title>.ini"
};

// A file beside the executable is always used, even one that cannot be
// written. Without one, a folder that cannot be written (a standard user's
// Program Files) sends the file to the user's application data, where it is known.
SettingsPlace ChooseSettingsPlace(bool fileBesideExecutable, bool executableFolderWritable,
                                  bool appDataKnown);

}  // namespace kippwerk
