/*
 * Derives a lock file name from a display string. DisplayKey reduces the string to host and
 * number, or encodes it whole when it does not have that shape; InstanceLockName then shortens a
 * long key and puts the fixed prefix in front.
 */
#include "InstanceLockName.h"

#include <cstdint>

namespace kippwerk {

namespace {

constexpr std::size_t kLongestKey = 64;

bool IsPlain(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

std::string Encoded(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Read as unsigned, so that bytes above 0x7F still give table indexes from 0 to 15. "/"
    // becomes "%2F", and "%" itself is encoded too.
    for (unsigned char c : text) {
        if (IsPlain(c)) {
            encoded += static_cast<char>(c);
        } else {
            encoded += '%';
            encoded += kHex[c >> 4];
            encoded += kHex[c & 0xF];
        }
    }
    return encoded;
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::string Hash(std::string_view text) {
    std::uint64_t hash = 0xCBF29CE484222325u;  // FNV-1a
    for (unsigned char c : text) hash = (hash ^ c) * 0x100000001B3u;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (int shift = 60; shift >= 0; shift -= 4) hex += kHex[(hash >> shift) & 0xF];
    return hex;
}

// "[host]:number[.screen]" as the host and the display number without leading zeros.
std::string DisplayKey(std::string_view display) {
    // The last colon counts, since a host may hold colons itself: "::1:0" splits into "::1" and
    // "0".
    const std::size_t colon = display.rfind(':');
    if (colon == std::string_view::npos) return Encoded(display);
    const std::string_view host = display.substr(0, colon);
    std::string_view number = display.substr(colon + 1);
    // Without a dot, find gives npos and substr keeps the whole number.
    number = number.substr(0, number.find('.'));
    if (!AllDigits(number)) return Encoded(display);
    while (number.size() > 1 && number.front() == '0') number.remove_prefix(1);
    if (host.empty() || host == "unix") return std::string(number);
    return Encoded(host) + "-" + std::string(number);
}

}  // namespace

std::string InstanceLockName(std::string_view display) {
    std::string key = DisplayKey(display);
    // 47 characters, the "-" and 16 hash digits make exactly 64. The hash is taken from the uncut
    // display string, so long names with the same beginning stay apart.
    if (key.size() > kLongestKey) key = key.substr(0, kLongestKey - 17) + "-" + Hash(display);
    return std::string(kInstanceLockName) + "-" + key;
}

}  // namespace kippwerk
