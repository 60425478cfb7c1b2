#include "printing/PrintJobChoices.h"

#include "common/TParametros.h"

#include <gtest/gtest.h>
#include <string>

namespace {

TEST(PrintJobChoicesTest, BackendFollowsSumatraThenAdobe) {
    struct Case {
        const char* sumatra;
        const char* adobe;
        PrintBackend expected;
    };
    const Case cases[] = {
        {"S", "S", PrintBackend::Sumatra}, {"S", "N", PrintBackend::Sumatra},
        {"", "N", PrintBackend::Sumatra},  {"", "", PrintBackend::Sumatra},
        {"N", "S", PrintBackend::Acrobat}, {"N", "", PrintBackend::Acrobat},
        {"s", "", PrintBackend::Acrobat},  {"N", "N", PrintBackend::None},
        {"s", "N", PrintBackend::None},    {"N", "s", PrintBackend::None},
        {" S", "S ", PrintBackend::None},  {"SIM", "SS", PrintBackend::None},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string("SUMATRA=\"") + row.sumatra + "\" ADOBE=\"" + row.adobe + "\"");
        TParametros parametros;
        parametros.Sumatra = row.sumatra;
        parametros.Adobe = row.adobe;
        EXPECT_EQ(ChoosePrintBackend(parametros), row.expected);
    }
}

TEST(PrintJobChoicesTest, DeletesOnlyForExactlyS) {
    struct Case {
        const char* apagar;
        bool expected;
    };
    const Case cases[] = {{"S", true},   {"s", false},  {"", false},   {"N", false},
                          {"S ", false}, {" S", false}, {"SIM", false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string("APAGAR=\"") + row.apagar + "\"");
        TParametros parametros;
        parametros.Apagar = row.apagar;
        EXPECT_EQ(DeletesSpoolFile(parametros), row.expected);
    }
}

TEST(PrintJobChoicesTest, SpoolPathIsTheGuidUnderPdf) {
    EXPECT_EQ(SpoolFilePath("/srv/agente", "{0A1B2C3D-0000-4000-8000-00000000000F}"),
              "/srv/agente/PDF/{0A1B2C3D-0000-4000-8000-00000000000F}.pdf");
    EXPECT_EQ(SpoolFilePath("/srv/agente", ""), "/srv/agente/PDF/.pdf");
    EXPECT_EQ(SpoolFilePath("/pasta com espaço", "a b"), "/pasta com espaço/PDF/a b.pdf");
}

std::string Repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// File names on both Windows and Linux that stay inside the PDF folder.
TEST(PrintJobChoicesTest, GuidsThatNameAFileOnBothSystemsAreAccepted) {
    const std::string cases[] = {
        "{0A1B2C3D-0000-4000-8000-00000000000F}",
        "", // the spool file ".pdf"
        "a.b", ".oculto", "nota fiscal nº 12",
        // Device names only as the whole name before the first dot, and only COM1 to COM9 and COM¹
        // to COM³ (no other superscript, nor a second digit).
        "CONSULTA", "xNUL", "COM10", "LPT0.x", "COM⁴", "LPT⁰", "COM¹x", "COM¹²", "LPT½",
        "Impressão 'A' & (B) [C] {D} #1 %20 ~ ; = + , @ ! $", std::string(200, 'x'),
        Repeated("ç", 125),        // 250 bytes, 254 with ".pdf"
        "\xf0\x9f\x93\x84 recibo", // a character outside the BMP
    };
    for (const auto& guid : cases) {
        SCOPED_TRACE("GUID \"" + guid + "\"");
        EXPECT_EQ(UnsafeSpoolNameReason(guid), std::nullopt);
    }
}

// What a GUID is refused for: a place outside PDF, a name one of the systems refuses or changes,
// a device, or a name too long for the file system.
TEST(PrintJobChoicesTest, GuidsThatCouldMisnameTheSpoolFileAreRefused) {
    struct Case {
        std::string guid;
        const char* reason;
    };
    const char* const kForbidden = "contém caractere proibido em nomes de arquivo (< > : \" | ? *)";
    const char* const kDevice = "é um nome reservado do Windows (CON, PRN, AUX, NUL, COM1 a COM9, "
                                "COM¹ a COM³, LPT1 a LPT9, LPT¹ a LPT³)";
    const char* const kTrailing = "termina com ponto ou espaço";
    const Case cases[] = {
        {"../App", "contém separador de caminho"},
        {"sub/arquivo", "contém separador de caminho"},
        {"/etc/passwd", "contém separador de caminho"},
        {"..\\..\\App", "contém separador de caminho"},
        {"..", "contém \"..\""},
        {"a..b", "contém \"..\""},
        {"linha\nnova", "contém caractere de controle"},
        {"cr\rlf", "contém caractere de controle"},
        {std::string("nul\0meio", 8), "contém caractere de controle"},
        {"tab\t", "contém caractere de controle"},
        {"del\x7f", "contém caractere de controle"},
        // A quote would end the argument of SumatraPDF's parameter line.
        {"x\" -print-to \"Outra", kForbidden},
        {"a<b", kForbidden},
        {"a>b", kForbidden},
        {"C:nome", kForbidden},
        {"a|b", kForbidden},
        {"a?b", kForbidden},
        {"a*b", kForbidden},
        {"\xc3", "não é texto UTF-8 válido"},             // cut off
        {"\xc0\xaf", "não é texto UTF-8 válido"},         // overlong '/'
        {"\xed\xa0\x80", "não é texto UTF-8 válido"},     // a surrogate
        {"\xf4\x90\x80\x80", "não é texto UTF-8 válido"}, // above U+10FFFF
        {"\xe9t\xe9", "não é texto UTF-8 válido"},        // Latin-1
        {".", kTrailing},
        {"fim.", kTrailing},
        {"fim ", kTrailing},
        {"CON", kDevice},
        {"con", kDevice},
        {"Nul.txt", kDevice},
        {"PRN .x", kDevice},
        {"aux", kDevice},
        {"COM1", kDevice},
        {"com9.pdf", kDevice},
        {"LPT1", kDevice},
        // Windows reserves the ports with a superscript digit as well.
        {"COM¹", kDevice},
        {"com²", kDevice},
        {"Com³.pdf", kDevice},
        {"LPT¹", kDevice},
        {"lpt² .txt", kDevice},
        {"LPT³.x.y", kDevice},
        {std::string(201, 'x'), "tem mais de 200 caracteres"},
        {Repeated("é", 201), "tem mais de 200 caracteres"},
        // 200 characters but 256 bytes, 260 with ".pdf": over the file system's 255.
        {Repeated("é", 126), "com \".pdf\" passa de 255 bytes"},
        {Repeated("é", 200), "com \".pdf\" passa de 255 bytes"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("GUID \"" + row.guid + "\"");
        EXPECT_EQ(UnsafeSpoolNameReason(row.guid), row.reason);
    }
}

} // namespace
