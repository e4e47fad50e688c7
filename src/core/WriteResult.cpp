/*
 * Sorts system errors into the few results a user can be told about, and turns a result into the
 * end of a German sentence. The two text functions word the same result differently, one for the
 * settings file and one for an autostart entry, and each has its own closing sentence for the
 * results without a case text.
 */
#include "WriteResult.h"

namespace kippwerk {

namespace {

// The folder of a path written with either kind of separator.
std::string_view FolderOf(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    // A bare file name lies in the current folder.
    if (separator == std::string_view::npos) return ".";
    // For "/x.ini" the separator is itself the folder and is kept, as the text would otherwise
    // name nothing; "/etc/x.ini" gives "/etc".
    return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

}  // namespace

WriteResult WriteResultOf(const std::error_code& error) {
    if (!error) return WriteResult::Written;
    // The portable condition lets codes of different platforms be compared with the same std::errc
    // values.
    const std::error_condition condition = error.default_error_condition();
    if (condition == std::errc::permission_denied ||
        condition == std::errc::operation_not_permitted ||
        condition == std::errc::read_only_file_system)
        return WriteResult::NoRights;
    if (condition == std::errc::no_space_on_device || condition == std::errc::file_too_large)
        return WriteResult::NoSpace;
    return WriteResult::Failed;
}

std::string SaveFailureText(WriteResult result, std::string_view path) {
    const std::string file(path);
    switch (result) {
        case WriteResult::NoRights:
            // Names the folder, not the file.
            return "der Ordner " + std::string(FolderOf(path)) + " ist nicht beschreibbar";
        case WriteResult::ReadOnlyFile:
            return file + " ist schreibgeschützt";
        case WriteResult::NoSpace:
            return "auf dem Datenträger ist kein Platz mehr für " + file;
        case WriteResult::Unreadable:
            return file + " ist nicht lesbar und bleibt, wie sie ist";
        // Every result is listed instead of using a default, so a compiler can warn about a new
        // one without a text.
        case WriteResult::Written:
        case WriteResult::Failed:
            break;
    }
    return file + " ist nicht beschreibbar";
}

std::string AutostartFailureText(WriteResult result, std::string_view location) {
    const std::string where(location);
    switch (result) {
        case WriteResult::NoSpace:
            return "auf dem Datenträger ist kein Platz mehr für " + where;
        case WriteResult::ReadOnlyFile:
            return "der Eintrag in " + where + " ist schreibgeschützt";
        // Failed has a text of its own here; the closing sentence is the one about missing rights,
        // which Written and Unreadable get as well.
        case WriteResult::Failed:
            return "Schreibfehler in " + where;
        case WriteResult::Written:
        case WriteResult::NoRights:
        case WriteResult::Unreadable:
            break;
    }
    return "keine Schreibrechte für " + where;
}

}  // namespace kippwerk
