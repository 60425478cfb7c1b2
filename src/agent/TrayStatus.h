#pragma once

#include <chrono>
#include <ctime>
#include <optional>
#include <set>
#include <string>

// The tray icon's tooltip: the application's title, as before, then when the last job was
// printed (handed over and marked; local time), and the printers whose job did not come out,
// each line only when there is something to say.
std::string TrayToolTipText(const std::optional<std::tm>& lastPrinted,
                            const std::set<std::string>& printersNeedingAttention);

// The local time of a moment, where there is one.
std::optional<std::tm>
LocalTimeOf(const std::optional<std::chrono::system_clock::time_point>& moment);
