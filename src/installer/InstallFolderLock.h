#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

// Why the install folder was refused or could not be made private. what() is the text the person
// installing reads, in Portuguese (UTF-8).
class InstallFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SID, as text, of the user this process runs as: the one installing.
std::wstring CurrentUserSid();

// SYSTEM, the Administrators group and the user given: the only trustees of the install folder,
// and the only owners accepted for what is already in it.
std::vector<std::wstring> InstallFolderTrustees(const std::wstring& userSid);

// The install folder's security, in SDDL: an access list that does not inherit from the parent
// folder and gives the trustees above full control, passed on to every file and folder within.
std::wstring InstallFolderSddl(const std::wstring& userSid);

// What LockInstallFolder checks before it changes anything, changing nothing: throws
// InstallFolderError when it would refuse the folder. Returns whether the folder exists. The
// installer asks it when the folder is chosen, so that another may be chosen at once.
bool CheckInstallFolder(const std::filesystem::path& folder);

// Makes the folder the agent is installed into private to the installing user, before anything is
// written there:
// - a folder that does not exist is made (its missing parents as usual) with that security;
// - a folder that exists must be empty or an earlier install (it holds the agent's program or its
//   uninstaller), and it and everything in it must be owned by a trustee: the owner of a file may
//   always change its access list. Its access list is then replaced, and the files and folders in
//   it go back to inheriting it alone;
// - the folder's disk must keep access lists (not FAT, exFAT), and afterwards nobody but the
//   trustees may be granted anything on the folder.
// Throws InstallFolderError otherwise; a folder it made is removed again.
void LockInstallFolder(const std::filesystem::path& folder);
