#pragma once

// One place of the options dialog's language page: a flag and the language's name, as one button.

#include <QAbstractButton>
#include <QPixmap>
#include <optional>

class QLabel;

// One place of the options dialog's language page: a flag and the language's name beside it, as
// one button that the mouse, Space and Enter all press, and that a screen reader announces as a
// button named by its language.
class Language_Slot : public QAbstractButton {
    Q_OBJECT
public:
    // `flagAt` and `nameAt` are where the flag and the name stand in `parent`.
    Language_Slot(QWidget* parent, QPoint flagAt, QPoint nameAt, int flagSize);

    // Shows `language` with `flag`: no flag hides the flag's place; a null picture leaves it empty.
    void Show_Language(const QString& language, const std::optional<QPixmap>& flag);
    // A slot past the last language: nothing of it shows.
    void Show_Empty();
    // The name of a slot without a language, for a screen reader that walks hidden controls too.
    void Set_Empty_Name(const QString& name);

    QLabel* Flag;
    QLabel* Name;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The button spans the flag and the name, however long the name.
    void Fit();

    QString Language;
    QString Empty_Name;
};
