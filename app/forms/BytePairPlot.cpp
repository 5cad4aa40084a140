#include "forms/BytePairPlot.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr uchar kBackground = 0x00;
// The brightness of a pair seen once, and of the panel's most frequent pair. Between them the
// brightness grows with the logarithm of the count: a plot of a few pairs and one of a million
// both show which pairs are common, and random data comes out an even grey.
constexpr int kDimmest = 100;
constexpr int kBrightest = 0xFF;
} // namespace

BytePairPlot::BytePairPlot(QWidget* parent)
    : QWidget(parent), image_(kSide, kSide, QImage::Format_Grayscale8) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    ClearPic();
}

void BytePairPlot::ClearPic() {
    data_.clear();
    image_.fill(kBackground);
    drawn_ = true;
    update();
}

void BytePairPlot::PlotRandomness(const QByteArray& data) {
    // The same data again (the report's, shown once more) needs no new drawing.
    if (drawn_ && data.isSharedWith(data_) && data.size() == data_.size()) return;
    data_ = data;
    drawn_ = data_.isEmpty();
    if (drawn_) image_.fill(kBackground);
    update();
}

const QImage& BytePairPlot::image() const {
    if (!drawn_) Draw();
    return image_;
}

void BytePairPlot::Draw() const {
    drawn_ = true;
    image_.fill(kBackground);
    const auto* bytes = reinterpret_cast<const uchar*>(data_.constData());
    const qsizetype pairs = data_.size() / 2;
    std::vector<quint32> counts(std::size_t(kSide) * kSide, 0);
    for (qsizetype i = 0; i < pairs; ++i)
        ++counts[std::size_t(bytes[2 * i + 1]) * kSide + bytes[2 * i]];
    const quint32 most = pairs > 0 ? *std::max_element(counts.begin(), counts.end()) : 0;
    if (most == 0) return;
    // A pair seen once is kDimmest, the most frequent kBrightest (when all are seen alike,
    // every pair is kBrightest).
    const double scale = most > 1 ? (kBrightest - kDimmest) / std::log(double(most)) : 0.0;
    const int floor = most > 1 ? kDimmest : kBrightest;
    const qsizetype stride = image_.bytesPerLine();
    uchar* const pixels = image_.bits();
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (const quint32 count = counts[std::size_t(y) * kSide + x]; count > 0)
                pixels[y * stride + x] = uchar(floor + qRound(std::log(double(count)) * scale));
}

void BytePairPlot::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), image());
}
