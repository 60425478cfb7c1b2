/*
 * Builds the tray tooltip text and turns a moment into local broken-down time; LocalTimeOf's
 * result is meant for TrayToolTipText's lastPrinted.
 */
#include "agent/TrayStatus.h"

#include "common/MessageTexts.h"

#include <cstdio>

std::string TrayToolTipText(const std::optional<std::tm>& lastPrinted,
                            const std::set<std::string>& printersNeedingAttention) {
    std::string text = texts::kApplicationTitle;
    if (lastPrinted) {
        char when[64];
        // tm_mon counts from 0 and tm_year from 1900, hence the +1 and +1900; fields are
        // zero-padded as day/month/year hour:minute.
        std::snprintf(when, sizeof when, "%02d/%02d/%04d %02d:%02d", lastPrinted->tm_mday,
                      lastPrinted->tm_mon + 1, lastPrinted->tm_year + 1900, lastPrinted->tm_hour,
                      lastPrinted->tm_min);
        text += "\nÚltima impressão: ";
        text += when;
    }
    if (!printersNeedingAttention.empty()) {
        // The caption is singular for exactly one printer and plural otherwise.
        text += printersNeedingAttention.size() == 1 ? "\nImpressora com problema: "
                                                     : "\nImpressoras com problema: ";
        bool first = true;
        for (const std::string& printer : printersNeedingAttention) {
            // std::set iterates in ascending order, so the names appear sorted, joined by ", ".
            text += (first ? "" : ", ") + printer;
            first = false;
        }
    }
    return text;
}

std::optional<std::tm>
LocalTimeOf(const std::optional<std::chrono::system_clock::time_point>& moment) {
    if (!moment) {
        return std::nullopt;
    }
    const std::time_t seconds = std::chrono::system_clock::to_time_t(*moment);
    // Called on the user interface's thread only.
    const std::tm* local = std::localtime(&seconds);
    // A time that cannot be converted is treated as no moment at all.
    if (local == nullptr) {
        return std::nullopt;
    }
    return *local;
}
