/*
 * Checks a chosen install folder and makes it private to the installing user, SYSTEM and
 * Administrators. CheckInstallFolder only reads: the disk keeps access lists, the path is a real
 * folder and not a link, the folder is empty or an earlier install, and everything in it is owned
 * by a trustee. LockInstallFolder runs those checks, then either replaces the access list of an
 * existing folder or creates the folder with a protected descriptor built from SDDL. It then
 * checks ownership and grants again, and removes any folders it made if that check throws. Every
 * refusal is an InstallFolderError with text for the person installing.
 */
#include "installer/InstallFolderLock.h"

#include "installer/FolderAccess.h"
#include "os/windows/Wide.h"

#include <algorithm>
#include <memory>
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>

namespace {

// What an earlier install leaves in the folder, whatever else the agent and its viewer wrote
// there. The installer's own names.
const wchar_t* const kEarlierInstallMarks[] = {L"servidor-impressao.exe", L"Desinstalar.exe"};

// Compared as text with what ReadFolderAccess returns, so they must match the form
// ConvertSidToStringSidW produces.
const wchar_t kSystemSid[] = L"S-1-5-18";
const wchar_t kAdministratorsSid[] = L"S-1-5-32-544";

// UTF-8, because InstallFolderError's text is UTF-8.
std::string Quoted(const std::filesystem::path& path) {
    return "\"" + Utf8FromWide(path.wstring()) + "\"";
}

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};

// A security descriptor made from SDDL, with its access list.
class SecurityDescriptor {
public:
    // The system allocates the descriptor, and m_descriptor frees it with LocalFree. m_dacl points
    // inside that memory, so it is valid only while this object lives.
    explicit SecurityDescriptor(const std::wstring& sddl) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                  &descriptor, nullptr)) {
            throw InstallFolderError("Não foi possível compor a lista de acesso da pasta: " +
                                     WindowsErrorText(GetLastError()));
        }
        m_descriptor.reset(descriptor);
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        GetSecurityDescriptorDacl(descriptor, &present, &m_dacl, &defaulted);
    }

    PSECURITY_DESCRIPTOR get() const { return m_descriptor.get(); }
    PACL dacl() const { return m_dacl; }

private:
    std::unique_ptr<void, LocalFreeDeleter> m_descriptor;
    PACL m_dacl = nullptr;
};

// Ordinal comparison that ignores case, independent of locale: "DESINSTALAR.EXE" matches the mark
// "Desinstalar.exe".
bool SameName(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Calls back with each entry of a folder, "." and ".." left out.
template <typename Visit> void ForEachEntry(const std::filesystem::path& folder, Visit visit) {
    WIN32_FIND_DATAW found;
    // ERROR_FILE_NOT_FOUND from the "*" pattern means there is nothing to list, so the folder
    // counts as empty.
    const HANDLE first = FindFirstFileW((folder / L"*").c_str(), &found);
    if (first == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND) {
            return;
        }
        throw InstallFolderError("Não foi possível ler a pasta " + Quoted(folder) + ": " +
                                 WindowsErrorText(error));
    }
    const std::unique_ptr<void, FindCloser> search(first);
    // do-while because FindFirstFileW has already filled found with the first entry. The walk
    // stops at the first FindNextFileW that returns false.
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..") {
            visit(found);
        }
    } while (FindNextFileW(search.get(), &found));
}

void RequireDiskWithAccessLists(const std::filesystem::path& folder) {
    wchar_t volume[MAX_PATH + 1] = {};
    DWORD flags = 0;
    // MAX_PATH leaves room in the buffer for the terminator.
    if (!GetVolumePathNameW(folder.c_str(), volume, MAX_PATH) ||
        !GetVolumeInformationW(volume, nullptr, 0, nullptr, nullptr, &flags, nullptr, 0)) {
        throw InstallFolderError("Não foi possível ler o disco da pasta " + Quoted(folder) + ": " +
                                 WindowsErrorText(GetLastError()));
    }
    if ((flags & FILE_PERSISTENT_ACLS) == 0) {
        throw InstallFolderError("A pasta " + Quoted(folder) +
                                 " fica num disco que não guarda permissões (FAT, exFAT ou "
                                 "compartilhamento de rede): outros usuários poderiam trocar o "
                                 "programa. Escolha uma pasta num disco NTFS.");
    }
}

