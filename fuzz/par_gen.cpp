// The parameter file "ParGen.xml". The input is loaded as a file; what the communication parameters
// dialog then saves from the values it shows must load back as the same texts (or be refused with
// an error box, the old file left as it was). The input's text, split at line feeds, also stands
// for the sixteen texts as typed into the dialog's fields.
#include "device_config/dialog_checks.h"
#include "device_config/par_gen_file.h"
#include "fuzz_files.h"

#include <QStringList>
#include <cstdint>
#include <cstdlib>

namespace {

// Saves `texts` over the file at `path`: it must then load back as them, or stay as it was with an
// error shown.
void Check_Save(const QString& path, const ParGenTexts& texts)
{
    const QByteArray before = Fuzz_Read(path);
    const int errors = Fuzz_Errors_Shown();
    if (Save_ParGen(path, texts)) {
        const LoadedParGen loaded = Load_ParGen(path);
        if (loaded.state != ParGenState::Loaded || loaded.texts != Fuzz_All_Present(texts) || Fuzz_Errors_Shown() != errors)
            std::abort();
    } else if (Fuzz_Errors_Shown() != errors + 1 || Fuzz_Read(path) != before) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray content(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString path = Fuzz_Path(ParGen_File_Name);
    Fuzz_Write(path, content);
    const int errors = Fuzz_Errors_Shown();
    const LoadedParGen loaded = Load_ParGen(path);
    // An error is shown exactly when the file is refused, and a refused file reads as nothing.
    if ((loaded.state == ParGenState::Failed) != (Fuzz_Errors_Shown() == errors + 1) || loaded.state == ParGenState::Absent)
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
