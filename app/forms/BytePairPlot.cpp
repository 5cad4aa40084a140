#include "BytePairPlot.h"

#include <QPainter>

namespace {
constexpr uchar kBackground = 0x00;
constexpr uchar kPoint = 0xFF;
} // namespace

BytePairPlot::BytePairPlot(QWidget* parent)
    : QWidget(parent), image_(kSide, kSide, QImage::Format_Grayscale8) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    ClearPic();
}

void BytePairPlot::ClearPic() {
    image_.fill(kBackground);
    update();
}

void BytePairPlot::PlotRandomness(const QByteArray& data) {
    ClearPic();
    // Points are written straight into the image's rows: a file of megabytes is a million
    // points, far too many to paint one by one.
    const auto* bytes = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype pairs = data.size() / 2;
    uchar* const pixels = image_.bits();
    const qsizetype stride = image_.bytesPerLine();
    for (qsizetype i = 0; i < pairs; ++i) {
        const uchar x = bytes[2 * i];
        const uchar y = bytes[2 * i + 1];
        pixels[y * stride + x] = kPoint;
    }
    update();
}

void BytePairPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), image_);
}
