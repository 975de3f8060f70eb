#include "device_config/par_gen_file.h"

#include "common/program_values.h"
#include "device_config/reported_write.h"
#include "files/element_text.h"
#include "files/xml_input.h"
#include "widgets/message_box.h"

#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

QByteArray Format_ParGen(const ParGenTexts& texts)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("GeneralParameter"));
    document.appendChild(root);
    for (int i = 0; i < ParGenElement::Count; ++i) {
        QDomElement element = document.createElement(QLatin1String(ParGen_Element_Names[i]));
        element.appendChild(document.createTextNode(texts[i]));
        root.appendChild(element);
    }
    document.appendChild(document.createComment(QStringLiteral("SW_VERSION = 2.005")));
    return document.toByteArray(2);
}

std::optional<StoredParGenTexts> Parse_ParGen(const QByteArray& content, QString* error)
{
    QDomDocument document;
    if (!Parse_Xml(content, document, error))
        return std::nullopt;

    StoredParGenTexts texts;
    // A document type declaration is the first node when present, though this DOM keeps it out
    // of the child list.
    const QDomNode root = document.firstChild();
    if (!root.isElement() || !document.doctype().name().isEmpty())
        return texts;
    for (int i = 0; i < ParGenElement::Count; ++i)
        texts[i] = Element_Text(root.firstChildElement(QLatin1String(ParGen_Element_Names[i])));
    return texts;
}

QString ParGen_Text_As_Read(const QString& text)
{
    const bool blank = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    });
    return blank ? QString() : text;
}

bool Save_ParGen(const QString& path, const ParGenTexts& texts)
{
    // A text that XML cannot carry (a control character typed into a field, for one) would make
    // the whole file unreadable, and every value in it lost; such a file is not written.
    const QByteArray document = Format_ParGen(texts);
    const std::optional<StoredParGenTexts> readBack = Parse_ParGen(document, nullptr);
    const auto readsBack = [](const QString& given, const std::optional<QString>& read) {
        return read == ParGen_Text_As_Read(given);
    };
    if (!readBack || !std::equal(texts.begin(), texts.end(), readBack->begin(), readsBack)) {
        Report_Unwritten(path, QStringLiteral("a value holds characters that the parameter file cannot keep"));
        return false;
    }
    return Write_File_Or_Report(path, document);
}

LoadedParGen Load_ParGen(const QString& path)
{
    LoadedParGen loaded;
    QFile file(path);
    if (!file.exists())
        return loaded;

    const auto failed = [&](const QString& message) {
        Show_Message(MessageKind::Error, message);
        loaded.state = ParGenState::Failed;
        return loaded;
    };
    // A folder or a named pipe in its place is no parameter file, and opening a pipe would block.
    if (!QFileInfo(path).isFile())
        return failed(QStringLiteral("Cannot read file \"%1\": it is not a regular file").arg(path));
    QString error;
    const std::optional<QByteArray> content = Read_Xml_File(path, &error);
    if (!content)
        return failed(QStringLiteral("Cannot read file \"%1\": %2").arg(path, error));

    std::optional<StoredParGenTexts> texts = Parse_ParGen(*content, &error);
    if (!texts)
        return failed(QStringLiteral("Error in file \"%1\": %2").arg(path, error));
    loaded.state = ParGenState::Loaded;
    loaded.texts = *texts;
    return loaded;
}

bool Save_ParGen(const ParGenTexts& texts)
{
    return Save_ParGen(Program_Values().ParGen_Path, texts);
}

LoadedParGen Load_ParGen()
{
    return Load_ParGen(Program_Values().ParGen_Path);
}
