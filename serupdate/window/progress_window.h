#pragma once

#include <QDialog>
#include <QTimer>

class Transfer_Worker;
class QProgressBar;
class QPushButton;

// Follows a transfer started from the service panel: the bar shows the worker's progress, Cancel
// ends the transfer, and the window hides itself once the worker is idle again.
class Progress_Window : public QDialog {
    Q_OBJECT
public:
    explicit Progress_Window(QWidget* parent = nullptr);

    // Shows the window for the worker's running transfer and starts the timer.
    void Follow(Transfer_Worker& worker);

    QProgressBar* Progress_Bar;
    QPushButton* Cancel_Button;
    QTimer Poll_Timer;

public slots:
    void Poll_Worker();
    void Cancel_Click();
    void done(int result) override;  // every way of closing the window ends up here

private:
    Transfer_Worker* Worker = nullptr;
};
