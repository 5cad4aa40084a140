// What the window tests share: the real program text in English, loaded once from the
// program folder, and a count of the lit points of a plot.
#pragma once

#include "AppTestHelpers.h"
#include "Language.h"
#include "ScriptedDialogs.h"
#include "outside/Utilpack.h"

#include <QImage>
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
