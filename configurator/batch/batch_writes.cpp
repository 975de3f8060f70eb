/*
 * Builds the single line that tells what a run would write, from the ticked operations and the
 * files on disk. Nothing is kept between calls: each one looks for the firmware files and hashes
 * the image again, so the line is only as recent as the last call.
 */
#include "batch/batch_writes.h"

#include "batch/batch_texts.h"
#include "common/program_values.h"
#include "common/shown_words.h"
#include "common/visible_text.h"
#include "exchange/firmware_files.h"
#include "exchange/status_words.h"
#include "update_dialogs/recorded_run.h"

#include <QFileInfo>

QString Writes_Text(const QString& configuration, int hardwareType, const Operations& operations,
                    const QString& masterDir, const QString& imagePath)
{
    // An operation not ticked is told in serupdate's word for a phase it does not run.
    const QString notUsed = Shown_Status_Word(QString::fromLatin1(Status_Word::Not_Used));
    QString firmware = notUsed;
    if (operations.Firmware) {
        QStringList files;
        for (const char* name : Firmware_Files_Of(hardwareType)) {
            const QString file = QString::fromLatin1(name);
            const bool found = QFileInfo(Join_Path(masterDir, file)).isFile();
            // A missing file keeps its name and gets the status word in brackets after it, so the
            // reader sees which one to supply.
            files.append(found ? file : file + QStringLiteral(" (") + Shown_Status_Word(QString::fromLatin1(Status_Word::Firmware_Not_Found)) + QLatin1Char(')'));
        }
        firmware = files.join(QStringLiteral(", "));
    }
    QString image = notUsed;
    if (operations.Conf) {
        // An empty hash stands for an image that could not be hashed and is shown as the not found
        // word; otherwise the first 12 digits are shown.
        const QString sha256 = Sha256_Of(imagePath);
        image = sha256.isEmpty() ? Shown_Status_Word(QString::fromLatin1(Status_Word::Project_Not_Found))
                                 : sha256.left(Shown_Sha256_Digits);
    }
    return QStringList{Text(Text_Batch_Configuration) + QLatin1Char(' ') + Visible_Text(configuration),
                       Text(Text_Batch_Firmware) + QLatin1Char(' ') + firmware,
                       Text(Text_Batch_Image_Sha256) + QLatin1Char(' ') + image}
        .join(QStringLiteral("    "));
}
