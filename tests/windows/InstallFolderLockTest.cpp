// The installer's helper, which makes the install folder private to the installing user: the
// access list it composes, the check of what it reads back, and what it does with real folders
// and as the program the installer runs. Under Wine a folder's access list is kept as its Unix
// permissions: what is read back is the owner and the Unix bits (no Administrators entry, no
// protection flag), which is still enough to see a folder open to everyone become closed.
#include "installer/InstallFolderLock.h"

#include "InstallerHelperRun.h"
#include "installer/FolderAccess.h"
#include "os/windows/Wide.h"
#include "support/FileContent.h"
#include "support/TemporaryDirectory.h"

#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <map>
#include <memory>
#include <windows.h>
// After windows.h, which it needs.
#include <sddl.h>

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const std::wstring kHelper = WideFromUtf8(AGENT_LOCK_INSTALL_FOLDER);

struct LocalFreeDeleter {
    void operator()(void* memory) const { LocalFree(memory); }
};

FolderAccess DescribeSddl(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        throw std::runtime_error("bad SDDL in the test: " + Utf8FromWide(sddl));
    }
    const std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    return DescribeSecurity(descriptor);
}

bool IsPrivate(const std::filesystem::path& folder) {
    return GrantsOnly(ReadFolderAccess(folder), InstallFolderTrustees(CurrentUserSid()));
}

