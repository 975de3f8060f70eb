// The update history at 1,000,000 rows (about 250 MB): the time until its window shows the newest
// rows and that window's peak memory, the time one more row takes, and the time and memory of
// exporting it all. Prints its figures beside their goals; scripts/bench.sh runs it.
#include "probe_process.h"
#include "process_usage.h"
#include "history/csv_line.h"
#include "history/update_history.h"
#include "system_helpers/sha256.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Rows numbered 0 to Rows - 1 are written straight to the file; the rows added later go on from
// Rows, so no number comes twice.
constexpr int Rows = 1000000;
constexpr double Open_Goal_S = 0.5;
constexpr double Memory_Goal_MB = 100.0;
constexpr double Append_Goal_Ms = 50.0;
constexpr int Appends = 20;

// Builds a row from its number alone, so every run of the benchmark writes the same file. Only the
// two hash fields, the verdict and the note differ between rows; the hash is taken over the
// decimal text of i, for 37 the two characters "37".
History_Record Row(int i)
{
    const QByteArray number = QByteArray::number(i);
    const QString hash = QString::fromStdString(Sha256_Hex(number.constData(), size_t(number.size())));
    History_Record record;
    record.Time = QStringLiteral("2026-12-15T10:00:00+01:00");
    record.Kind = QStringLiteral("update");
    record.Link = QStringLiteral("serial");
    record.Port = QStringLiteral("/dev/ttyUSB0");
    record.Adapter_Serial = QStringLiteral("A50285BI");
    record.Operations = QStringLiteral("FW FR PW PR");
    record.Hardware_Type = QStringLiteral("1");
    record.Device_Id = QStringLiteral("37");
    record.Firmware_File = QStringLiteral("fw_rpmxl.sim");
    record.Firmware_Sha256 = hash;
    record.Image_Sha256 = hash;
    record.Init = record.Firmware = record.Project = QStringLiteral("OK");
    // The remainder is 0 for 0, 10, 20 and so on, so every tenth row has failed and the other nine
    // are OK.
    record.Verdict = i % 10 ? QStringLiteral("OK") : QStringLiteral("FAILED");
    record.Duration_S = QStringLiteral("42.5");
    record.Note = QStringLiteral("run %1").arg(i);
    return record;
}

bool Write_History(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray piece = Csv_Line(History_Fields());
    for (int i = 0; i < Rows; ++i) {
        piece += Csv_Line(History_Values(Row(i)));
        // Rows are gathered until the piece passes 1 MiB (1048576 bytes), which keeps both the
        // number of writes and the memory held small. The second condition writes the remainder
        // after the last row; a write that takes fewer bytes than given counts as failed.
        if (piece.size() > (1 << 20) || i == Rows - 1) {
            if (file.write(piece) != piece.size())
                return false;
            piece.clear();
        }
    }
    // On the disk before the first row is timed, whose sync would otherwise write the whole file.
    return file.flush() && ::fsync(file.handle()) == 0;
}

struct Probe_Run {
    std::string Said;
    double Peak_MB;
};

// Reads the pipe to its end before waiting for the process: a probe blocked on a full pipe would
// never end. The read returns 0 once the probe has closed its side.
std::optional<Probe_Run> Run_Probe(const std::string& probe, const std::vector<std::string>& arguments)
{
    pid_t pid = 0;
    const int output = Start_Probe(probe, arguments, &pid);
    if (output < 0)
        return std::nullopt;
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = ::read(output, buffer, sizeof buffer)) > 0;)
        said.append(buffer, size_t(n));
    ::close(output);
    const std::optional<rusage> usage = Usage_At_End(pid);
    if (!usage)
        return std::nullopt;
    return Probe_Run{said, Peak_MB(*usage)};
}

// Takes the number after a word of the probe's output: in "shown 0.412 rows 1000000" the name
// "shown" gives 0.412, as atof stops at the blank. A missing word gives -1.
double Figure(const std::string& said, const char* name)
{
    const size_t at = said.find(std::string(name) + " ");
    return at == std::string::npos ? -1.0 : std::atof(said.c_str() + at + std::strlen(name) + 1);
}

}  // namespace

int main()
{
    // The probe is looked for beside this program's own file, whatever the working directory.
    const auto folder = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string probe = (folder / "history_open_probe").string();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QTemporaryDir project;
    const QString path = project.filePath(History_File_Name);
    if (!project.isValid() || !Write_History(path)) {
        std::fprintf(stderr, "history_bench: cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("history of %d rows: %.0f MB\n", Rows, double(QFile(path).size()) / 1e6);

    const auto opened = Run_Probe(probe, {project.path().toStdString()});
    if (!opened) {
        std::fprintf(stderr, "history_bench: %s did not show the history\n", probe.c_str());
        return 1;
    }
    std::printf("history window open to its newest rows shown: %.3f s  (goal under %.1f s)\n",
                Figure(opened->Said, "shown"), Open_Goal_S);
    std::printf("history window peak memory (resident set of the whole program): %.1f MB  (goal under %.0f MB)\n",
                opened->Peak_MB, Memory_Goal_MB);

    std::vector<double> appends;
    for (int i = 0; i < Appends; ++i) {
        QElapsedTimer clock;
        clock.start();
        QString error;
        // The clock also covers building the row with its hash, not the append alone.
        if (!Append_History(path, Row(Rows + i), &error)) {
            std::fprintf(stderr, "history_bench: a row could not be added: %s\n", qPrintable(error));
            return 1;
        }
        appends.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(appends.begin(), appends.end());
    // Of the 20 sorted times, index 10 is the eleventh smallest, the upper of the two middle ones.
    std::printf("one more row at %d rows (synced to disk): median %.1f ms, slowest %.1f ms of %d  (goal under %.0f ms)\n",
                Rows, appends[appends.size() / 2], appends.back(), Appends, Append_Goal_Ms);

    // A second process does the export, because a process's peak memory never falls: the first
    // one's figure stays that of the window alone.
    const auto exported = Run_Probe(probe, {project.path().toStdString(), project.filePath("export.csv").toStdString()});
    // The probe ends with status 0 even when its export failed, so the missing "exported" figure
    // has to be checked too.
    if (!exported || Figure(exported->Said, "exported") < 0) {
        std::fprintf(stderr, "history_bench: the export failed: %s\n", exported ? exported->Said.c_str() : "");
        return 1;
    }
    std::printf("export of the whole history as CSV: %.1f s, peak memory %.1f MB\n", Figure(exported->Said, "exported"),
                exported->Peak_MB);
    // The goals are only printed; a missed one does not change the exit status.
    return 0;
}
