// The agent's executable as Windows sees it: a GUI program whose every import is one of Windows'
// own DLLs, with its icon, its version information and a manifest asking for common controls 6
// and the user's own rights.
#include "os/windows/Wide.h"

#include <windows.h>

// After <windows.h>, which it needs.
#include <dbghelp.h>
#include <gmock/gmock.h>
#include <string>
#include <vector>

namespace {

const std::wstring kAgent = WideFromUtf8(AGENT_EXECUTABLE);

// The module loaded as an image, its imports not resolved, freed at the end.
class ImageModule {
public:
    ImageModule()
        : m_module(LoadLibraryExW(kAgent.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES)) {}
    ~ImageModule() {
        if (m_module != nullptr) {
            FreeLibrary(m_module);
        }
    }
    ImageModule(const ImageModule&) = delete;
    ImageModule& operator=(const ImageModule&) = delete;
    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};

std::string VersionString(const std::vector<char>& block, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\041604B0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) {
        return {};
    }
    return Utf8FromWide(static_cast<const wchar_t*>(value));
}

TEST(ExecutableTest, IsAGuiProgramImportingOnlyWindowsOwnLibraries) {
    ImageModule image;
    ASSERT_NE(image.Get(), nullptr) << GetLastError();
    const IMAGE_NT_HEADERS* headers = ImageNtHeader(image.Get());
    ASSERT_NE(headers, nullptr);
    EXPECT_EQ(headers->OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

    ULONG size = 0;
    const auto* imports = static_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
        ImageDirectoryEntryToData(image.Get(), TRUE, IMAGE_DIRECTORY_ENTRY_IMPORT, &size));
    ASSERT_NE(imports, nullptr);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    std::vector<std::string> libraries;
    for (; imports->Name != 0; ++imports) {
        const char* name = reinterpret_cast<const char*>(image.Get()) + imports->Name;
        libraries.push_back(name);
        // Windows' own libraries are in its system folder; a runtime of the compiler's or a
        // library of ours would not be.
        const std::wstring path = std::wstring(system) + L"\\" + WideFromUtf8(name);
        EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES)
            << name << " is not one of Windows' own libraries";
    }
    EXPECT_THAT(libraries, testing::Contains(testing::StrCaseEq("USER32.dll")));
}

TEST(ExecutableTest, CarriesItsIconVersionAndManifest) {
    ImageModule image;
    ASSERT_NE(image.Get(), nullptr);
    HICON icon = static_cast<HICON>(
        LoadImageW(image.Get(), MAKEINTRESOURCEW(1), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR));
    EXPECT_NE(icon, nullptr) << "no icon 1";
    if (icon != nullptr) {
        DestroyIcon(icon);
    }

    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(kAgent.c_str(), &ignored);
    ASSERT_GT(size, 0u);
    std::vector<char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(kAgent.c_str(), 0, size, block.data()));
    EXPECT_EQ(VersionString(block, L"ProductName"), "Servidor de impressão remota");
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), "servidor-impressao.exe");
    EXPECT_EQ(VersionString(block, L"ProductVersion"), AGENT_VERSION);

    HRSRC found = FindResourceW(image.Get(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr) << "no manifest";
    const auto* text = static_cast<const char*>(LockResource(LoadResource(image.Get(), found)));
    const std::string manifest(text, SizeofResource(image.Get(), found));
    EXPECT_THAT(manifest,
                testing::HasSubstr("Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""));
    EXPECT_THAT(manifest, testing::HasSubstr("requestedExecutionLevel level=\"asInvoker\""));
    EXPECT_THAT(manifest, testing::HasSubstr(">PerMonitorV2, PerMonitor</dpiAwareness>"));
    EXPECT_THAT(manifest, testing::HasSubstr(">true/pm</dpiAware>"));
    EXPECT_THAT(manifest,
                testing::HasSubstr("<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/"
                                   "2016/WindowsSettings\">true</longPathAware>"));
}

} // namespace
