#include "window/progress_window.h"

#include "engine/transfer_worker.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

Progress_Window::Progress_Window(QWidget* parent)
    : QDialog(parent)
    , ProgressBar1(new QProgressBar(this))
    , BitBtn1(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Progress"));
    setWindowModality(Qt::ApplicationModal);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setAccessibleName(QStringLiteral("Progress"));
    ProgressBar1->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressBar1);
    layout->addWidget(BitBtn1, 0, Qt::AlignHCenter);
    setFixedSize(300, 90);

    Timer1.setInterval(100);
    connect(&Timer1, &QTimer::timeout, this, &Progress_Window::Timer1Timer);
    connect(BitBtn1, &QPushButton::clicked, this, &Progress_Window::Cancel_Click);
}

void Progress_Window::Follow(Transfer_Worker& worker)
{
    Worker = &worker;
    ProgressBar1->setValue(0);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    Timer1.start();
}

void Progress_Window::Timer1Timer()
{
    if (!Worker)
        return;
    ProgressBar1->setValue(Worker->Progress());
    if (Worker->State.load() == 0) {
        Timer1.stop();
        close();
    }
}

void Progress_Window::Cancel_Click()
{
    if (Worker)
        Worker->Abort();
}

void Progress_Window::done(int result)
{
    Timer1.stop();
    if (Worker)
        Worker->Abort();
    Worker = nullptr;
    QDialog::done(result);
}
