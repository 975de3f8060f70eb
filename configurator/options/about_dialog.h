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

    QLabel* Logo;
    QLabel* Product_Name;
    QLabel* Product_Description;
    QLabel* Version_Caption;
    QLabel* Home_Page_Link;
    QLabel* Software_Code_Caption;
    QLabel* Document_Code_Caption;
    QLabel* Software_Code;
    QLabel* Version;
    QLabel* Document_Code;
    LbButton* OK_Button;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    void Home_Page_Click();
};
