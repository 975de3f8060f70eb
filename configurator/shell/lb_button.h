#pragma once

#include <QPushButton>

// The configurator's flat picture button: no frame, highlighted under the mouse pointer, orange
// while pressed.
class LbButton : public QPushButton {
    Q_OBJECT
public:
    explicit LbButton(QWidget* parent = nullptr);
};
