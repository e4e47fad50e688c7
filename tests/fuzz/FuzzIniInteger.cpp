// Any text as an integer value: never a crash, and a parsed value written
// back reads as the same value.

#include <cstdlib>
#include <string>

#include "IniInteger.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto value = kippwerk::ParseIniInteger(text);
    if (value && kippwerk::ParseIniInteger(kippwerk::FormatIniInteger(*value)) != value)
        std::abort();
    // Decimal texts must agree with the C library wherever both take them.
    if (value && !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
        text.size() < 18 && std::strtoll(text.c_str(), nullptr, 10) != *value)
        std::abort();
    return 0;
}
