// Quit takes the message that Sealpost copied off the clipboard, and nothing that anyone else
// put there since.
#include "FormsTestSupport.h"
#include "forms/frmLargeTextbox.h"
#include "forms/frmMain.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

TEST(ClipboardOnQuit, ClearsOnlyWhatTheLargeTextboxCopied) {
    // how says whether the program ends through the Quit button or by closing the window. left is
    // the clipboard text expected afterwards, where "" means cleared.
    const struct {
        const char* how;
        const char* copiedSince; // by someone else after the copy; nullptr for nothing
        const char* left;
    } cases[] = {
        {"cmdQuit", nullptr, ""},
        {"cmdQuit", "someone else's text", "someone else's text"},
        {"title bar", nullptr, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.how << ", " << (c.copiedSince ? c.copiedSince : "-"));
        // Each case builds its own window and temp folder, because quitting ends the window.
        QTemporaryDir temp;
        ASSERT_TRUE(temp.isValid());
        ScriptedDialogs dialogs;
        MainWindowSetup setup;
        setup.dialogs = &dialogs;
        setup.tempBase = temp.path();
        frmMain window(setup);
        ASSERT_TRUE(window.Form_Load());
        FindControl<QPlainTextEdit>(window, "txbText")->setPlainText("Meet me at the old mill.");
        frmLargeTextbox& large = window.largeTextbox();
        large.show();
        large.cmdCopyToClipboard->click();
        large.cmdCancel->click();
        ASSERT_EQ(QGuiApplication::clipboard()->text(), "Meet me at the old mill.");
        // Another program's copy is simulated by writing the clipboard after the large text box
        // has copied.
        if (c.copiedSince) QGuiApplication::clipboard()->setText(c.copiedSince);

        if (QLatin1String(c.how) == QLatin1String("cmdQuit"))
            ClickControl(window, "cmdQuit");
        else
            window.close();
        // The clipboard is cleared only while it still holds Sealpost's copy. Someone else's text
        // is left as it is.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.left);
    }
}

} // namespace
