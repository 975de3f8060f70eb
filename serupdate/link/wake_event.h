#pragma once

// A wake-up that a thread waiting on the port sees at once: once raised, a descriptor becomes
// readable and stays so until cleared, so every wait that also watches it returns without delay.
// Raise and Clear may be called from any thread, but not at the same time (their callers hold one
// lock), so that a Clear with nothing raised costs no call to the system.
class WakeEvent {
public:
    WakeEvent();
    ~WakeEvent();
    WakeEvent(const WakeEvent&) = delete;
    WakeEvent& operator=(const WakeEvent&) = delete;

    void Raise();
    void Clear();
    int Fd() const { return Handle; }

private:
    int Handle;
    bool Raised = false;
};

// Sleeps for the given time, or less when the descriptor (if not -1) becomes readable first.
void Sleep_Unless_Woken(int wakeFd, long microseconds);
