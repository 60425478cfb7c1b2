#include "platform/windows/StartupShortcut.h"

#include "common/Utf8Path.h"
#include "os/windows/Wide.h"
#include "platform/windows/ComApartment.h"

#include <stdexcept>
#include <string>
#include <windows.h>
// After windows.h, which they need.
#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace {

// Releases a COM interface at the end of the scope.
template <typename Interface> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (m_pointer != nullptr) {
            m_pointer->Release();
        }
    }
    Interface* operator->() const { return m_pointer; }
    Interface** put() { return &m_pointer; }
    void** putVoid() { return reinterpret_cast<void**>(&m_pointer); }

private:
    Interface* m_pointer = nullptr;
};

void Check(HRESULT result, const std::string& what) {
    if (FAILED(result)) {
        throw std::runtime_error(what + ": " +
                                 WindowsErrorText(static_cast<unsigned long>(result)));
    }
}

// A shell link object and its file interface, with COM started for them; failures raise with
// the text given.
class ShellLinkFile {
public:
    explicit ShellLinkFile(std::string failure) : m_failure(std::move(failure)) {
        Check(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                               m_link.putVoid()));
        Check(m_link->QueryInterface(IID_IPersistFile, m_file.putVoid()));
    }

    IShellLinkW* link() const { return m_link.operator->(); }
    IPersistFile* file() const { return m_file.operator->(); }
    void Check(HRESULT result) const { ::Check(result, m_failure); }

private:
    ComApartment m_com; // first in, last out: COM outlives the interfaces
    std::string m_failure;
    ComPtr<IShellLinkW> m_link;
    ComPtr<IPersistFile> m_file;
};

} // namespace

std::filesystem::path StartupFolder() {
    wchar_t folder[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, folder, CSIDL_STARTUP, TRUE)) {
        throw std::runtime_error("A pasta Inicializar do usuário não foi encontrada");
    }
    return std::filesystem::path(folder);
}

void WriteStartupShortcut(const std::string& name, const std::filesystem::path& program,
                          const std::filesystem::path& workingFolder) {
    const std::filesystem::path link = StartupFolder() / PathFromUtf8(name + ".lnk");
    const ShellLinkFile shell("Unable to write to " + Utf8FromPath(link));
    shell.Check(shell.link()->SetPath(program.c_str()));
    shell.Check(shell.link()->SetWorkingDirectory(workingFolder.c_str()));
    shell.Check(shell.file()->Save(link.c_str(), TRUE));
}

ShortcutTarget ReadShortcut(const std::filesystem::path& link) {
    const ShellLinkFile shell("Unable to read " + Utf8FromPath(link));
    shell.Check(shell.file()->Load(link.c_str(), STGM_READ));
    // Room for the longest path Windows has: a link's paths may be longer than MAX_PATH, and
    // these calls cut what does not fit without saying so.
    constexpr int kLongestPath = 32768;
    std::wstring program(kLongestPath, L'\0');
    std::wstring folder(kLongestPath, L'\0');
    shell.Check(shell.link()->GetPath(program.data(), kLongestPath, nullptr, SLGP_RAWPATH));
    shell.Check(shell.link()->GetWorkingDirectory(folder.data(), kLongestPath));
    program.resize(program.find(L'\0'));
    folder.resize(folder.find(L'\0'));
    return {std::filesystem::path(program), std::filesystem::path(folder)};
}
