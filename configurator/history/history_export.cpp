/*
 * Writes the history as CSV to a path the user chose, after checking that the path is not a file
 * the configurator needs. Export_History refuses unfit targets first and only then sends the rows
 * through a scan of its own, piece by piece, so the table's scan is not moved. Paths are compared
 * with their links resolved, so that a link to a kept file counts as that file.
 */
#include "history/history_export.h"

#include "common/program_values.h"
#include "common/visible_text.h"
#include "files/atomic_file.h"
#include "files/settings_file.h"
#include "history/csv_line.h"
#include "history/history_reader.h"
#include "history/history_texts.h"
#include "history/update_history.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

constexpr int Rows_Per_Piece = 2000;

bool Inside(const QString& path, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    // The added slash keeps "/data/fw2/a.bin" from counting as inside "/data/fw".
    return !canonical.isEmpty() && path.startsWith(canonical + QLatin1Char('/'));
}

// The path the rows go to: a link's target, or the path itself in its folder's real place.
QString Real_Path(const QString& path)
{
    const QFileInfo info(path);
    // Empty when nothing exists at the path yet, as for a new export; the folder's real place with
    // the file name added then stands in for it.
    const QString target = info.canonicalFilePath();
    if (!target.isEmpty())
        return target;
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? info.absoluteFilePath() : folder + QLatin1Char('/') + info.fileName();
}

QByteArray Export_Line(const QStringList& values)
{
    QStringList fields;
    // Spreadsheet_Text has to come first: it looks for a raw leading tab or CR, which Visible_Text
    // turns into an escape.
    for (const QString& value : values)
        fields.append(Visible_Text(Spreadsheet_Text(value)));
    return Csv_Line(fields);
}

}  // namespace

QString Spreadsheet_Text(const QString& value)
{
    static const QString Formula_Starts = QStringLiteral("=+-@\t\r");
    // A device id of "-1" comes out as "'-1"; an empty value has no first character to test and
    // stays empty.
    return !value.isEmpty() && Formula_Starts.contains(value.front()) ? QLatin1Char('\'') + value : value;
}

bool Kept_By_Configurator(const QString& path, const ProgramValues& values)
{
    const QString real = Real_Path(path);
    if (!values.Workspace_Dir.isEmpty() && real == Real_Path(Join_Path(values.Workspace_Dir, Settings_File_Name)))
        return true;
    for (const QString& folder : {values.Master_Dir, values.Language_Dir, values.Download_Dir})
        if (Inside(real, folder))
            return true;
    static const QStringList Configuration_Files{History_File_Name, QStringLiteral("ParGen.xml"),
                                                 QStringLiteral("bank_A.bin"), QStringLiteral("bank_K.bin")};
    // The names count at any depth below Projects_Dir, so the files of other configurations are
    // refused too.
    return Inside(real, values.Projects_Dir) && Configuration_Files.contains(QFileInfo(real).fileName());
}

bool Export_History(const History_File& file, const QString& path, const ProgramValues& values, QString* error)
{
    const auto refuse = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QByteArray name = QFile::encodeName(path);
    struct stat entry {};
    struct stat target {};
    // lstat looks at the link itself and stat at what it leads to, so a link that leads nowhere
    // passes the first and fails the second. When lstat finds nothing, the path is taken as a new
    // file.
    if (::lstat(name.constData(), &entry) == 0) {
        if (::stat(name.constData(), &target) != 0)
            return refuse(QString::fromLocal8Bit(std::strerror(errno)));  // a link that leads nowhere
        if (!S_ISREG(target.st_mode))
            return refuse(Text(Text_Export_Not_A_File));
    }
    // Is_File_At compares device and inode, so the open history is recognised under a hard link's
    // name as well.
    if (file.Is_File_At(path) || Kept_By_Configurator(path, values))
        return refuse(Text(Text_Export_Kept_File));
    return Write_File_Atomically(
        Real_Path(path),
        [&](const Piece_Writer& write) {
            if (!write(Export_Line(History_Fields())))
                return;
            // At_Start ends the loop, not an empty batch: a long stretch of unreadable lines gives
            // no rows although older ones may follow.
            for (History_Scan scan(file); !scan.At_Start();) {
                QByteArray piece;
                for (const History_Entry& entry : scan.Older(Rows_Per_Piece))
                    piece += Export_Line(History_Values(entry.Record));
                if (!write(piece))
                    return;
            }
        },
        error);
}
