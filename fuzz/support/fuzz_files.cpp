/*
 * Gives the fuzz targets real files in one temporary folder and a running count of the error boxes
 * shown. The set-up hangs on the first path asked for, so a target needs a path before it calls
 * code that may show a message. The count is never reset; callers compare it before and after a
 * step.
 */
#include "fuzz_files.h"

#include "common/program_values.h"
#include "device_config/par_gen_file.h"
#include "localisation/language.h"
#include "widgets/message_box.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

namespace {

int Errors_Shown = 0;

const QTemporaryDir& Folder()
{
    static const QTemporaryDir folder = [] {
        Load_Default_Texts(Program_Values());
        Set_Message_Handler([](MessageKind kind, const QString&) {
            Errors_Shown += kind == MessageKind::Error;
            return MessageAnswer::Ok;
        });
        return QTemporaryDir();
    }();
    return folder;
}

}  // namespace

QString Fuzz_Path(const QString& name)
{
    return Folder().filePath(name);
}

int Fuzz_Errors_Shown()
{
    return Errors_Shown;
}

QByteArray Fuzz_Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Fuzz_Write(const QString& path, const QByteArray& content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        std::abort();
}

StoredParGenTexts Fuzz_All_Present(const ParGenTexts& texts)
{
    StoredParGenTexts stored;
    // Texts go through the reader's own conversion, since a loaded text may differ from the saved
    // one.
    for (int i = 0; i < ParGenElement::Count; ++i)
        stored[i] = ParGen_Text_As_Read(texts[i]);
    return stored;
}
