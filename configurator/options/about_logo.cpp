/*
 * Paints the logo in coordinates of a 100 by 100 square scaled to the wanted size, later shapes
 * covering earlier ones: background, waves, box, letter.
 */
#include "options/about_logo.h"

#include <QPainter>
#include <QPainterPath>

QPixmap About_Logo(int size)
{
    QPixmap logo(size, size);
    logo.fill(Qt::transparent);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 100.0, size / 100.0);

    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xFF, 0x80, 0x00));
    painter.drawRoundedRect(QRectF(4, 4, 92, 92), 16, 16);

    // The signal enters weak on the left and leaves strong on the right of the repeater box.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 4, Qt::SolidLine, Qt::RoundCap));
    QPainterPath weak;
    weak.moveTo(12, 50);
    weak.cubicTo(18, 42, 22, 42, 28, 50);
    weak.cubicTo(32, 56, 34, 56, 36, 50);
    painter.drawPath(weak);
    QPainterPath strong;
    strong.moveTo(64, 50);
    strong.cubicTo(70, 28, 78, 28, 80, 50);
    strong.cubicTo(82, 72, 88, 72, 90, 50);
    painter.drawPath(strong);

    painter.setPen(QPen(Qt::white, 5));
    painter.setBrush(QColor(0xF8, 0xF7, 0xED));
    // The border, 5 wide, reaches from x 35.5 to 64.5 and so covers the wave ends at 36 and 64,
    // leaving no gap.
    painter.drawRoundedRect(QRectF(38, 32, 24, 36), 4, 4);
    painter.setPen(QColor(0xFF, 0x80, 0x00));
    QFont letter(QStringLiteral("Verdana"), 18, QFont::Bold);
    // Replaces the 18 points, so the letter follows the painter's scale and not the screen's
    // resolution.
    letter.setPixelSize(22);
    painter.setFont(letter);
    painter.drawText(QRectF(38, 32, 24, 36), Qt::AlignCenter, QStringLiteral("V"));
    return logo;
}
