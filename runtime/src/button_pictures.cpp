// Button pictures: ICO and GIF through the toolkit's image readers.
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

#include "qt_runtime.h"

namespace rt::detail {

QImage DecodeButtonPicture(std::string_view bytes, Colour transparency) {
    if (bytes.size() < 6) return {};
    const QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QByteArray format;
    if (data.startsWith("GIF8")) {
        format = "gif";
    } else if (data.startsWith(QByteArray("\0\0\1\0", 4))) {
        format = "ico";
    }
    QImageReader reader(&buffer, format);
    QImage image = reader.read();
    if (image.isNull()) return {};
    image = image.convertToFormat(QImage::Format_ARGB32);
    // Pixels of the transparency colour (by default that of the top-left pixel) are not drawn.
    const QRgb key = transparency == DefaultColour ? image.pixel(0, 0)
                                                   : ToQColor(transparency, Qt::black).rgb();
    // A top-left pixel the picture itself masks out leaves the mask as the only transparency.
    for (int y = 0; qAlpha(key) != 0 && y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((line[x] & 0x00ffffffu) == (key & 0x00ffffffu)) line[x] = 0;
        }
    }
    if (image.width() != 16 || image.height() != 16) {
        image = image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return image;
}

}  // namespace rt::detail