TEST(InstallFolderSecurityTest, IsProtectedFullControlForTheThreeTrusteesInheritedBelow) {
    const std::wstring user = CurrentUserSid();
    ASSERT_THAT(Utf8FromWide(user), HasSubstr("S-1-5-"));
    const FolderAccess access = DescribeSddl(InstallFolderSddl(user));
    EXPECT_TRUE(access.hasDacl);
    EXPECT_TRUE(access.isProtected);
    std::vector<std::wstring> trustees;
    for (const AccessEntry& entry : access.entries) {
        SCOPED_TRACE(Utf8FromWide(entry.sid));
        EXPECT_TRUE(entry.allows);
        EXPECT_EQ(entry.mask, static_cast<unsigned long>(FILE_ALL_ACCESS));
        // Files and folders within inherit it; the folder itself is covered too.
        EXPECT_EQ(entry.flags, static_cast<unsigned>(OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
        trustees.push_back(entry.sid);
    }
    EXPECT_THAT(trustees, ElementsAre(user, L"S-1-5-18", L"S-1-5-32-544"));
}

// A descriptor whose access list is missing altogether (a NULL DACL), which lets everyone do
// everything. Made by hand: Wine reads "D:NO_ACCESS_CONTROL" as an empty list instead.
FolderAccess DescribeNullDacl() {
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    return DescribeSecurity(&descriptor);
}

TEST(GrantsOnlyTest, PassesNoGrantToAnyoneElse) {
    const std::wstring user = CurrentUserSid();
    const std::wstring ours = L"(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;FA;;;" + user + L")";
    const struct {
        const char* name;
        FolderAccess access;
        bool only;
    } cases[] = {
        {"the install folder's list", DescribeSddl(L"D:P" + ours), true},
        {"Authenticated Users may modify, inherited from C:\\",
         DescribeSddl(L"D:AI" + ours + L"(A;OICIID;0x1301bf;;;AU)"), false},
        {"Everyone may read", DescribeSddl(L"D:P" + ours + L"(A;;0x1200a9;;;WD)"), false},
        {"Users may read", DescribeSddl(L"D:P" + ours + L"(A;OICI;FR;;;BU)"), false},
        {"the creator of what is made within", DescribeSddl(L"D:P" + ours + L"(A;OICIIO;FA;;;CO)"),
         false},
        {"Everyone denied", DescribeSddl(L"D:P(D;;FA;;;WD)" + ours), true},
        {"an empty list: nobody", DescribeSddl(L"D:P"), true},
        {"no list at all: everyone, everything", DescribeNullDacl(), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(GrantsOnly(test.access, InstallFolderTrustees(user)), test.only);
    }
}

// A folder as the person installing finds it, and what must hold after the helper ran on it.
struct FolderCase {
    const char* name;
    std::function<void(const std::filesystem::path&)> prepare; // nullptr: no folder there
    const char* refusal;                                       // nullptr: taken
};

// A folder that everyone may read and enter, as one inherits under C:\ (whatever the umask under
// which Wine makes folders).
void MakeOpenFolder(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    const std::wstring sddl =
        L"D:(A;OICI;FA;;;" + CurrentUserSid() + L")(A;OICI;0x1200a9;;;WD)(A;OICI;FA;;;SY)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                                     &descriptor, nullptr));
    const std::unique_ptr<void, LocalFreeDeleter> owned(descriptor);
    ASSERT_TRUE(SetFileSecurityW(folder.c_str(), DACL_SECURITY_INFORMATION, descriptor))
        << GetLastError();
    ASSERT_FALSE(IsPrivate(folder)) << "the case must start from a folder others may read";
}

const FolderCase kFolderCases[] = {
    {"a folder and its parent that do not exist", nullptr, nullptr},
    {"an empty folder others may read", MakeOpenFolder, nullptr},
    {"an earlier install, with the user's settings and documents",
     [](const std::filesystem::path& folder) {
         MakeOpenFolder(folder);
         std::filesystem::create_directory(folder / "PDF");
         WriteFileBytes(folder / "servidor-impressao.exe", "MZ antigo");
         WriteFileBytes(folder / "App.ini", "[PARAMETROS]\r\nCNPJ=12345678000195\r\n");
         WriteFileBytes(folder / "PDF" / "documento.pdf", "%PDF-1.4");
     },
     nullptr},
    {"a folder of other things",
     [](const std::filesystem::path& folder) {
         MakeOpenFolder(folder);
         WriteFileBytes(folder / "Notas.txt", "de outra pessoa");
     },
     "já existe e guarda outros arquivos"},
    {"a file of that name",
     [](const std::filesystem::path& folder) {
         std::filesystem::create_directories(folder.parent_path());
         WriteFileBytes(folder, "não é uma pasta");
     },
     "é um arquivo, não uma pasta"},
};

// The reason a call gives, empty when it takes the folder.
std::string Refusal(const std::function<void()>& call) {
    try {
        call();
    } catch (const InstallFolderError& error) {
        return error.what();
    }
    return {};
}

// The check that the installer asks when the folder is chosen gives the lock's verdict and changes
// nothing; then the lock.
TEST(LockInstallFolderTest, TakesNewEmptyOrEarlierInstallFoldersAndRefusesOthers) {
    for (const FolderCase& test : kFolderCases) {
        SCOPED_TRACE(test.name);
        TemporaryDirectory root;
        const std::filesystem::path folder = root.path() / u8"Programas" / u8"Impressão";
        std::map<std::filesystem::path, std::string> before;
        if (test.prepare) {
            test.prepare(folder);
            for (const auto& entry :
                 std::filesystem::recursive_directory_iterator(folder.parent_path())) {
                if (entry.is_regular_file()) {
                    before[entry.path()] = ReadFileBytes(entry.path());
                }
            }
        }
        const bool existed = std::filesystem::exists(folder);
        const std::string checked = Refusal([&] { CheckInstallFolder(folder); });
        EXPECT_EQ(std::filesystem::exists(folder), existed) << "the check made or removed it";
        if (std::filesystem::is_directory(folder)) {
            EXPECT_FALSE(IsPrivate(folder)) << "the check changed the folder's permissions";
        }
        const std::string locked = Refusal([&] { LockInstallFolder(folder); });
        EXPECT_EQ(checked, locked) << "the check and the lock disagree";
        if (test.refusal == nullptr) {
            EXPECT_EQ(locked, "");
            ASSERT_TRUE(std::filesystem::is_directory(folder));
            EXPECT_TRUE(IsPrivate(folder));
            EXPECT_EQ(ReadFolderAccess(folder).ownerSid, CurrentUserSid());
        } else {
            EXPECT_THAT(locked, HasSubstr(test.refusal));
            EXPECT_THAT(locked, HasSubstr(Utf8FromWide(folder.wstring())));
            if (std::filesystem::is_directory(folder)) {
                EXPECT_FALSE(IsPrivate(folder)) << "a refused folder keeps its permissions";
            }
        }
        // Whatever was there stays as it was.
        for (const auto& [path, content] : before) {
            EXPECT_EQ(ReadFileBytes(path), content) << path.string();
        }
    }
}

// The helper as the installer runs it: its status, and why in the report file.
HelperRun RunHelper(const std::wstring& arguments, const std::filesystem::path& report) {
    return RunInstallerHelper(kHelper, arguments, report);
}

TEST(LockInstallFolderProgramTest, SaysWhyInAUtf16ReportForTheInstaller) {
    TemporaryDirectory root;
    const std::filesystem::path report = root.path() / "relatorio.txt";
    const auto quoted = [](const std::filesystem::path& path) {
        return L"\"" + path.wstring() + L"\"";
    };

    const std::filesystem::path fresh = root.path() / u8"Nova pasta" / u8"Impressão";
    HelperRun run = RunHelper(quoted(fresh) + L" " + quoted(report), report);
    EXPECT_EQ(run.status, 0u);
    EXPECT_EQ(run.report, "");
    EXPECT_TRUE(IsPrivate(fresh));

    const std::filesystem::path busy = root.path() / u8"Ocupada";
    MakeOpenFolder(busy);
    WriteFileBytes(busy / "Planilha.xlsx", "PK");
    run = RunHelper(quoted(busy) + L" " + quoted(report), report);
    EXPECT_EQ(run.status, 1u);
    EXPECT_EQ(run.report, "A pasta \"" + Utf8FromWide(busy.wstring()) +
                              "\" já existe e guarda outros arquivos. Escolha uma pasta nova ou "
                              "vazia para o Servidor de impressão remota.");

    // Asked when the folder is chosen: the same verdict, nothing made.
    std::filesystem::remove(report);
    const std::filesystem::path unmade = root.path() / u8"Ainda não";
    run = RunHelper(L"/check " + quoted(unmade) + L" " + quoted(report), report);
    EXPECT_EQ(run.status, 0u);
    EXPECT_FALSE(std::filesystem::exists(unmade));
    run = RunHelper(L"/check " + quoted(busy) + L" " + quoted(report), report);
    EXPECT_EQ(run.status, 1u);
    EXPECT_THAT(run.report, HasSubstr("já existe e guarda outros arquivos"));

    std::filesystem::remove(report);
    run = RunHelper(quoted(fresh), report);
    EXPECT_EQ(run.status, 2u);
    EXPECT_FALSE(std::filesystem::exists(report));
}

} // namespace
