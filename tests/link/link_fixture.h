#pragma once

#include <QColor>
#include <QList>
#include <QStringList>

#include "config/chip_settings.h"
#include "link/programmer_link.h"

// A programmer link over its own chip copy, collecting the message keys it reports.
struct LinkUnderTest {
    struct Report {
        QString key;
        QColor colour;
    };

    explicit LinkUnderTest(const ChipSettings &settings) : chip(settings) {}

    QStringList keys() const
    {
        QStringList out;
        for (const Report &r : reports)
            out << r.key;
        return out;
    }

    ChipSettings chip;
    QList<Report> reports;
    ProgrammerLink link{chip, [this](const QString &key, const QColor &colour) { reports.append({key, colour}); }};
};
