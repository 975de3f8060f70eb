#include "batch/batch_engine.h"

#include "launch/command_words.h"
#include "update_dialogs/serial_ports.h"
#include "update_dialogs/update_dialog.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

// An updater asked to stop closes its port and writes its record at once; one that does not is
// stuck and is killed.
constexpr int Stop_Wait_Ms = 10000;
constexpr qint64 Longest_Result = 64 * 1024;

// The run writes a copy of the image of its own, so that an image rebuilt while it goes changes
// nothing of it. Without a copy (the image missing or unreadable) serupdate is given the image
// itself and says what is wrong with it.
QString Run_Image(const QString& image, const QString& copy)
{
    return QFile::copy(image, copy) ? copy : image;
}

}  // namespace

struct Batch_Engine::Slot {
    Port_Run Run;
    QProcess* Process = nullptr;  // while a run goes on
    Progress_Lines Lines;
    Planned_Run Plan;
    QString History_Path;
    QString Result_Path;
    QString Image_Copy;  // empty when the run writes no image
    QString Started;
    QElapsedTimer Clock;
};

Batch_Engine::Batch_Engine(QObject* parent) : QObject(parent) {}

Batch_Engine::~Batch_Engine()
{
    // The runs' ends are recorded, but no one who listened is told: they may be half gone.
    blockSignals(true);
    // This has to happen here, while Slots and Results still exist: the processes' own signals are
    // not blocked, and each one ending calls Finish, which uses both.
    Stop_All();
}

Batch_Engine::Slot* Batch_Engine::Slot_Of(const QString& devicePath) const
{
    const auto found = Slots.find(devicePath);
    return found == Slots.end() ? nullptr : found->second.get();
}

const Port_Run* Batch_Engine::Run_At(const QString& devicePath) const
{
    const Slot* slot = Slot_Of(devicePath);
    return slot ? &slot->Run : nullptr;
}

void Batch_Engine::Ports_Listed(const QStringList& devicePaths, bool watching)
{
    for (const QString& path : devicePaths) {
        // A path enters Order only together with its slot, so Order holds no duplicates and each
        // lookup by its paths below finds a slot.
        if (!Slot_Of(path)) {
            Slots.emplace(path, std::make_unique<Slot>());
            Order.append(path);
        }
    }
    for (const QString& path : Order) {
        Port_Run& run = Slot_Of(path)->Run;
        const bool wasPresent = run.Present();
        if (devicePaths.contains(path))
            run.Seen(watching);
        else
            run.Gone();
        if (run.Present() != wasPresent)
            emit Port_Changed(path);
    }
}

bool Batch_Engine::Start(const QString& devicePath, const Batch_Settings& plan)
{
    Slot* slot = Slot_Of(devicePath);
    if (!slot || !slot->Run.May_Start() || !Results.isValid())
        return false;
    const Updater_Command planned
        = Serial_Parameter(devicePath, plan.Ticked, plan.Master_Dir, plan.Image_Path, plan.Hardware_Type);
    if (!Command_Fits(planned))
        return false;
    ++Run_Count;
    const QString image = plan.Ticked.Conf
                              ? Run_Image(plan.Image_Path, Results.filePath(QStringLiteral("image-%1.bin").arg(Run_Count)))
                              : plan.Image_Path;
    slot->Image_Copy = image == plan.Image_Path ? QString() : image;
    const Updater_Command command
        = Serial_Parameter(devicePath, plan.Ticked, plan.Master_Dir, image, plan.Hardware_Type);
    slot->Plan = {.Kind = QStringLiteral("update"),
                  .Link = QStringLiteral("serial"),
                  .Port = devicePath,
                  .Operations = Operation_Tokens(plan.Ticked),
                  .Hardware_Type = plan.Hardware_Type,
                  .Firmware_Path = {},
                  .Image_Path = image,
                  // Taken now: an adapter pulled during the run is gone when the run ends.
                  .Adapter_Serial = Adapter_Serial_At(devicePath)};
    slot->History_Path = plan.History_Path;
    slot->Result_Path = Results.filePath(QStringLiteral("run-%1.json").arg(Run_Count));
    slot->Lines = {};
    slot->Started = Run_Start_Time();
    slot->Clock.start();
    slot->Run.Started();

    auto* process = new QProcess(this);
    slot->Process = process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The minimal platform draws nothing: painting a window that nobody sees would cost each
    // updater about as much processor time as its link.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("minimal"));
    environment.insert(QStringLiteral("SERUPDATE_EXIT_WHEN_DONE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("SERUPDATE_RESULT"), slot->Result_Path);
    environment.insert(QStringLiteral("SERUPDATE_PROGRESS"), QStringLiteral("/dev/stdout"));
    process->setProcessEnvironment(environment);
    process->setProgram(plan.Updater);
    process->setArguments(Split_Command_Line(command.Parameter));
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::readyReadStandardOutput, this, [this, devicePath] { Read_Lines(devicePath); });
    connect(process, &QProcess::finished, this, [this, devicePath, process](int exitCode, QProcess::ExitStatus status) {
        if (Slot_Of(devicePath)->Process == process)
            Finish(devicePath, true, status == QProcess::NormalExit ? exitCode : -1);
    });
    connect(process, &QProcess::errorOccurred, this, [this, devicePath, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && Slot_Of(devicePath)->Process == process)
            Finish(devicePath, false, -1);
    });
    emit Port_Changed(devicePath);
    process->start();
    return true;
}

