#pragma once

#include <QDialog>
#include <QTimer>

class Dozi_SER;
class QProgressBar;
class QPushButton;

// Follows a transfer started from the service panel: the bar shows the worker's progress, Cancel
// ends the transfer, and the window hides itself once the worker is idle again.
class TFprogress : public QDialog {
    Q_OBJECT
public:
    explicit TFprogress(QWidget* parent = nullptr);

    // Shows the window for the worker's running transfer and starts the timer.
    void Follow(Dozi_SER& worker);

    QProgressBar* ProgressBar1;
    QPushButton* BitBtn1;
    QTimer Timer1;

public slots:
    void Timer1Timer();
    void Cancel_Click();
    void done(int result) override;  // every way of closing the window ends up here

private:
    Dozi_SER* Worker = nullptr;
};
