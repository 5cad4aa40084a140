// What the window tests share: the real program text in English, loaded once from the
// program folder, and a count of the lit points of a plot.
#pragma once

#include "AppTestHelpers.h"
#include "ScriptedDialogs.h"
#include "bindings/Utilpack.h"
#include "text/ProgramText.h"

#include <QAbstractButton>
#include <QImage>
#include <QTest>
#include <gtest/gtest.h>

inline Utilpack& TestUtilpack() {
    static Utilpack utilpack(TestProgramFolder());
    return utilpack;
}

inline const ProgramText& EnglishText() {
    static const ProgramText text = [] {
        ProgramText loaded(TestUtilpack());
        ScriptedDialogs dialogs;
        EXPECT_TRUE(loaded.LoadProgramText(TestProgramFolder(), "slp.dat", dialogs));
        loaded.SetLanguageIndex(ProgramText::kEnglish);
        return loaded;
    }();
    return text;
}

// Points of the image that are not black.
inline int LitPoints(const QImage& image) {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
}

// A control of a window found by its name (the test fails when there is none).
template <class Widget> Widget* FindControl(const QWidget& window, const char* name) {
    auto* widget = window.findChild<Widget*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A mouse click on a button of a window, found by its name.
inline void ClickControl(const QWidget& window, const char* name) {
    QTest::mouseClick(FindControl<QAbstractButton>(window, name), Qt::LeftButton);
}
