#pragma once

// A colour as red, green and blue, each 0 to 255.
struct NoticeColour {
    unsigned char red;
    unsigned char green;
    unsigned char blue;
};

// How one manager's notices look and how long they stay, the same under every user interface.
struct NoticeStyle {
    int displayTimeMs;
    bool captionBold;
    NoticeColour captionColour;
    // A notice that says what one already waiting says is not queued again.
    bool collapsesRepeats = false;

    // 2000 ms, bold white caption; every notice counts.
    static constexpr NoticeStyle Success() { return {2000, true, {255, 255, 255}, false}; }
    // 4000 ms, regular light-red caption; repeats collapse. A failure that lasts (the database
    // down) repeats every second while notices drain at three per four seconds: only distinct
    // ones wait.
    static constexpr NoticeStyle Failure() { return {4000, false, {255, 85, 85}, true}; }
};
