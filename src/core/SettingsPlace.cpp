/*
 * Settles on the executable's folder if one of three conditions holds, and on application data
 * only otherwise.
 */
#include "SettingsPlace.h"

namespace kippwerk {

SettingsPlace ChooseSettingsPlace(bool fileBesideExecutable, bool executableFolderWritable,
                                  bool appDataKnown) {
    if (fileBesideExecutable || executableFolderWritable || !appDataKnown)
        return SettingsPlace::BesideExecutable;
    return SettingsPlace::UserAppData;
}

}  // namespace kippwerk
