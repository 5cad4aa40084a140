/*
 * Checks the Qt-backed dialog provider against real Qt dialogs. A static helper converts the
 * program's "name | patterns" filters into Qt's "name (patterns)" form. Message boxes and save
 * choices are judged by what actually appears on screen. Each dialog call blocks in its own modal
 * loop, so a 10 ms timer started beforehand polls for the active modal widget, records what it
 * shows, then answers or rejects it.
 */
#include "forms/QtUserDialogs.h"

#include "FormsTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <optional>

namespace {

TEST(QtUserDialogs, FiltersAreWrittenAsQtWantsThem) {
    const struct {
        const char* filter;
        const char* qt;
    } cases[] = {
        {"Encrypted messages | *.zip", "Encrypted messages (*.zip)"},
        {"All files | *.*", "All files (*)"},
        {"Texts|*.txt;*.log", "Texts (*.txt *.log)"},
        {"", ""},
    };
    // "*.*" becomes "*", semicolons become spaces, spaces around the bar are dropped, and an empty
    // filter stays empty.
    for (const auto& c : cases) EXPECT_EQ(QtUserDialogs::QtFilter(c.filter), c.qt) << c.filter;
}

// What the message box on screen looked like when it was answered.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Recorded to check that the box is parented to the window given to the provider.
    QWidget* parent = nullptr;
};

TEST(QtUserDialogs, AMessageBoxAppearsAsRequestedOverItsWindow) {
    QWidget mainWindow;
    mainWindow.show();
    QtUserDialogs dialogs(&mainWindow);
    SeenBox seen;
    QTimer poll;
    // The box is answered as a user would: No, once it is the modal window.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        poll.stop();
        seen = {box->windowTitle(),
                box->text(),
                box->icon(),
                box->standardButtons(),
                box->standardButton(box->defaultButton()),
                box->parentWidget()};
        box->button(QMessageBox::No)->click();
    });
    poll.start(10);
    const MsgAnswer answer =
        dialogs.showMessage({"Replace the file?", "Output file", MsgIcon::Exclamation,
                             MsgButtons::YesNo, MsgAnswer::No});
    EXPECT_EQ(answer, MsgAnswer::No);
    EXPECT_EQ(seen.title, "Output file");
    EXPECT_EQ(seen.text, "Replace the file?");
    // The exclamation icon appears as Qt's Warning icon, and the requested default button is kept.
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    EXPECT_EQ(seen.parent, &mainWindow);
}

TEST(QtUserDialogs, ASaveChoiceLeavesTheReplaceQuestionToWhoeverAsksIt) {
    QWidget mainWindow;
    mainWindow.show();
    QtUserDialogs dialogs(&mainWindow);
    for (const ReplaceQuestion replace : {ReplaceQuestion::ByDialog, ReplaceQuestion::ByCaller}) {
        SCOPED_TRACE(int(replace));
        std::optional<QFileDialog::AcceptMode> mode;
        bool asksBeforeReplacing = false;
        QString title;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            poll.stop();
            mode = dialog->acceptMode();
            // DontConfirmOverwrite must be set unless the dialog itself is to ask about replacing.
            asksBeforeReplacing = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
            title = dialog->windowTitle();
            // Rejecting stands for a cancelled choice, which the call reports as an empty path.
            dialog->reject();
        });
        poll.start(10);
        EXPECT_TRUE(dialogs
                        .chooseSaveFile(Chooser::OutputFile, "Output file",
                                        "Encrypted messages | *.zip", replace)
                        .isEmpty());
        ASSERT_TRUE(mode.has_value());
        EXPECT_EQ(*mode, QFileDialog::AcceptSave);
        EXPECT_EQ(title, "Output file");
        EXPECT_EQ(asksBeforeReplacing, replace == ReplaceQuestion::ByDialog);
    }
}

} // namespace
