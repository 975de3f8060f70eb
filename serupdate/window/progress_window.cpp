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
    , Progress_Bar(new QProgressBar(this))
    , Cancel_Button(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this))
{
    setWindowTitle(QStringLiteral("Progress"));
    setWindowModality(Qt::ApplicationModal);
    Progress_Bar->setRange(0, 100);
    Progress_Bar->setAccessibleName(QStringLiteral("Progress"));
    Progress_Bar->setTextVisible(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Progress_Bar);
    layout->addWidget(Cancel_Button, 0, Qt::AlignHCenter);
    setFixedSize(300, 90);

    Poll_Timer.setInterval(100);
    connect(&Poll_Timer, &QTimer::timeout, this, &Progress_Window::Poll_Worker);
    connect(Cancel_Button, &QPushButton::clicked, this, &Progress_Window::Cancel_Click);
}

void Progress_Window::Follow(Transfer_Worker& worker)
{
    Worker = &worker;
    Progress_Bar->setValue(0);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    Poll_Timer.start();
}

void Progress_Window::Poll_Worker()
{
    if (!Worker)
        return;
    Progress_Bar->setValue(Worker->Progress());
    if (Worker->State.load() == Transfer_State::Idle) {
        Poll_Timer.stop();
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
    Poll_Timer.stop();
    if (Worker)
        Worker->Abort();
    Worker = nullptr;
    QDialog::done(result);
}
