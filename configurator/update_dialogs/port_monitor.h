#pragma once

// Word from udev when a serial port comes or goes.

#include <QObject>

#include <memory>

// Says when a serial port comes or goes, from udev's announcements: these come once udev has
// run its rules for the device, so that what udev knows of the port is there to be read.
class Port_Monitor : public QObject {
    Q_OBJECT
public:
    explicit Port_Monitor(QObject* parent = nullptr);
    ~Port_Monitor() override;

    // Listens from now on; false when udev cannot be listened to, and the list then changes only
    // when asked. Starting a running monitor changes nothing.
    bool Start();
    void Stop();
    bool Running() const { return Listening != nullptr; }

signals:
    // A tty was added, removed or changed.
    void Ports_Changed();

private:
    void Receive();

    struct Listener;
    std::unique_ptr<Listener> Listening;
};
