/*
 * Gives each test a temporary configuration folder and sets up the program-wide state that the
 * code under test reads. SetUp fills the shared program values and puts in a message handler that
 * records into the fixture; TearDown undoes both, so nothing passes from one test to the next. The
 * free helpers build parameter documents and pick numbers out of the images, and FileSizeLimit
 * makes long writes fail for as long as it lives.
 */
#include "device_config_fixture.h"

#include "common/program_values.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QtEndian>

void DeviceConfigTest::SetUp()
{
    ASSERT_TRUE(folder.isValid());
    ProgramValues& values = Program_Values();
    values.Texts.clear();
    // Every entry is filled first, because the assignments below need their index to exist. The
    // numbered fillers also show which text was used if an unexpected one turns up.
    for (int i = 0; i < 133; ++i)
        values.Texts.append(QStringLiteral("text %1").arg(i));
    values.Texts[18] = QStringLiteral("Error! Project not Valid");
    values.Texts[119] = QStringLiteral("Finish to read configuration");
    values.Texts[120] = QStringLiteral("Error in the file of configuration");
    values.Texts_Count = 133;
    values.Project_Dir = folder.path();
    values.ParGen_Path = ParGen_Path();
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("bin")));
    // The handler holds a pointer to this fixture, so TearDown must take it out before the fixture
    // is destroyed.
    Set_Message_Handler([this](MessageKind kind, const QString& text) {
        messages.push_back({kind, text});
        return MessageAnswer::Ok;
    });
}

void DeviceConfigTest::TearDown()
{
    Set_Message_Handler({});
    Program_Values() = ProgramValues();
}

QString DeviceConfigTest::Path(const QString& name) const
{
    return folder.filePath(name);
}

QString DeviceConfigTest::ParGen_Path() const
{
    return Path(QStringLiteral("ParGen.xml"));
}

void DeviceConfigTest::Write(const QString& path, const QByteArray& data) const
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    // A failed assertion here leaves only this helper; the calling test is marked as failed but
    // runs on.
    ASSERT_EQ(file.write(data), data.size());
}

QByteArray DeviceConfigTest::Read(const QString& path) const
{
    QFile file(path);
    // A file that can't be opened reads as empty, so a comparison with expected bytes fails
    // instead of stopping the test.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

void DeviceConfigTest::Write_ParGen(const QByteArray& document) const
{
    Write(ParGen_Path(), document);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // Without this the first write past the limit would end the test program.
    savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the soft
    // one again without special rights.
    limited.rlim_cur = bytes;
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
}

FileSizeLimit::~FileSizeLimit()
{
    // The limit goes back before the signal handler does; the other way round, a write in between
    // could end the program.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
}

StoredParGenTexts All_Present(const ParGenTexts& texts)
{
    StoredParGenTexts stored;
    for (int i = 0; i < ParGenElement::Count; ++i)
        stored[i] = texts[i];
    return stored;
}

QByteArray ParGen_Document(const QString& elements)
{
    return (QStringLiteral("<GeneralParameter>") + elements + QStringLiteral("</GeneralParameter>")).toUtf8();
}

int Byte(const QByteArray& data, int offset)
{
    // Plain char may be signed, and 0xFF would then come out as -1 instead of 255.
    return static_cast<unsigned char>(data.at(offset));
}

quint32 Number(const QByteArray& data, int offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

QString Describe(const ParGenTexts& texts)
{
    QStringList parts;
    for (int i = 0; i < ParGenElement::Count; ++i)
        parts.append(QStringLiteral("%1=%2").arg(QLatin1String(ParGen_Element_Names[i]), texts[i]));
    return parts.join(QLatin1Char(' '));
}
