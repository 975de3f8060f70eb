#pragma once

#include "outputs/line_outlet.h"
#include "reporting/progress_channel.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class Updater_Window;

// Writes the progress lines of this run where SERUPDATE_PROGRESS leads, from the window's status
// lines, its device's identifier and the running transfer's addresses. Without the setting, and in
// the service mode, it does nothing. A destination that cannot be opened, and lines that did not
// reach their reader, are said on the standard error output; the run goes on without them.
class Run_Progress {
public:
    Run_Progress(const QString& path, const Updater_Window& window);
    ~Run_Progress();

    void Status_Changed();
    void Transfer_Looked_At();
    void Sequence_Ended();
    void Program_Ends();

private:
    void Look_For_Device();
    void End(const QString& verdict);

    const Updater_Window& Window;
    const QString Path;
    std::unique_ptr<Line_Outlet> Outlet;
    std::unique_ptr<Progress_Channel> Channel;
    QElapsedTimer Clock;
};
