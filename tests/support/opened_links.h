#pragma once

// Catches the web links the program opens, in place of the desktop's browser, for as long as it
// lives: the links opened, in order.

#include <QList>
#include <QObject>
#include <QUrl>

class Opened_Links : public QObject {
    Q_OBJECT
public:
    Opened_Links();
    ~Opened_Links() override;

    QList<QUrl> Links;

public slots:
    void Open(const QUrl& link);
};
