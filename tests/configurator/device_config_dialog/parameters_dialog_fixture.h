#pragma once

// The parameters dialog on its own, in a workspace of its own; messages are recorded and answered.

#include "common/program_values.h"
#include "device_config/par_gen_file.h"
#include "device_config/parameters_dialog.h"
#include "localisation/language.h"
#include "widgets/lb_button.h"
#include "widgets/message_box.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

struct ShownMessage {
    MessageKind kind;
    QString text;
};

class ParGenDialog : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(workspace.isValid());
        ProgramValues& values = Program_Values();
        Load_Default_Texts(values);
        values.SW_Code_Text = "QX20418";
        values.Project_Dir = workspace.path();
        values.ParGen_Path = workspace.filePath("ParGen.xml");
        Set_Message_Handler([this](MessageKind kind, const QString& text) {
            shown.push_back({kind, text});
            return answer;
        });
        dialog = std::make_unique<Parameters_Dialog>();
    }
    void TearDown() override { Set_Message_Handler({}); }

    void Write_ParGen(const QByteArray& elements) const
    {
        QFile file(Program_Values().ParGen_Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<GeneralParameter>" + elements + "</GeneralParameter>");
    }
    QByteArray Stored_File() const
    {
        QFile file(Program_Values().ParGen_Path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The texts of the saved file, element by element.
    ParGenTexts Saved() const
    {
        const LoadedParGen loaded = Load_ParGen(Program_Values().ParGen_Path);
        EXPECT_EQ(loaded.state, ParGenState::Loaded);
        ParGenTexts texts;
        for (int i = 0; i < ParGenElement::Count; ++i)
            texts[i] = loaded.texts[i].value_or("<missing>");
        return texts;
    }
    QStringList Shown_Texts() const
    {
        QStringList texts;
        for (const ShownMessage& message : shown)
            texts.append(message.text);
        return texts;
    }
    void Open() { dialog->show(); }
    void Type(QLineEdit* edit, const QString& text)
    {
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    QTemporaryDir workspace;
    std::unique_ptr<Parameters_Dialog> dialog;
    std::vector<ShownMessage> shown;
    MessageAnswer answer = MessageAnswer::Ok;
};
