#pragma once

#include <QDialog>

class LbButton;
class QLabel;
class QShowEvent;

// The About window: the product's name, description, software code, version and document code,
// and a link to the maker's home page. Its texts are fixed: a change of language leaves them.
class About_Dialog : public QDialog {
    Q_OBJECT
public:
    explicit About_Dialog(QWidget* parent = nullptr);

    QLabel* Image2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label6;
    QLabel* Label8;
    QLabel* Label9;
    QLabel* Label10;
    QLabel* Label12;
    LbButton* LbButton1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void Label4Click();
};
