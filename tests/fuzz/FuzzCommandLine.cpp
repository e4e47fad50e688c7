// Any command line: never a crash; quotes never reach an argument, and without
// quotes an argument is one run of characters above code 32.

#include <cstdlib>
#include <string>

#include "CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string line(reinterpret_cast<const char*>(data), size);
    for (int index = 0; index < 4; ++index) {
        const std::string argument = kippwerk::CommandLineArgument(line, index);
        if (argument.find('"') != std::string::npos) std::abort();
        if (argument.find('\0') != std::string::npos) std::abort();
        if (line.find('"') == std::string::npos) {
            for (char c : argument)
                if (static_cast<unsigned char>(c) <= 32) std::abort();
            if (!argument.empty() && line.find(argument) == std::string::npos) std::abort();
        }
        kippwerk::ParseStartSwitch(argument);
    }
    return 0;
}