QStringList Batch_Engine::Start_Plugged(const Batch_Settings& plan)
{
    QStringList started;
    for (const QString& path : Order)
        if (Slot_Of(path)->Run.Starts_When_Plugged() && Start(path, plan))
            started.append(path);
    return started;
}

int Batch_Engine::Running_Count() const
{
    int count = 0;
    for (const auto& entry : Slots)
        count += entry.second->Run.Running() ? 1 : 0;
    return count;
}

void Batch_Engine::Read_Lines(const QString& devicePath)
{
    Slot* slot = Slot_Of(devicePath);
    if (!slot->Process)
        return;
    // Several events in one piece of output give a single Port_Changed; lines that do not parse
    // are passed over.
    bool changed = false;
    for (const QByteArray& line : slot->Lines.Take(slot->Process->readAllStandardOutput())) {
        if (const std::optional<Progress_Event> event = Parse_Progress_Line(line)) {
            slot->Run.Apply(*event);
            changed = true;
        }
    }
    if (changed)
        emit Port_Changed(devicePath);
}

void Batch_Engine::Finish(const QString& devicePath, bool startedOk, int exitStatus)
{
    Slot* slot = Slot_Of(devicePath);
    Read_Lines(devicePath);
    slot->Process->deleteLater();
    slot->Process = nullptr;
    QByteArray result;
    if (QFile file(slot->Result_Path); file.open(QIODevice::ReadOnly))
        result = file.read(Longest_Result);
    QFile::remove(slot->Result_Path);
    const History_Record record
        = Run_Record(slot->Plan, result, slot->Started, startedOk, true, exitStatus, slot->Clock.elapsed() / 1000.0);
    if (!slot->Image_Copy.isEmpty())
        QFile::remove(slot->Image_Copy);
    if (!slot->History_Path.isEmpty())
        Add_To_History(slot->History_Path, record);
    slot->Run.Ended(record);
    emit Port_Changed(devicePath);
    emit Run_Ended(devicePath, record);
}

void Batch_Engine::Stop_All()
{
    // The processes are kept in a list of their own because Finish nulls the slots' pointers
    // during the waits. All are asked to stop before the first wait, so they close side by side.
    QList<QProcess*> stopping;
    for (auto& [path, slot] : Slots) {
        if (slot->Process) {
            slot->Run.Stopping();
            slot->Process->terminate();
            stopping.append(slot->Process);
        }
    }
    // Each wait lets the updater's end be recorded at once, through its finished signal.
    for (QProcess* process : stopping) {
        // A stuck updater holds this up for 10 seconds before it is killed; the second wait lets
        // Finish record that end too.
        if (!process->waitForFinished(Stop_Wait_Ms)) {
            process->kill();
            process->waitForFinished(Stop_Wait_Ms);
        }
    }
}
