/*
 * Tests the PDF printing backends against fakes that all share one Journal, comparing that journal
 * with the steps expected in their order. ImprimirSumatra is checked for the command line it
 * starts and for passing on a failed start. PrintWithSumatraOrItsCounterpart is checked for when
 * the print system replaces the program. ImprimirAcrobat is checked for printing, waiting, closing
 * the window and ending the process, in that order. FinalizarProcesso is checked for which process
 * images it matches and what it returns.
 */
#include "printing/PdfBackends.h"

#include "support/FileContent.h"
#include "support/PlatformFakes.h"
#include "support/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// SumatraPDF is told the job's printer itself, as one quoted argument whatever the name holds, so
// that it never prints on a default printer that a later job has changed meanwhile; a job that
// names no printer keeps the default. The document's path stays one quoted argument.
TEST(ImprimirSumatraTest, StartsTheProgramForTheJobsPrinterWithTheDocumentQuoted) {
    struct Case {
        const char* printer;
        const char* destination;
    };
    const Case cases[] = {
        {"", "-print-to-default"},
        {"Balcao", R"(-print-to "Balcao")"},
        {"Impressão fiscal 2", R"(-print-to "Impressão fiscal 2")"},
        {R"(Sala "A")", R"(-print-to "Sala \"A\"")"},
        {R"(\\servidor\Etiquetas)", R"(-print-to "\\servidor\Etiquetas")"},
        {R"(fim\)", R"(-print-to "fim\\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        Journal journal;
        RecordingLauncher launcher(journal);
        // The document path holds a space and braces, so the expected line shows it as one quoted
        // argument after -print-settings "noscale".
        ImprimirSumatra(launcher, "/home/caixa/fila/PDF/{A B}.pdf",
                        "/home/caixa/fila/SumatraPDF.exe", c.printer);
        EXPECT_THAT(journal, ElementsAre(std::string("start /home/caixa/fila/SumatraPDF.exe ") +
                                         c.destination +
                                         " -print-settings \"noscale\" "
                                         "\"/home/caixa/fila/PDF/{A B}.pdf\""));
    }
}

TEST(ImprimirSumatraTest, AProgramThatCannotStartIsAnError) {
    Journal journal;
    RecordingLauncher launcher(journal);
    // With failure set, the launcher refuses the start, and its message must reach the caller
    // unchanged as a ProgramLaunchError.
    launcher.failure = "Não foi possível executar SumatraPDF.exe: arquivo não encontrado";
    try {
        ImprimirSumatra(launcher, "/f/PDF/x.pdf", "/f/SumatraPDF.exe", "Balcao");
        // Reached only if ImprimirSumatra returned instead of throwing.
        FAIL() << "a failed start went unnoticed";
    } catch (const ProgramLaunchError& error) {
        EXPECT_STREQ(error.what(),
                     "Não foi possível executar SumatraPDF.exe: arquivo não encontrado");
    }
}

// Where no SumatraPDF.exe runs (Linux), a working folder without one prints through the print
// system on the job's printer, unscaled as SumatraPDF's "noscale" asks; a program that is there is
// started; and without a counterpart (Windows) the program is started whether there or not, so a
// missing one fails as the program missing.
TEST(PrintWithSumatraOrItsCounterpartTest, TheCounterpartStandsInOnlyForAMissingProgram) {
    TemporaryDirectory folder;
    const std::string document = (folder.path() / "PDF" / "{A B}.pdf").string();
    const std::string present = (folder.path() / "SumatraPDF.exe").string();
    const std::string missing = (folder.path() / "outra" / "SumatraPDF.exe").string();
    // Only present is written to disk; missing lies in a folder never created, which is what sets
    // the cases apart.
    WriteFileBytes(present, "#!/bin/sh\n");
    struct Case {
        const char* name;
        bool counterpart;
        std::string program;
        std::string printer;
        // step is the one journal entry expected: the print system's entry when the counterpart
        // prints, otherwise the launcher's start line built by SumatraParameterLine.
        std::string step;
        // The job the print system took, as "PRINTER #ID"; empty when a program was started.
        std::string submitted;
    };
    const Case cases[] = {
        {"counterpart, no program", true, missing, "Balcao",
         "print unscaled " + document + " on Balcao", "Balcao #1"},
        {"counterpart, no program, no printer named", true, missing, "",
         "print unscaled " + document + " on the default PDF", "PDF #1"},
        {"counterpart, program there", true, present, "Balcao",
         "start " + present + " " + SumatraParameterLine(document, "Balcao"), ""},
        {"no counterpart, no program", false, missing, "Balcao",
         "start " + missing + " " + SumatraParameterLine(document, "Balcao"), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Journal journal;
        RecordingLauncher launcher(journal);
        FakePrintSystem printSystem(journal);

        // nullptr as the print system means no counterpart, so the program is started even when
        // its file is missing.
        const auto job = PrintWithSumatraOrItsCounterpart(
            launcher, c.counterpart ? &printSystem : nullptr, document, c.program, c.printer);

        EXPECT_THAT(journal, ElementsAre(c.step));
        // A started program yields no job. A job submitted with no printer named reports the
        // fake's default printer, PDF, with the first id, 1.
        EXPECT_EQ(job ? job->printer + " #" + std::to_string(job->id) : "", c.submitted);
    }
}

// All four fakes write to one journal, so the order of steps across them can be checked.
class ImprimirAcrobatTest : public testing::Test {
protected:
    void print() {
        ImprimirAcrobat(printSystem, sleeper, windows, processes, "/f/PDF/x y.pdf", "Balcao");
    }

    Journal journal;
    FakePrintSystem printSystem{journal};
    RecordingSleeper sleeper{journal};
    RecordingWindowCloser windows{journal};
    FakeProcessTable processes{journal};
};

// Only pid 11 is ended: AcroRd32.exe and bash do not match Acrobat.exe. The 5000 ms wait sits
// between printing and closing.
TEST_F(ImprimirAcrobatTest, PrintsWaitsClosesTheWindowThenEndsAcrobat) {
    processes.entries = {{10, "bash"}, {11, "Acrobat.exe"}, {12, "AcroRd32.exe"}};
    print();
    EXPECT_THAT(journal, ElementsAre("print /f/PDF/x y.pdf on Balcao", "sleep 5000",
                                     "close Adobe Acrobat DC (32 bits)", "terminate 11"));
}

TEST_F(ImprimirAcrobatTest, WithoutTheWindowTheProcessesAreStillEnded) {
    // Even with no window to close, the close is still attempted and the process is still ended.
    windows.windowExists = false;
    processes.entries = {{21, "ACROBAT.EXE"}};
    print();
    EXPECT_THAT(journal, ElementsAre("print /f/PDF/x y.pdf on Balcao", "sleep 5000",
                                     "close Adobe Acrobat DC (32 bits)", "terminate 21"));
}

TEST_F(ImprimirAcrobatTest, ARefusedDocumentRaisesBeforeAnyWait) {
    // The refused print throws PrintSystemError. The empty journal shows that nothing was slept,
    // closed or ended afterwards, and the refused print was not recorded either.
    printSystem.refusal = "Sem impressora padrão";
    processes.entries = {{11, "Acrobat.exe"}};
    EXPECT_THROW(print(), PrintSystemError);
    EXPECT_THAT(journal, IsEmpty());
}

class FinalizarProcessoTest : public testing::Test {
protected:
    Journal journal;
    FakeProcessTable processes{journal};
};

TEST_F(FinalizarProcessoTest, MatchesTheLastComponentOrTheWholeNameInAsciiCase) {
    struct Case {
        std::string image;
        bool ended;
    };
    const Case cases[] = {
        {"Acrobat.exe", true},
        {"acrobat.exe", true},
        {"ACROBAT.EXE", true},
        {"C:\\Program Files\\Adobe\\Acrobat.exe", true},
        {"C:Acrobat.exe", true},
        {"/opt/x/acrobat.exe", true},
        {std::string("Acrobat.exe\0lixo", 16), true},
        {"AcroRd32.exe", false},
        {"Acrobat64.exe", false},
        {"acrobat.exe.bak", false},
        {"Acrobat.exe/", false},
        {"Acrobat", false},
        {" Acrobat.exe", false},
        {"/usr/bin/bash", false},
        {"", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("image \"" + row.image + "\"");
        // Cleared for each row so the size check counts only this row's termination.
        journal.clear();
        processes.entries = {{42, row.image}};
        EXPECT_EQ(FinalizarProcesso(processes, "Acrobat.exe"), row.ended);
        EXPECT_EQ(journal.size(), row.ended ? 1U : 0U);
    }
}

// Only a-z are folded: other letters must be equal as they are.
TEST_F(FinalizarProcessoTest, LettersOutsideAsciiAreNotFolded) {
    processes.entries = {{1, "IMPRESSÃO.EXE"}, {2, "impressão.exe"}};
    EXPECT_TRUE(FinalizarProcesso(processes, "Impressão.exe"));
    EXPECT_THAT(journal, ElementsAre("terminate 2"));
}

TEST_F(FinalizarProcessoTest, EndsEveryMatchAndReportsTheLastOne) {
    processes.entries = {{5, "acrobat.exe"}, {6, "bash"}, {7, "/opt/adobe/ACROBAT.EXE"}};
    // A protected pid stands for a process whose termination fails. The returned value follows the
    // last match only: true while pid 7 succeeds, false once it fails, though every match is
    // attempted.
    processes.protectedPids = {5};
    EXPECT_TRUE(FinalizarProcesso(processes, "Acrobat.exe"));
    EXPECT_THAT(journal, ElementsAre("terminate 5", "terminate 7"));

    journal.clear();
    processes.protectedPids = {7};
    EXPECT_FALSE(FinalizarProcesso(processes, "Acrobat.exe"));
    EXPECT_THAT(journal, ElementsAre("terminate 5", "terminate 7"));
}

TEST_F(FinalizarProcessoTest, NothingToEndIsFalse) {
    processes.entries = {{1, "bash"}, {2, "AcroRd32.exe"}};
    EXPECT_FALSE(FinalizarProcesso(processes, "Acrobat.exe"));

    processes.entries = {{3, "Acrobat.exe"}};
    // With the process table unavailable, nothing is ended and the result is false, even though an
    // Acrobat.exe is listed.
    processes.available = false;
    EXPECT_FALSE(FinalizarProcesso(processes, "Acrobat.exe"));
    EXPECT_THAT(journal, IsEmpty());
}

} // namespace
