#pragma once

// The button that every configurator window uses.

#include <QPushButton>

// The configurator's flat picture button: no frame, highlighted under the mouse pointer, orange
// while pressed. Enter presses it while it has the focus, as Space does.
class LbButton : public QPushButton {
    Q_OBJECT
public:
    explicit LbButton(QWidget* parent = nullptr);

    // The room between the border and the picture or text, as a style sheet's padding.
    void Set_Padding(const QString& padding);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
