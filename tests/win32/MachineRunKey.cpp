/*
 * Replaces the access list of the machine's Run key with a single entry for Everyone: read-only
 * while the object lives, full rights from the destructor on. Both changes go through the one
 * handle opened in the constructor, which proves the first with a second open for writing.
 */
#include "MachineRunKey.h"

#include <aclapi.h>

#include <string>

#include "Desktop.h"

namespace e2e {

namespace {

constexpr const wchar_t* kRunKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace

ReadOnlyMachineRunKey::ReadOnlyMachineRunKey() {
    // WRITE_DAC is asked for now because rights are checked when a key is opened: this handle can
    // still change the list after the key has become read-only.
    Check(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0,
                          KEY_READ | WRITE_DAC | READ_CONTROL, nullptr, &Key_,
                          nullptr) == ERROR_SUCCESS,
          "the machine's Run key cannot be opened");
    SetAccess(KEY_READ);
    HKEY probe = nullptr;
    // Only a fresh open is checked against the new list, so the probe cannot reuse Key_.
    const LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_SET_VALUE, &probe);
    if (probe) RegCloseKey(probe);
    Check(status == ERROR_ACCESS_DENIED,
          "the machine's Run key stays writable (" + std::to_string(status) + ")");
}

ReadOnlyMachineRunKey::~ReadOnlyMachineRunKey() {
    SetAccess(KEY_ALL_ACCESS);
    RegCloseKey(Key_);
}

void ReadOnlyMachineRunKey::SetAccess(DWORD rights) {
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone);
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = rights;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
    PACL acl = nullptr;
    SetEntriesInAclW(1, &access, nullptr, &acl);
    // The protected flag keeps inheritable entries of the parent key out, which could otherwise
    // grant writing again.
    SetSecurityInfo(Key_, SE_REGISTRY_KEY,
                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                    nullptr, acl, nullptr);
    LocalFree(acl);
    FreeSid(everyone);
}

}  // namespace e2e
