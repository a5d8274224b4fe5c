/*
 * Makes the images a pane can show: a decoded picture file, or a drawn notice for a file that is
 * missing. Both are returned as Format_RGB32, which TodaImage can display without another
 * conversion.
 */
#include "ui/panes/PanePicture.h"

#include "engine/picture/PictureError.h"
#include "engine/picture/PictureSignature.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <memory>

const char* const kMissingFileText = "图片被移动或已被删除。          ";

QImage LoadPanePicture(const std::string& fileName)
{
    int width = 0;
    int height = 0;
    std::unique_ptr<qv::Bitmap> bitmap = LoadFullSizeBitmap(fileName, width, height);
    // A missing or empty bitmap becomes an exception, so a caller has one failure path to handle.
    if (!bitmap || bitmap->empty())
        throw qv::PictureError("no picture");
    // Borrow the decoded rows for the one conversion to the form the control draws fastest.
    const QImage rows(bitmap->row(0), bitmap->width(), bitmap->height(), static_cast<qsizetype>(bitmap->stride()),
                      QImage::Format_RGB888);
    // The conversion copies the pixels; rows itself only points into bitmap, which is freed on
    // return.
    return rows.convertToFormat(QImage::Format_RGB32);
}

QImage MissingFileNotice(const std::string& fileName, const QFont& font)
{
    const QString notice = QString::fromUtf8(kMissingFileText);
    const QString path = QString::fromStdString(fileName);
    const QFontMetrics metrics(font);
    const int w1 = metrics.horizontalAdvance(notice);
    const int w2 = metrics.horizontalAdvance(path);
    const int h = metrics.height();

    // The height holds two lines, a margin of 10 above and below and a gap of 10: with h = 16 it
    // is 62, and the second line runs from 36 to 52.
    QImage bitmap(std::max(w1, w2) + 20, 2 * h + 30, QImage::Format_RGB32);
    const QPalette palette = QApplication::palette();
    bitmap.fill(palette.color(QPalette::Base));
    QPainter painter(&bitmap);
    painter.setFont(font);
    painter.setPen(palette.color(QPalette::Text));
    painter.drawText(QRect(10, 10, w1, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, notice);
    painter.drawText(QRect(10, h + 20, w2, h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, path);
    return bitmap;
}
