// history_appender PATH COUNT TAG: waits for a line on its standard input, then adds COUNT rows to
// the history file at PATH as a configurator does, their notes "TAG 0", "TAG 1" and so on. Two of
// them started at once are two configurators recording at the same moment. Exit status 1 names the
// first row that could not be added.
#include "history/update_history.h"

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const int count = std::stoi(argv[2]);
    std::string go;
    std::getline(std::cin, go);
    for (int i = 0; i < count; ++i) {
        History_Record record;
        record.Time = QStringLiteral("2026-12-15T10:00:00+01:00");
        record.Kind = QStringLiteral("update");
        record.Link = QStringLiteral("serial");
        record.Verdict = QStringLiteral("OK");
        record.Note = QStringLiteral("%1 %2").arg(QString::fromLocal8Bit(argv[3])).arg(i);
        QString error;
        if (!Append_History(path, record, &error)) {
            std::fprintf(stderr, "row %d: %s\n", i, qPrintable(error));
            return 1;
        }
    }
    return 0;
}
