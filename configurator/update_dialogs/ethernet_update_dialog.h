#pragma once

#include "update_dialogs/echo_client.h"
#include "update_dialogs/update_dialog.h"

#include <memory>

class QLineEdit;

// Updates the Ethernet model through netupdate, or reads its configuration back: the user types
// the device's address and proves with a ping that it answers, then chooses the operations.
class Ethernet_Update_Dialog : public Update_Dialog {
    Q_OBJECT
public:
    explicit Ethernet_Update_Dialog(QWidget* parent = nullptr);

    void Set_Lang();
    // The echo client's reply: `receivedBytes` above 0 is an answer, else a time-out.
    void PingReply(int receivedBytes);

    void Ping_Click();
    void Next_Click();
    void Execute_Click();

    // Tests answer the ping with an echo client of their own.
    void Set_Echo_Client(std::unique_ptr<Echo_Client> client);

    // Of the latest echo: 0 none yet, 1 answered, 2 timed out.
    int ping_ = 0;
    // A ping found the device since the dialog was opened.
    bool Esegui_Ping = false;

    QLabel* L_IP_Address;
    QLineEdit* E_IP1;
    QLineEdit* E_IP2;
    QLineEdit* E_IP3;
    QLineEdit* E_IP4;
    QLabel* Dot1;
    QLabel* Dot2;
    QLabel* Dot3;
    QLabel* L_Ping;
    LbButton* Btn_Ping;
    QLabel* LPing;

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    QList<QWidget*> First_Step() const;
    // The four fields joined by ".", as typed.
    QString Typed_Address() const;
    // The address for netupdate's command line: the checked, trimmed parts; empty after text 71
    // when the fields hold no valid address.
    QString Checked_Address() const;
    void Show_Ping_Result(int text, const QColor& colour);

    std::unique_ptr<Echo_Client> Ping;
};
