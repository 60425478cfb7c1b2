#pragma once

#include "common/CnpjMask.h"
#include "common/CnpjPrompt.h"
#include "common/MessageBoxes.h"
#include "shells/win32/NoticeHandles.h"
#include "shells/win32/Win32MessageBoxes.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <windows.h>

class CnpjMaskEdit;

// "Informe o CNPJ", native: a modal tool window with the masked CNPJ entry inside a rounded panel
// and an "Entrar" button that accepts only a complete CNPJ. The close box ends the showing without
// any check; Escape does nothing (a stray key on the first run would end the agent). Each showing
// comes to the foreground with the keyboard focus on "Entrar", and the boxes shown meanwhile
// belong to it. The window exists only while shown; the entry's text lives here and so carries
// over to the next showing.
class Win32CnpjDialog : public CnpjPrompt {
public:
    // The controls' ids. "Entrar" is IDOK, so Enter anywhere in the dialog presses it.
    static constexpr int kConnectBtnId = IDOK;
    static constexpr int kLabelCnpjId = 101;
    static constexpr int kEdtCnpjId = 102;

    explicit Win32CnpjDialog(MessageBoxes& messages);
    ~Win32CnpjDialog() override;
    Win32CnpjDialog(const Win32CnpjDialog&) = delete;
    Win32CnpjDialog& operator=(const Win32CnpjDialog&) = delete;

    void SetEntryText(const std::string& text) override;
    std::string EntryText() const override;
    void ShowModal() override;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // "Entrar": ends the showing when the entry holds 14 digits, otherwise tells the operator
    // and leaves the dialog open with its text as it was.
    void ConnectBtnClick(HWND window);

    void CreateControls(HWND window);
    // Places the controls and makes their fonts for the dpi the window is drawn at.
    void ApplyDpi(HWND window, UINT dpi);
    void DrawConnectBtn(const DRAWITEMSTRUCT& item) const;

    MessageBoxes& m_messages;
    CnpjMask m_mask;
    // The dpi of the current showing, and the fonts made for it.
    UINT m_dpi = 96;
    UniqueFont m_labelFont;
    UniqueFont m_editFont;
    UniqueFont m_buttonFont;
    // The entry's subclass, for the current showing only.
    std::unique_ptr<CnpjMaskEdit> m_entry;
    // The boxes shown during a showing ("CNPJ incorreto!") are the dialog's.
    std::optional<BoxOwnerScope> m_boxOwner;
};
