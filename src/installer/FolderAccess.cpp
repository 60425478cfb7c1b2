/*
 * Reads the owner and access list of a file or folder into plain structs, with SIDs as text, and
 * judges whether only given trustees are granted anything. ReadFolderAccess asks the system for
 * the security descriptor and owns it until DescribeSecurity has copied what it needs.
 * DescribeSecurity walks the entries in list order. GrantsOnly then works on that copy alone.
 * Failures to read the access list throw std::runtime_error with the system's error text.
 */
#include "installer/FolderAccess.h"

#include "os/windows/Wide.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace {

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

// A null SID gives an empty text rather than an error.
std::wstring SidText(PSID sid) {
    if (sid == nullptr) {
        return {};
    }
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text)) {
        throw std::runtime_error("SID ilegível: " + WindowsErrorText(GetLastError()));
    }
    // The system allocates the text; the unique_ptr frees it with LocalFree once the return has
    // copied it into a wstring, and also when that copy throws.
    const std::unique_ptr<wchar_t, LocalFreeDeleter> owned(text);
    return text;
}

} // namespace

FolderAccess DescribeSecurity(void* securityDescriptor) {
    FolderAccess access;
    PSID owner = nullptr;
    BOOL ownerDefaulted = FALSE;
    // A failure here leaves ownerSid empty instead of throwing; only an unreadable access list is
    // fatal.
    if (GetSecurityDescriptorOwner(securityDescriptor, &owner, &ownerDefaulted)) {
        access.ownerSid = SidText(owner);
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(securityDescriptor, &control, &revision)) {
        // If the control bits cannot be read, isProtected keeps its default, false.
        access.isProtected = (control & SE_DACL_PROTECTED) != 0;
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    if (!GetSecurityDescriptorDacl(securityDescriptor, &present, &dacl, &defaulted)) {
        throw std::runtime_error("Lista de acesso ilegível: " + WindowsErrorText(GetLastError()));
    }
    // A DACL that is present but null is a NULL DACL, which grants everyone everything; it and an
    // absent list both leave hasDacl false, and GrantsOnly refuses both.
    access.hasDacl = present && dacl != nullptr;
    if (!access.hasDacl) {
        return access;
    }
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        void* ace = nullptr;
        if (!GetAce(dacl, index, &ace)) {
            throw std::runtime_error("Lista de acesso ilegível: " +
                                     WindowsErrorText(GetLastError()));
        }
        const auto* header = static_cast<const ACE_HEADER*>(ace);
        AccessEntry entry;
        entry.flags = header->AceFlags;
        // The allow and deny entries without an object type share one layout.
        switch (header->AceType) {
        case ACCESS_ALLOWED_ACE_TYPE:
        case ACCESS_DENIED_ACE_TYPE: {
            auto* simple = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            entry.allows = header->AceType == ACCESS_ALLOWED_ACE_TYPE;
            entry.mask = simple->Mask;
            entry.sid = SidText(&simple->SidStart);
            break;
        }
        default:
            // A kind of entry not read here (object, callback): counted as one that allows an
            // unknown trustee, so that GrantsOnly never passes over it.
            entry.allows = true;
            break;
        }
        access.entries.push_back(std::move(entry));
    }
    return access;
}

FolderAccess ReadFolderAccess(const std::filesystem::path& path) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = GetNamedSecurityInfoW(
        path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
        nullptr, nullptr, nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) {
        throw std::runtime_error(WindowsErrorText(status));
    }
    const std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    return DescribeSecurity(descriptor);
}

bool GrantsOnly(const FolderAccess& access, const std::vector<std::wstring>& trustees) {
    if (!access.hasDacl) {
        return false;
    }
    // An access list with no entries passes, since nobody is granted anything. Example: entries
    // "allow user" and "deny Everyone" give true for trustees {user}, because the deny entry is
    // skipped and the allow entry's SID is in the list.
    return std::all_of(access.entries.begin(), access.entries.end(), [&](const AccessEntry& entry) {
        return !entry.allows ||
               std::find(trustees.begin(), trustees.end(), entry.sid) != trustees.end();
    });
}
