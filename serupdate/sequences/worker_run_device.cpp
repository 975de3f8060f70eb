#include "sequences/worker_run_device.h"

Port_Opening Worker_Run_Device::Open(const QByteArray& portName)
{
    Device.Init(portName);
    return Opening();
}

Port_Opening Worker_Run_Device::Opening() const
{
    const Transfer_Worker& worker = *Device.Worker();
    if (worker.PortOpened.load() == 1)
        return Port_Opening::Opened;
    return worker.PortInUse.load() ? Port_Opening::In_Use : Port_Opening::Not_Opened;
}

Identity_Reading Worker_Run_Device::Identify(bool hardwareXL)
{
    const Identity_Reading reading = Device.Read_Identity([this] {
        if (!Wait_For_Worker(nullptr))
            Device.Worker()->Abort();  // stopped: the read's further tries would go out after the stop
    });
    Device.Judge_Identity(reading, hardwareXL);
    return reading;
}

bool Worker_Run_Device::Start_Write(int area, const QString& source, const std::vector<uint8_t>& bytes)
{
    Transfer_Worker& worker = *Device.Worker();
    worker.FileName = source.toStdString();  // names the bytes in the trace
    return worker.StartWrite(area, bytes) == Start_Result::Started;
}

bool Worker_Run_Device::Start_Read(int area, int64_t length, const QString& file)
{
    Transfer_Worker& worker = *Device.Worker();
    worker.FileName = file.toStdString();
    return worker.StartRead(area, length) == Start_Result::Started;
}

Transfer_End Worker_Run_Device::Follow()
{
    Silence_Watch watch(Silence_Limit_Ms, Now_Ms());
    const bool ended = Wait_For_Worker(&watch);
    Transfer_Worker& worker = *Device.Worker();
    if (!ended) {
        worker.Abort();  // nobody waits for this transfer any more
        return Stop_Asked() ? Transfer_End::Stopped : Transfer_End::DeviceSilent;
    }
    if (worker.PortLost.load())
        return Transfer_End::PortLost;
    // A transfer that ended before its last block (its file would not take or give its data) has
    // failed, whatever came before.
    if (worker.Address.load() <= worker.LastAddress.load())
        return Transfer_End::Incomplete;
    return Transfer_End::Done;
}
