/*
 * Holds the process-wide choice of dialogs, falling back to one QtDialogs built on first use, and
 * splits filter strings into pairs.
 */
#include "ui/Dialogs.h"

#include "ui/QtDialogs.h"

#include <QStringList>

namespace arsenal::ui {

namespace {
Dialogs* installed = nullptr;
}

Dialogs& CurrentDialogs() {
    static QtDialogs qtDialogs;
    return installed ? *installed : qtDialogs;
}

Dialogs* SetDialogs(Dialogs* dialogs) {
    Dialogs* previous = installed;
    installed = dialogs;
    return previous;
}

std::vector<FilterEntry> ParseFilter(const QString& filter) {
    std::vector<FilterEntry> entries;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // Steps over whole pairs only: "A|*.a|B" has three parts and gives one entry, A with *.a.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        entries.push_back({parts[i], parts[i + 1]});
    }
    return entries;
}

} // namespace arsenal::ui
