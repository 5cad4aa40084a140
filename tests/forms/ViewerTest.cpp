/*
 * Tests the frmView help viewer. A test writes a help file into a temporary folder, points
 * helpFile at it, and sends a WindowActivate event, on which the window reads the file into its
 * read-only text box. Read failures reach the scripted dialogs as one exclamation message each,
 * and the window hides. Over-long texts are cut by the static ShownText and framed by a head note
 * and a tail note.
 */
#include "FormsTestSupport.h"
#include "files/FileIo.h"
#include "forms/FormGeometry.h"
#include "forms/frmView.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

namespace {

// The head note is 67 + 63 + 38 = 168 characters. The tail note below is 56, both counting the
// CRLF line ends.
const QString kHead = "NOTE: This file is too large to display entirely in this textbox.\r\n"
                      "To view the entire contents of the file load it into NotePad,\r\n"
                      "WordPad or some other text editor.\r\n\r\n";
const QString kTail = "NOTE: Entire contents of file have not been displayed.\r\n";

// A text of n characters whose every line is numbered, so that a wrong cut shows.
QString NumberedText(int n) {
    QString text;
    // Numbers lines until the text has at least n characters, then trims it to exactly n, so the
    // last line may be partial.
    for (int line = 1; text.size() < n; ++line) text += QStringLiteral("line %1\n").arg(line);
    return text.left(n);
}

class Viewer : public ::testing::Test {
  protected:
    // If the temporary folder cannot be made, the test stops here before writing anything.
    void SetUp() override { ASSERT_TRUE(folder_.isValid()); }

