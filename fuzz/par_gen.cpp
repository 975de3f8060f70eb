// The parameter file "ParGen.xml". The input is loaded as a file; what the communication parameters
// dialog then saves from the values it shows must load back as the same texts (or be refused with
// an error box, the old file left as it was). The input's text, split at line feeds, also stands
// for the sixteen texts as typed into the dialog's fields.
#include "device_config/dialog_checks.h"
#include "device_config/par_gen_file.h"
#include "localisation/language.h"
#include "shell/message_box.h"
#include "shell/program_values.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

int Errors_Shown = 0;

const QTemporaryDir& Folder()
{
    static const QTemporaryDir folder = [] {
        Load_Default_Texts(UComon());
        Set_Message_Handler([](MessageKind kind, const QString&) {
            Errors_Shown += kind == MessageKind::Error;
            return MessageAnswer::Ok;
        });
        return QTemporaryDir();
    }();
    return folder;
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Put(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        std::abort();
}

StoredParGenTexts All_Present(const ParGenTexts& texts)
{
    StoredParGenTexts stored;
    for (int i = 0; i < ParGenElement::Count; ++i)
        stored[i] = texts[i];
    return stored;
}

// Saves `texts` over the file at `path`: it must then load back as them, or stay as it was with an
// error shown.
void Check_Save(const QString& path, const ParGenTexts& texts)
{
    const QByteArray before = Read(path);
    const int errors = Errors_Shown;
    if (Save_ParGen(path, texts)) {
        const LoadedParGen loaded = Load_ParGen(path);
        if (loaded.state != ParGenState::Loaded || loaded.texts != All_Present(texts) || Errors_Shown != errors)
            std::abort();
    } else if (Errors_Shown != errors + 1 || Read(path) != before) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = Folder().filePath(ParGen_File_Name);
    Put(path, content);
    const int errors = Errors_Shown;
    const LoadedParGen loaded = Load_ParGen(path);
    // An error is shown exactly when the file is refused, and a refused file reads as nothing.
    if ((loaded.state == ParGenState::Failed) != (Errors_Shown == errors + 1) || loaded.state == ParGenState::Absent)
        std::abort();
    if (loaded.state == ParGenState::Failed && loaded.texts != StoredParGenTexts{})
        std::abort();
    if (loaded.state == ParGenState::Loaded)
        Check_Save(path, Dialog_ParGen_Texts(Text_Reading(loaded.texts)));

    const QStringList typed = QString::fromUtf8(content).split(u'\n');
    ParGenTexts texts;
    for (int i = 0; i < ParGenElement::Count; ++i)
        texts[i] = typed.value(i);
    Check_Save(path, texts);
    return 0;
}
