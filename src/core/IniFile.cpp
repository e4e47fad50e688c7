/*
 * Lays typed values over a store that only knows text. Reads of integers and switches go through
 * ReadString, so its length cut applies before parsing; their writes go through WriteString, where
 * a refusal by the store becomes an exception.
 */
#include "IniFile.h"

#include "IniInteger.h"

namespace kippwerk {

std::string TIniFile::ReadString(std::string_view section, std::string_view key) {
    std::string value = Store_->ReadString(section, key);
    if (value.size() > kMaxValueLength) value.resize(kMaxValueLength);
    return value;
}

std::int32_t TIniFile::ReadInteger(std::string_view section, std::string_view key,
                                   std::int32_t dflt) {
    // A missing key reads as an empty string, which does not parse, so it gives the default just
    // as a malformed value does.
    return ParseIniInteger(ReadString(section, key)).value_or(dflt);
}

bool TIniFile::ReadBool(std::string_view section, std::string_view key, bool dflt) {
    // The default travels as 1 or 0; "-1" reads as true, while "yes" does not parse and gives the
    // default.
    return ReadInteger(section, key, dflt ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
    if (!Store_->WriteString(section, key, value))
        throw EIniFileException("Unable to write to " + Store_->FileName(),
                                Store_->WhyNotWritten());
}

void TIniFile::WriteStrings(std::span<const ProfileWrite> writes) {
    if (!Store_->WriteStrings(writes))
        throw EIniFileException("Unable to write to " + Store_->FileName(),
                                Store_->WhyNotWritten());
}

void TIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value) {
    WriteString(section, key, FormatIniInteger(value));
}

void TIniFile::WriteBool(std::string_view section, std::string_view key, bool value) {
    WriteString(section, key, value ? "1" : "0");
}

}  // namespace kippwerk
