#include "os/SystemCodePage.h"

#include <iconv.h>
#include <langinfo.h>

struct SystemCodePage::Converter {
    iconv_t cd;
};

SystemCodePage::SystemCodePage() {
    // Empty when iconv lacks the locale's set.
    const iconv_t cd = iconv_open(nl_langinfo(CODESET), "UTF-8");
    if (cd != reinterpret_cast<iconv_t>(-1)) {
        m_converter = std::make_unique<Converter>(Converter{cd});
    }
}

SystemCodePage::~SystemCodePage() {
    if (m_converter) {
        iconv_close(m_converter->cd);
    }
}

bool SystemCodePage::Append(std::string_view character, std::string& out) {
    if (!m_converter) {
        // Without a converter only ASCII is sure to mean the same in the target set.
        if (character.size() == 1 && static_cast<unsigned char>(character[0]) < 0x80) {
            out.push_back(character[0]);
            return true;
        }
        return false;
    }
    char buffer[16];
    char* in = const_cast<char*>(character.data());
    std::size_t inLeft = character.size();
    char* outPtr = buffer;
    std::size_t outLeft = sizeof buffer;
    const iconv_t cd = m_converter->cd;
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // fresh shift state for each character
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) ||
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) {
        return false;
    }
    out.append(buffer, static_cast<std::size_t>(outPtr - buffer));
    return true;
}
