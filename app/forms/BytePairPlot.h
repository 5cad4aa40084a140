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
    // Replaces the plot with every pair of data, by how often it occurs; an odd last byte is
    // ignored. The bytes are kept (shared, not copied) and drawn when first painted or asked
    // for: a run fills the plots of a window that may never be opened.
    void PlotRandomness(const QByteArray& data);

    // The picture of the data last plotted, drawn when first asked for.
    const QImage& image() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Draw() const;

    QByteArray data_; // shares the caller's bytes; never changed here
    mutable QImage image_;
    mutable bool drawn_ = true;
};
