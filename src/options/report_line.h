#pragma once

#include <QString>

#include <vector>

#include "config/report_colours.h"

// One line of a report the worker prints: the text of a message key followed by a value,
// or a literal text of the program (already in the interface language).
struct ReportLine {
    QString key;  // "GROUP/name"; empty for a literal line
    QString text; // the value after the key's text, or the whole literal line
    ReportKind kind = ReportKind::progress;

    bool operator==(const ReportLine &o) const { return key == o.key && text == o.text && kind == o.kind; }
};

using ReportLines = std::vector<ReportLine>;

// A channel's part of a verification: its lines and whether anything differed.
struct ChannelReport {
    ReportLines lines;
    bool differs = false;
};