// The owner counts because the owner of a file may always change its access list. Read failures
// are rewrapped, so callers only see InstallFolderError.
void RequireTrustedOwner(const std::filesystem::path& path,
                         const std::vector<std::wstring>& trustees) {
    FolderAccess access;
    try {
        access = ReadFolderAccess(path);
    } catch (const std::runtime_error& error) {
        throw InstallFolderError("Não foi possível ler as permissões de " + Quoted(path) + ": " +
                                 error.what());
    }
    if (std::find(trustees.begin(), trustees.end(), access.ownerSid) == trustees.end()) {
        throw InstallFolderError(Quoted(path) +
                                 " pertence a outro usuário, que poderia trocá-lo depois da "
                                 "instalação. Escolha uma pasta nova ou vazia.");
    }
}

// Everything within the folder, and the folder itself, owned by a trustee; no links to elsewhere.
void RequireTrustedTree(const std::filesystem::path& folder,
                        const std::vector<std::wstring>& trustees) {
    RequireTrustedOwner(folder, trustees);
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& found) {
        const std::filesystem::path path = folder / found.cFileName;
        // Links are refused before any recursion, so the walk never follows a junction out of the
        // folder.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            throw InstallFolderError(Quoted(path) +
                                     " leva a outro lugar (link ou junção). Escolha uma pasta "
                                     "nova ou vazia.");
        }
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            // The recursive call first checks the subfolder's own owner, then its contents.
            RequireTrustedTree(path, trustees);
        } else {
            RequireTrustedOwner(path, trustees);
        }
    });
}

// An existing folder is taken when it is empty or an earlier install, never a folder of other
// things whose permissions would change under their owner's feet.
void RequireEmptyOrEarlierInstall(const std::filesystem::path& folder) {
    bool empty = true;
    bool earlierInstall = false;
    ForEachEntry(folder, [&](const WIN32_FIND_DATAW& found) {
        empty = false;
        // Only files count as marks, so a subfolder named "Desinstalar.exe" does not make the
        // folder an earlier install.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            for (const wchar_t* mark : kEarlierInstallMarks) {
                earlierInstall = earlierInstall || SameName(found.cFileName, mark);
            }
        }
    });
    // Example: a folder holding only "notes.txt" is refused, while one holding "Desinstalar.exe"
    // beside other files is taken.
    if (!empty && !earlierInstall) {
        throw InstallFolderError("A pasta " + Quoted(folder) +
                                 " já existe e guarda outros arquivos. Escolha uma pasta nova ou "
                                 "vazia para o Servidor de impressão remota.");
    }
}

// Makes the folder's missing parents as usual and the folder itself with the security given;
// returns what it made, the folder last.
std::vector<std::filesystem::path> MakeFolder(const std::filesystem::path& folder,
                                              const SecurityDescriptor& security) {
    std::vector<std::filesystem::path> missing;
    // Walks up while the path does not exist. It stops at the root, whose relative path is empty.
    // Example: for C:\A\B\C where only C:\A exists, missing becomes [C:\A\B\C, C:\A\B], then
    // reversed to [C:\A\B, C:\A\B\C].
    for (std::filesystem::path path = folder;
         path.has_relative_path() && GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
         path = path.parent_path()) {
        missing.push_back(path);
    }
    std::reverse(missing.begin(), missing.end());
    std::vector<std::filesystem::path> made;
    SECURITY_ATTRIBUTES attributes{sizeof attributes, security.get(), FALSE};
    for (const auto& path : missing) {
        // Only the target folder gets the protected descriptor; the parents it makes get the
        // default, inherited security.
        if (!CreateDirectoryW(path.c_str(), path == folder ? &attributes : nullptr)) {
            const DWORD error = GetLastError();
            // Undoes deepest first, because RemoveDirectoryW removes only empty folders.
            for (auto undo = made.rbegin(); undo != made.rend(); ++undo) {
                RemoveDirectoryW(undo->c_str());
            }
            throw InstallFolderError("Não foi possível criar a pasta " + Quoted(path) + ": " +
                                     WindowsErrorText(error));
        }
        made.push_back(path);
    }
    return made;
}