    // Always writes help.txt in the same folder, truncating it, so a second write replaces what
    // the next activation reads.
    QString write(const QByteArray& bytes) {
        const QString path = folder_.filePath("help.txt");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    // The window becomes the active window, as when the user comes back to it.
    void activate() {
        QEvent activation(QEvent::WindowActivate);
        // Sends the event straight to the window, so no real window manager has to activate it.
        QApplication::sendEvent(&view_, &activation);
    }
    QString shown() const { return view_.txbText1->toPlainText(); }

    QTemporaryDir folder_;
    ScriptedDialogs dialogs_;
    frmView view_{dialogs_};
};

TEST_F(Viewer, ShowingTheWindowReadsTheFile) {
    view_.helpFile = write("First line\r\nSecond line\r\n");
    view_.show();
    view_.activateWindow();
    QApplication::processEvents();
    // The CRLF line ends of the file show as LF. The cursor at 0 keeps the view at the top.
    EXPECT_EQ(shown(), "First line\nSecond line\n");
    EXPECT_TRUE(view_.txbText1->isReadOnly());
    EXPECT_EQ(view_.txbText1->textCursor().position(), 0);
    EXPECT_EQ(view_.cmdClose->text(), "Close");
}

TEST_F(Viewer, EveryActivationReadsTheFileAgain) {
    view_.helpFile = write("before");
    activate();
    EXPECT_EQ(shown(), "before");
    // The path stays the same and only the content changes. The next activation must still read
    // the file afresh.
    write("after");
    activate();
    EXPECT_EQ(shown(), "after");
}

TEST_F(Viewer, LongFilesAreCutBetweenTwoNotes) {
    const QString whole = NumberedText(65529);
    EXPECT_EQ(frmView::ShownText(whole), whole);

    const QString longer = NumberedText(65530);
    const QString cut = frmView::ShownText(longer);
    // The cut is 65,534 characters: 168 for the head note, 65,306 for the kept text, 4 for the
    // blank CRLF lines and 56 for the tail note.
    EXPECT_EQ(cut.size(), 65534);
    EXPECT_EQ(cut, kHead + longer.left(65306) + "\r\n\r\n" + kTail);

    view_.helpFile = write(longer.toLatin1());
    activate();
    // The text box shows the cut text, with every CRLF of the notes turned into LF.
    EXPECT_EQ(shown(), QString(cut).replace("\r\n", "\n"));
    view_.helpFile = write(whole.toLatin1());
    activate();
    // A short file after a long one shows whole, so nothing of the earlier cut remains.
    EXPECT_EQ(shown(), whole);
}

TEST_F(Viewer, TextIsReadInTheSystemCodePage) {
    const struct {
        QByteArray bytes;
        const char* text;
    } cases[] = {
        {"caf\xE9 \x80", "café €"},             // Windows-1252
        {"caf\xC3\xA9 \xE2\x82\xAC", "café €"}, // UTF-8
    };
    // The same characters come from both byte forms, so the reading must tell the two encodings
    // apart.
    for (const auto& c : cases) {
        view_.helpFile = write(c.bytes);
        activate();
        EXPECT_EQ(shown(), QString::fromUtf8(c.text));
    }
}

TEST_F(Viewer, UnreadableFilesAreReportedAndTheWindowHides) {
    const struct {
        QString path;
        QString text;
        QString title;
    } cases[] = {
        {write(""), "File is empty!", "Error"},
        {folder_.filePath("missing.txt"),
         QStringLiteral("Error %1.  %2").arg(ENOENT).arg(SystemErrorText(ENOENT)),
         "Error reading file"},
        {folder_.path(), QStringLiteral("Error %1.  %2").arg(EISDIR).arg(SystemErrorText(EISDIR)),
         "Error reading file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Cleared for each case, so each case counts only its own message.
        dialogs_.clearCalls();
        view_.helpFile = c.path;
        view_.show();
        activate();
        const auto messages = dialogs_.messages();
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text, c.text);
        EXPECT_EQ(messages[0].title, c.title);
        EXPECT_EQ(messages[0].icon, MsgIcon::Exclamation);
        EXPECT_FALSE(view_.isVisible());
        EXPECT_EQ(shown(), "");
    }
}

// A message box hands the activation back to the window it covered when it closes.
class ReactivatingDialogs : public ScriptedDialogs {
  public:
    // Set after the view is built, because the view needs these dialogs in its constructor.
    QWidget* window = nullptr;
    MsgAnswer showMessage(const MessageRequest& request) override {
        // The activation is sent before the message is recorded. The viewer thus receives a second
        // activation while it is still handling the first failure.
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(window, &activation);
        return ScriptedDialogs::showMessage(request);
    }
};

TEST(ViewerFailure, TheMessagesReturnIsNotANewVisit) {
    ReactivatingDialogs dialogs;
    frmView view(dialogs);
    dialogs.window = &view;
    view.helpFile = "/nonexistent/help.txt";
    view.show();
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&view, &activation);
    // There is only one message: the nested activation must not read the file again and report a
    // second error.
    EXPECT_EQ(dialogs.messages().size(), 1u);
    EXPECT_FALSE(view.isVisible());
}

TEST_F(Viewer, CannotShrinkBelowItsLeastSize) {
    view_.helpFile = write("text");
    view_.show();
    view_.resize(10, 10);
    // The least size is 4000 × 3000 twips, converted for this window. The button stays below the
    // text box and inside the window.
    EXPECT_EQ(view_.width(), TwipsX(view_, 4000));
    EXPECT_EQ(view_.height(), TwipsY(view_, 3000));
    EXPECT_LT(view_.txbText1->geometry().bottom(), view_.cmdClose->geometry().top());
    EXPECT_LE(view_.cmdClose->geometry().bottom(), view_.height());
}

TEST_F(Viewer, CloseHides) {
    view_.helpFile = write("text");
    view_.show();
    view_.cmdClose->click();
    EXPECT_FALSE(view_.isVisible());
}

// A keyboard user leaves the help with Escape, from the text as from the button.
TEST_F(Viewer, EscapeHides) {
    view_.helpFile = write("text");
    view_.show();
    view_.activateWindow();
    // Key events reach only an active window, so the test waits until the window is active before
    // pressing Escape.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view_));
    view_.txbText1->setFocus();
    // Escape pressed in the text box, not on the button, still hides the window.
    QTest::keyClick(view_.txbText1, Qt::Key_Escape);
    EXPECT_FALSE(view_.isVisible());
}

} // namespace
