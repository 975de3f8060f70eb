// Opens the update history window on the configuration folder it is given, under the offscreen
// platform, and prints "shown SECONDS" once the table has painted its first rows: the time from
// the window's opening. With a second argument it then exports the whole history there and prints
// "exported SECONDS". history_bench starts it and reads its peak memory.
#include "common/program_values.h"
#include "history/history_dialog.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTableView>
#include <QTimer>
#include <cstdio>

namespace {

class First_Rows_Painted : public QObject {
public:
    First_Rows_Painted(const QTableView* table, QElapsedTimer* clock, QString exportPath)
        : table(table), clock(clock), exportPath(std::move(exportPath))
    {
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !seen && table->model()->rowCount() > 0) {
            seen = true;
            QTimer::singleShot(0, [this] {
                std::printf("shown %.3f rows %d\n", clock->elapsed() / 1000.0, table->model()->rowCount());
                if (!exportPath.isEmpty()) {
                    auto* window = static_cast<History_Dialog*>(table->window());
                    QElapsedTimer exportClock;
                    exportClock.start();
                    QString error;
                    if (!window->Export_Csv(exportPath, &error))
                        std::printf("export failed: %s\n", qPrintable(error));
                    else
                        std::printf("exported %.3f\n", exportClock.elapsed() / 1000.0);
                }
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    const QTableView* table;
    QElapsedTimer* clock;
    QString exportPath;
    bool seen = false;
};

}  // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 2)
        return 2;
    Program_Values().Project_Dir = QString::fromLocal8Bit(argv[1]);
    History_Dialog window;
    QElapsedTimer clock;
    First_Rows_Painted watcher(window.Table, &clock, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    window.Table->viewport()->installEventFilter(&watcher);
    clock.start();
    window.show();
    return application.exec();
}
