/*
 * Replaces the accessibility interface of drop-down lists that are not editable.
 * Use_Named_List_Interfaces registers the factory, which Qt then calls when it needs an interface
 * for an object that has none yet. Named_List keeps no state of its own: value, child and open
 * state are read from the live QComboBox at each query.
 */
#include "widgets/list_accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>

namespace {

class Named_List final : public QAccessibleWidget {
public:
    explicit Named_List(QComboBox* list) : QAccessibleWidget(list, QAccessible::ComboBox) {}

    QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Value ? List()->currentText() : QAccessibleWidget::text(kind);
    }
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override
    {
        return index == 0 ? QAccessible::queryAccessibleInterface(List()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        return child && child->object() == List()->view() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = List()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (List()->view()->isVisible())
            List()->hidePopup();
        else
            List()->showPopup();
    }

private:
    QComboBox* List() const { return static_cast<QComboBox*>(widget()); }
};

QAccessibleInterface* Named_List_Factory(const QString&, QObject* object)
{
    auto* list = qobject_cast<QComboBox*>(object);
    // Null makes Qt go on to its other factories, so other widgets and editable lists keep their
    // usual interface. Qt owns the object returned here.
    return list && !list->isEditable() ? new Named_List(list) : nullptr;
}

}  // namespace

void Use_Named_List_Interfaces()
{
    // The static's initialiser runs once, so repeated calls install the factory a single time.
    static const bool installed = (QAccessible::installFactory(Named_List_Factory), true);
    Q_UNUSED(installed);
}
