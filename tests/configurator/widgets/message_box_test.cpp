// The message boxes as they are shown: a screen reader names each by what it says.
#include "widgets/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Opens a real message box through Show_Message, reads the name and description a screen reader
// would get while it is open, then presses Yes and checks the answer returned.
TEST(MessageBox, IsNamedByItsFirstLineAndDescribedByItsWholeText)
{
    QString name, description;
    // Queued before Show_Message, which does not return until the box is answered; the timer fires
    // in the box's own event loop.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }, 5000));
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        name = box->accessibleName();
        description = box->accessibleDescription();
        box->button(QMessageBox::Yes)->click();
    });
    const MessageAnswer answer = Show_Message(MessageKind::Confirmation, "Stop them?\nttyUSB0: holds what it held before the run");
    EXPECT_EQ(answer, MessageAnswer::Yes);
    EXPECT_EQ(name, "Stop them?");
    EXPECT_EQ(description, "Stop them?\nttyUSB0: holds what it held before the run");
}

}  // namespace
