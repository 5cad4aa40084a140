// Window geometry in twips (1/1440 inch) turned into logical pixels, and the fonts the windows
// are laid out for, so that every window keeps its arrangement at any screen resolution.
#pragma once

#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

// Horizontal and vertical twips in logical pixels of the widget's screen.
int TwipsX(const QWidget& widget, int twips);
int TwipsY(const QWidget& widget, int twips);
// A rectangle given as left, top, width, height in twips.
QRect TwipsRect(const QWidget& widget, int left, int top, int width, int height);

// "Arial" 9.75 pt, the windows' label and button font (a metric twin stands in where needed).
QFont LabelFont();
// A font family at a point size.
QFont SizedFont(const QString& family, double points);

// Sets the control's design name, which tools and tests find it by, and, unless it is "", the
// name a screen reader announces. A button or label needs none: it is heard by its caption.
void NameControl(QWidget& control, const QString& objectName, const QString& accessibleName);

// Moves window so that its frame is centred over the frame of over.
void CentreOver(QWidget& window, const QWidget& over);
