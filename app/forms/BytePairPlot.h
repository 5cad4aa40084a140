// A picture of data as points: each pair of consecutive bytes (x, y) lights the point at
// column x and row y of a 256 x 256 square on black, the brighter the more often the pair
// occurs (the most frequent pair is white). The picture is kept in an image,
// so what is plotted while the widget is hidden is there when it is shown, and is painted
// scaled to the widget's size.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QWidget>

class BytePairPlot : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSide = 256;

    explicit BytePairPlot(QWidget* parent = nullptr);

    // Black again.
    void ClearPic();
    // Clears, then plots every pair of data by how often it occurs; an odd last byte is
    // ignored.
    void PlotRandomness(const QByteArray& data);

    const QImage& image() const { return image_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QImage image_;
};
