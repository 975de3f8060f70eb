#pragma once

// What the tests of the configuration's files share: a configuration folder of their own.

#include "device_config/parameter_set.h"
#include "widgets/message_box.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <vector>

struct ShownMessage {
    MessageKind kind;
    QString text;
};

// A configuration folder of its own for every test, the message boxes recorded instead of shown,
// and the reader's texts in the text table.
class DeviceConfigTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    QString Path(const QString& name) const;
    QString ParGen_Path() const;
    void Write(const QString& path, const QByteArray& data) const;
    QByteArray Read(const QString& path) const;
    void Write_ParGen(const QByteArray& document) const;

    QTemporaryDir folder;
    std::vector<ShownMessage> messages;
};

// While it lives, no file this process writes may grow beyond `bytes`: a longer write fails with
// the system's "File too large", whoever runs the test, root included.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*savedHandler)(int) = nullptr;
};

// Every element present with the given text.
StoredParGenTexts All_Present(const ParGenTexts& texts);

// A document holding `elements` (already formatted) under the root GeneralParameter.
QByteArray ParGen_Document(const QString& elements);

// Byte `offset` of `data` as an unsigned value.
int Byte(const QByteArray& data, int offset);

// The 32-bit little-endian number at `offset`.
quint32 Number(const QByteArray& data, int offset);

// The texts of a parameter set, as a readable list for failure messages.
QString Describe(const ParGenTexts& texts);
