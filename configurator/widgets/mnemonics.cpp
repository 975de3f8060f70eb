#include "widgets/mnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QVariant>

#include <functional>

namespace {

constexpr char Raw_Caption[] = "veldrin_raw_caption";
constexpr char Shown_Caption[] = "veldrin_shown_caption";
constexpr char Keeps_Cues[] = "veldrin_keeps_keyboard_cues";

// A control of the window with a caption that may carry a mnemonic, and how to read and set it.
struct Captioned {
    QWidget* widget;
    QString text;
    std::function<void(const QString&)> set;
};

QList<Captioned> Captioned_Controls(QWidget* window)
{
    QList<Captioned> controls;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->window() != window)
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            controls.append({button, button->text(), [button](const QString& text) { button->setText(text); }});
        else if (auto* label = qobject_cast<QLabel*>(widget); label && label->buddy())
            controls.append({label, label->text(), [label](const QString& text) { label->setText(text); }});
    }
    return controls;
}

// The caption as the window last set it, before its mnemonic was marked in it.
QString Raw_Text(const Captioned& control)
{
    const QVariant shown = control.widget->property(Shown_Caption);
    if (shown.isValid() && shown.toString() == control.text)
        return control.widget->property(Raw_Caption).toString();
    return control.text;
}

// Where in `raw` the mnemonic goes: the first free letter that starts a word, else any free letter.
qsizetype Mnemonic_Place(const QString& raw, const QSet<QChar>& taken)
{
    qsizetype anywhere = -1;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar letter = raw[i].toLower();
        if (!raw[i].isLetterOrNumber() || taken.contains(letter))
            continue;
        if (i == 0 || !raw[i - 1].isLetterOrNumber())
            return i;
        if (anywhere < 0)
            anywhere = i;
    }
    return anywhere;
}

class Keyboard_Cues : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            auto* window = static_cast<QWidget*>(watched);
            window->setAttribute(Qt::WA_KeyboardFocusChange);
            // After the window's own opening work, which may caption it anew.
            QTimer::singleShot(0, window, [window] { Give_Mnemonics(window); });
        }
        return false;
    }
};

}  // namespace

void Give_Mnemonics(QWidget* window)
{
    QSet<QChar> taken;
    for (const Captioned& control : Captioned_Controls(window)) {
        const QString raw = Raw_Text(control);
        const qsizetype place = Mnemonic_Place(raw, taken);
        QString shown = raw;
        shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
        if (place >= 0) {
            taken.insert(raw[place].toLower());
            // Each "&" before the place has become two.
            const qsizetype before = raw.first(place).count(QLatin1Char('&'));
            shown.insert(place + before, QLatin1Char('&'));
        }
        control.widget->setProperty(Raw_Caption, raw);
        control.widget->setProperty(Shown_Caption, shown);
        if (shown != control.text)
            control.set(shown);
    }
}

void Keep_Keyboard_Cues(QWidget* window)
{
    window->setProperty(Keeps_Cues, true);
    window->installEventFilter(new Keyboard_Cues(window));
}

void Renew_Mnemonics()
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->property(Keeps_Cues).toBool())
            Give_Mnemonics(window);
    }
}
