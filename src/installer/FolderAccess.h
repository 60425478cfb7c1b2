#pragma once

#include <filesystem>
#include <string>
#include <vector>

// One entry of an access list, as Windows keeps it; SIDs in their text form ("S-1-5-18").
struct AccessEntry {
    bool allows = false; // an "allow" entry; otherwise one that denies
    unsigned flags = 0;  // inheritance: OBJECT_INHERIT_ACE, CONTAINER_INHERIT_ACE, INHERITED_ACE...
    unsigned long mask = 0;
    std::wstring sid;
};

// Who owns a file or folder and who may use it.
struct FolderAccess {
    std::wstring ownerSid;
    bool hasDacl = false;     // without one (a NULL DACL), everyone may do everything
    bool isProtected = false; // not inheriting from the parent folder
    std::vector<AccessEntry> entries;
};

// The owner and access list of a file or folder, through GetNamedSecurityInfoW. Throws
// std::runtime_error with the system's reason when they cannot be read.
FolderAccess ReadFolderAccess(const std::filesystem::path& path);

// The same, of a security descriptor in memory (a PSECURITY_DESCRIPTOR).
FolderAccess DescribeSecurity(void* securityDescriptor);

// True when nobody but the trustees given is allowed anything: every "allow" entry names one of
// them, and there is an access list (no DACL grants everyone everything).
bool GrantsOnly(const FolderAccess& access, const std::vector<std::wstring>& trustees);
