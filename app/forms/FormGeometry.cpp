/*
 * Turns twip measures into logical pixels using each widget's logical DPI, builds fonts from a
 * family and point size, and names and centres windows.
 */
#include "forms/FormGeometry.h"

#include <QWidget>

namespace {
constexpr double kTwipsPerInch = 1440.0;
} // namespace

// The result is rounded to the nearest pixel: 8400 twips at 96 logical DPI give 8400 × 96 / 1440 =
// 560 pixels.
int TwipsX(const QWidget& widget, int twips) {
    return qRound(twips * widget.logicalDpiX() / kTwipsPerInch);
}

int TwipsY(const QWidget& widget, int twips) {
    return qRound(twips * widget.logicalDpiY() / kTwipsPerInch);
}

QRect TwipsRect(const QWidget& widget, int left, int top, int width, int height) {
    return QRect(TwipsX(widget, left), TwipsY(widget, top), TwipsX(widget, width),
                 TwipsY(widget, height));
}

QFont SizedFont(const QString& family, double points) {
    QFont font(family);
    font.setPointSizeF(points);
    return font;
}

QFont LabelFont() {
    return SizedFont(QStringLiteral("Arial"), 9.75);
}

void NameControl(QWidget& control, const QString& objectName, const QString& accessibleName) {
    control.setObjectName(objectName);
    if (!accessibleName.isEmpty()) control.setAccessibleName(accessibleName);
}

// Frame sizes include the title bar, so the whole window is centred. A window larger than over
// ends up with a left or top edge before over's.
void CentreOver(QWidget& window, const QWidget& over) {
    const QRect target = over.frameGeometry();
    const QSize own = window.frameGeometry().size();
    window.move(target.left() + (target.width() - own.width()) / 2,
                target.top() + (target.height() - own.height()) / 2);
}
