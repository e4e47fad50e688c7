/*
 * Splits a command line by walking it from its beginning at each call, and maps one argument to a
 * start switch.
 */
#include "CommandLine.h"

namespace kippwerk {

namespace {
bool IsSeparator(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code >= 1 && code <= 32;
}
}  // namespace

std::string CommandLineArgument(std::string_view commandLine, int index) {
    std::size_t pos = 0;
    const std::size_t end = commandLine.size();
    for (int current = 0;; ++current) {
        // Skip separators and pairs of quotes that open an argument, so that an
        // empty quoted argument does not count.
        for (;;) {
            while (pos < end && IsSeparator(commandLine[pos])) ++pos;
            // In the line kw "" /KippSet, index 1 gives /KippSet, since the empty pair is stepped
            // over.
            if (pos + 1 < end && commandLine[pos] == '"' && commandLine[pos + 1] == '"')
                pos += 2;
            else
                break;
        }
        // A negative index also ends here, as current never matches it.
        if (pos >= end || commandLine[pos] == '\0') return {};
        std::string argument;
        while (pos < end && !IsSeparator(commandLine[pos]) && commandLine[pos] != '\0') {
            // Quotes may open in mid-argument: a"b c"d gives ab cd. An unclosed quote runs to the
            // end of the line or to a zero byte.
            if (commandLine[pos] == '"') {
                ++pos;
                while (pos < end && commandLine[pos] != '"' && commandLine[pos] != '\0')
                    argument += commandLine[pos++];
                if (pos < end && commandLine[pos] == '"') ++pos;
            } else {
                argument += commandLine[pos++];
            }
        }
        if (current == index) return argument;
    }
}

StartSwitch ParseStartSwitch(std::string_view argument1) {
    if (argument1 == "/KippSetAndTerminate") return StartSwitch::KippSetAndTerminate;
    if (argument1 == "/KippSet") return StartSwitch::KippSet;
    return StartSwitch::None;
}

}  // namespace kippwerk
