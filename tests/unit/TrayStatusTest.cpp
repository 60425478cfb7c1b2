#include "agent/TrayStatus.h"

#include <gtest/gtest.h>

namespace {

std::tm At(int year, int month, int day, int hour, int minute) {
    std::tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    return moment;
}

// The title stays the first line, alone until there is something to say; then the last print's
// local time and the printers whose job did not come out, in name order.
TEST(TrayStatusTest, TheTitleFirstThenTheLastPrintThenThePrintersWithAProblem) {
    struct Case {
        std::optional<std::tm> lastPrinted;
        std::set<std::string> attention;
        const char* text;
    };
    const Case cases[] = {
        {std::nullopt, {}, "Servidor de impressão remota"},
        {At(2026, 12, 3, 9, 5),
         {},
         "Servidor de impressão remota\nÚltima impressão: 03/12/2026 09:05"},
        {At(2026, 1, 31, 23, 59),
         {"Caixa"},
         "Servidor de impressão remota\nÚltima impressão: 31/01/2026 23:59\n"
         "Impressora com problema: Caixa"},
        {std::nullopt,
         {"Caixa", "Balcão"},
         "Servidor de impressão remota\nImpressoras com problema: Balcão, Caixa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TrayToolTipText(c.lastPrinted, c.attention), c.text);
    }
}

TEST(TrayStatusTest, NoMomentHasNoLocalTime) {
    EXPECT_FALSE(LocalTimeOf(std::nullopt).has_value());
    const auto now = LocalTimeOf(std::chrono::system_clock::now());
    ASSERT_TRUE(now.has_value());
    EXPECT_GE(now->tm_year + 1900, 2024);
}

} // namespace