void ReplaceAccessList(const std::filesystem::path& folder, const SecurityDescriptor& security) {
    std::wstring name = folder.wstring();
    // The folder's own list first, then the tree's: the reset also takes away the entries set on
    // the files and folders within, and lets them inherit the new list. Wine has no tree reset
    // (it reports success and does nothing), and its SetNamedSecurityInfoW adds the parent's
    // entries whatever it is asked, so the folder's list is written as a whole descriptor.
    DWORD status = ERROR_SUCCESS;
    if (!SetFileSecurityW(name.c_str(), DACL_SECURITY_INFORMATION, security.get())) {
        status = GetLastError();
    } else {
        // PROTECTED stops inheritance from the parent. KeepExplicit FALSE strips explicit entries
        // from everything within. name.data() is passed because the function takes a non-const
        // string.
        status = TreeResetNamedSecurityInfoW(
            name.data(), SE_FILE_OBJECT,
            DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
            security.dacl(), nullptr, FALSE, nullptr, ProgressInvokeNever, nullptr);
    }
    if (status != ERROR_SUCCESS) {
        throw InstallFolderError("Não foi possível restringir o acesso à pasta " + Quoted(folder) +
                                 " ao seu usuário: " + WindowsErrorText(status));
    }
}

} // namespace

std::wstring CurrentUserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        throw InstallFolderError("Não foi possível saber qual é o seu usuário: " +
                                 WindowsErrorText(GetLastError()));
    }
    const std::unique_ptr<void, HandleCloser> owned(token);
    DWORD size = 0;
    // A first call with no buffer only reports the size needed. A size still zero means the query
    // itself failed.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    wchar_t* text = nullptr;
    if (size == 0 || !GetTokenInformation(token, TokenUser, buffer.data(), size, &size) ||
        !ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        throw InstallFolderError("Não foi possível saber qual é o seu usuário: " +
                                 WindowsErrorText(GetLastError()));
    }
    // The text was allocated by the system, so it is freed with LocalFree after the return copies
    // it.
    const std::unique_ptr<wchar_t, LocalFreeDeleter> ownedText(text);
    return text;
}

std::vector<std::wstring> InstallFolderTrustees(const std::wstring& userSid) {
    // The order here is also the order of the entries in the SDDL.
    return {userSid, kSystemSid, kAdministratorsSid};
}

std::wstring InstallFolderSddl(const std::wstring& userSid) {
    // D:P protected list; A allow, OICI to files and folders within, FA full control.
    std::wstring sddl = L"D:P";
    for (const std::wstring& trustee : InstallFolderTrustees(userSid)) {
        sddl += L"(A;OICI;FA;;;" + trustee + L")";
    }
    return sddl;
}

bool CheckInstallFolder(const std::filesystem::path& folder) {
    // The user is looked up first, so a failure there throws before any disk check.
    const std::vector<std::wstring> trustees = InstallFolderTrustees(CurrentUserSid());
    // The disk check comes before the existence test, so it also covers a folder still to be made.
    RequireDiskWithAccessLists(folder);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    // Any failure of GetFileAttributesW is read as "does not exist"; the caller then makes the
    // folder.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return false;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw InstallFolderError(Quoted(folder) + " é um arquivo, não uma pasta.");
    }
    // A folder that is itself a link is refused before its contents are walked.
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        throw InstallFolderError(Quoted(folder) +
                                 " leva a outro lugar (link ou junção). Escolha uma pasta nova "
                                 "ou vazia.");
    }
    RequireEmptyOrEarlierInstall(folder);
    RequireTrustedTree(folder, trustees);
    return true;
}

void LockInstallFolder(const std::filesystem::path& folder) {
    const std::wstring user = CurrentUserSid();
    const std::vector<std::wstring> trustees = InstallFolderTrustees(user);
    // The descriptor is built before anything is changed, so an SDDL failure leaves the disk
    // untouched.
    const SecurityDescriptor security(InstallFolderSddl(user));
    std::vector<std::filesystem::path> made;
    // For an existing folder, made stays empty, so the cleanup below never deletes a folder the
    // installer did not create.
    if (CheckInstallFolder(folder)) {
        ReplaceAccessList(folder, security);
    } else {
        made = MakeFolder(folder, security);
    }
    try {
        // Again now that nobody else may add anything: what came in meanwhile counts too.
        RequireTrustedTree(folder, trustees);
        // The access list is read back from disk, which catches a disk that accepted the list but
        // did not keep it.
        if (!GrantsOnly(ReadFolderAccess(folder), trustees)) {
            throw InstallFolderError("A pasta " + Quoted(folder) +
                                     " continua aberta a outros usuários: o disco não aceitou "
                                     "a lista de acesso. Escolha outra pasta.");
        }
    } catch (...) {
        // Deepest first. A made folder that now holds files fails RemoveDirectoryW and stays.
        for (auto undo = made.rbegin(); undo != made.rend(); ++undo) {
            RemoveDirectoryW(undo->c_str());
        }
        // Rethrows the original exception unchanged, so its type and text reach the caller.
        throw;
    }
}
