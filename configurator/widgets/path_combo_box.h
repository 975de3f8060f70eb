#pragma once

// The serial update dialog's list of ports.

#include <QComboBox>

// A drop-down list of texts too long for it, such as device paths. Closed, it shows the chosen
// text cut in the middle where the text does not fit, so that its start and its end both stay
// readable, and has the whole text (or the entry's own hint) as its hint; open, it is as wide as its widest entry.
class PathComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit PathComboBox(QWidget* parent = nullptr);

    // The text the closed list shows: the chosen entry, cut in the middle to the room it has.
    QString Shown_Text() const;
    // The width that the open list takes: room for the widest entry, its margins and a scroll bar.
    int Open_List_Width() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The room for the chosen text in the closed list, as the style draws it.
    int Text_Room() const;
};
