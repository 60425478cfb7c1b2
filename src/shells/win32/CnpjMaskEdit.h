#pragma once

#include "common/CnpjMask.h"

#include <cstddef>
#include <utility>
#include <windows.h>

// Makes a Win32 edit control the CNPJ entry: typed characters, Backspace, Delete, pastes, cuts and
// texts set from outside all go through the mask, so the separators stay fixed, only digits get in
// and the other digits never shift. The caret and the selection stay the edit's own (arrows, Home,
// End, Shift and the mouse work as usual); each change writes the mask's text back into the edit,
// so the edit's window text is always what the mask reads back.
class CnpjMaskEdit {
public:
    // Subclasses `edit` and shows the mask's text in it. The mask must outlive this object.
    CnpjMaskEdit(HWND edit, CnpjMask& mask);
    ~CnpjMaskEdit();
    CnpjMaskEdit(const CnpjMaskEdit&) = delete;
    CnpjMaskEdit& operator=(const CnpjMaskEdit&) = delete;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                      UINT_PTR id, DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleChar(WPARAM character, LPARAM lParam);

    std::pair<std::size_t, std::size_t> Selection() const;
    void Show(std::size_t caret);
    void PasteClipboard();
    void Unsubclass();

    HWND m_edit;
    CnpjMask& m_mask;
    bool m_subclassed = false;
    bool m_showing = false;
};
