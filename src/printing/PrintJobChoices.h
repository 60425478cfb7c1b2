#pragma once

#include <optional>
#include <string>
#include <string_view>

struct TParametros;

// The program that prints a job's document, as the settings pick it.
enum class PrintBackend { Sumatra, Acrobat, None };

// SUMATRA "S" or empty picks SumatraPDF; otherwise ADOBE "S" or empty picks Acrobat; otherwise
// none. Whole texts, case-sensitive.
PrintBackend ChoosePrintBackend(const TParametros& parametros);

// The spool file is deleted after printing only when APAGAR is exactly "S".
bool DeletesSpoolFile(const TParametros& parametros);

// Why a job's GUID cannot name a spool file, or nothing when it can. It must be a file name on
// both Windows and Linux, so that a document is never written outside the PDF folder and never
// reaches a device or a name the system changes: no path separator ('/' or '\'), no "..", no
// control character, none of < > : " | ? *, valid UTF-8, no trailing dot or blank, not a device
// name of Windows (CON, PRN, AUX, NUL, COM1-9, COM¹-³, LPT1-9, LPT¹-³, with or without an
// extension), at most 200 characters, and at most 255 bytes with ".pdf". An empty GUID is accepted
// (".pdf").
std::optional<std::string> UnsafeSpoolNameReason(std::string_view guid);

// currentDirectory + "/PDF/" + guid + ".pdf", with the system's separator ("\\PDF\\" on Windows).
std::string SpoolFilePath(const std::string& currentDirectory, const std::string& guid);
