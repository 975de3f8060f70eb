#pragma once

// A label that shows a web link that Tab and Enter reach.

#include <QLabel>

// A label that shows a web link, or a plain text in its place. Tab stops on the link itself, so that
// Enter opens it at once (the label's linkActivated) and the focus frame shows around it; a plain
// text is no stop of Tab.
class Link_Label : public QLabel {
    Q_OBJECT
public:
    explicit Link_Label(QWidget* parent);

    // `markup` is rich text that holds the link.
    void Show_Link(const QString& markup);
    // `text` is shown as typed, never as markup.
    void Show_Text(const QString& text);

protected:
    void focusInEvent(QFocusEvent* event) override;
};
