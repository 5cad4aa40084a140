// The output handed to the mail program from the completion box, with a private mail program
// that writes down what it is given, and the way out when there is no xdg-email.
#include "FormsTestSupport.h"
#include "TestMailProgram.h"
#include "forms/QtUserDialogs.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmMain.h"
#include "text/TextEntries.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Typed into the key dialog; kMessage is the text encrypted, and its word "boat" must not leak
// into the mail address.
constexpr const char* kKey = "Quiet harbour at seven, bring the blue map";
constexpr const char* kMessage = "The boat leaves at nine from pier four.";

QString Text(Entry entry) {
    return EnglishText().GetProgramText(entry);
}

// Takes the addresses that QDesktopServices would open, instead of the desktop.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // Routes every QDesktopServices::openUrl call for this scheme to the open slot, so no desktop
    // program is started.
    explicit OpenedUrls(const QString& scheme) : scheme_(scheme) {
        QDesktopServices::setUrlHandler(scheme_, this, "open");
    }
    // Unregisters the handler so later tests get the normal behaviour again.
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(scheme_); }
    // Each address passed to open, in call order.
    QList<QUrl> urls;

  public slots:
    // Found by its name "open" through setUrlHandler, so it must stay a slot with this name and
    // signature.
    void open(const QUrl& url) { urls.append(url); }

  private:
    QString scheme_;
};

class MailHandoff : public ::testing::Test {
  protected:
    // The window's temp base is a fresh temp folder inside root_; Form_Load must succeed before
    // any control is clicked.
    void SetUp() override {
        ASSERT_TRUE(root_.isValid());
        MainWindowSetup setup;
        setup.dialogs = &dialogs_;
        ASSERT_TRUE(QDir(root_.path()).mkdir(QStringLiteral("temp")));
        setup.tempBase = root_.filePath(QStringLiteral("temp"));
        window_ = std::make_unique<frmMain>(setup);
        ASSERT_TRUE(window_->Form_Load());
    }

    // Encrypts a message into output through the window and answers the completion box with
    // its extra button.
    void EncryptAndAttach() {
        // Queued with a zero timer so it runs from the event loop once cmdQuickKey has opened the
        // key dialog; it types the key and confirms.
        QTimer::singleShot(0, [this] {
            frmKeyboardWithDisplay& dialog = window_->keyDialog();
            QTest::keyClicks(dialog.txbKey, QString::fromLatin1(kKey));
            QTest::mouseClick(dialog.cmdYes, Qt::LeftButton);
        });
        ClickControl(*window_, "cmdQuickKey");
        FindControl<QPlainTextEdit>(*window_, "txbText")
            ->setPlainText(QString::fromLatin1(kMessage));
        // The file chooser opened by cmdSpecifyFile_1 is answered with the output path.
        dialogs_.queueChoice(Output());
        ClickControl(*window_, "cmdSpecifyFile_1");
        dialogs_.queueAnswer(MsgAnswer::No); // no file to append
        // Scripted answers are used in queue order: No for the append question, then the extra
        // button for the completion box.
        dialogs_.queueAnswer(MsgAnswer::Extra);
        ClickControl(*window_, "cmdEncryptMessage");
        ASSERT_TRUE(QFile::exists(Output()));
        // The completion box is found among all recorded messages by its text starting with the
        // encrypted entry.
        const std::vector<MessageRequest> boxes = dialogs_.messages();
        const auto report = std::find_if(boxes.begin(), boxes.end(), [](const MessageRequest& box) {
            return box.text.startsWith(Text(Entry::kEncrypted));
        });
        ASSERT_NE(report, boxes.end());
        EXPECT_EQ(report->extraButton, Text(Entry::kAttachToEmail));
        // The completion box offers only Ok plus the attach-to-e-mail extra button.
        EXPECT_EQ(report->buttons, MsgButtons::Ok);
    }

    // Lies directly in root_, so the folder shown or opened on failure is root_.path().
    QString Output() const { return root_.filePath(QStringLiteral("message.zip")); }

    QTemporaryDir root_;
    ScriptedDialogs dialogs_;
    std::unique_ptr<frmMain> window_;
};

TEST_F(MailHandoff, TheMailProgramGetsTheOutputAsAttachmentAndNoText) {
    // Skipped without xdg-email; TestMailProgram's variables, set for the scope of the test, make
    // it the mail program that records the address it receives.
    if (!TestMailProgram::XdgEmailInstalled()) GTEST_SKIP() << "xdg-email is not installed";
    TestMailProgram mailer;
    ASSERT_TRUE(mailer.valid());
    ScopedEnvironment environment;
    environment.Set(mailer.Variables());
    // Catches any attempt to open a folder, which only the failure path makes.
    OpenedUrls folders(QStringLiteral("file"));

    EncryptAndAttach();
    const QUrl address = mailer.WaitForAddress();
    EXPECT_EQ(address.scheme(), "mailto");
    EXPECT_EQ(TestMailProgram::AttachedPath(address), Output());
    EXPECT_TRUE(address.path().isEmpty()) << "no recipient";
    for (const char* field : {"body", "subject", "to", "cc"})
        EXPECT_FALSE(QUrlQuery(address).hasQueryItem(QString::fromLatin1(field))) << field;
    EXPECT_FALSE(address.toString().contains(QStringLiteral("boat"))) << "the message text left";
    EXPECT_TRUE(folders.urls.isEmpty());
    // The last message is still the completion report, compared on its first 20 characters, so no
    // failure box followed.
    EXPECT_EQ(dialogs_.messages().back().text.left(20), Text(Entry::kEncrypted).left(20))
        << "no failure reported";
}

TEST_F(MailHandoff, WithoutXdgEmailTheFailureIsSaidAndTheFolderOpened) {
    QTemporaryDir emptyBin;
    ASSERT_TRUE(emptyBin.isValid());
    ScopedEnvironment environment;
    // With PATH pointing at an empty folder, xdg-email cannot be found and the handoff fails.
    environment.Set("PATH", emptyBin.path());
    OpenedUrls folders(QStringLiteral("file"));

    EncryptAndAttach();
    const MessageRequest said = dialogs_.messages().back();
    EXPECT_TRUE(said.text.startsWith(Text(Entry::kMailProgramFailed))) << said.text.toStdString();
    EXPECT_TRUE(said.text.contains(QStringLiteral("xdg-email")));
    // The failure text ends with the output folder's caption, a space and the folder path.
    EXPECT_TRUE(
        said.text.endsWith(Text(Entry::kOutputFileFolder) + QLatin1Char(' ') + root_.path()))
        << said.text.toStdString();
    EXPECT_EQ(said.icon, MsgIcon::Exclamation);
    // Exactly one address was opened: the output file's folder.
    EXPECT_EQ(folders.urls, QList<QUrl>{QUrl::fromLocalFile(root_.path())});
}

// Drives the real QtUserDialogs, whose showMessage blocks in a modal QMessageBox; a 10 ms timer
// finds the box and presses a button on it.
TEST(QtUserDialogsExtraButton, AnswersExtraOnlyWhenItIsPressed) {
    const struct {
        const char* press;
        MsgAnswer answer;
    } cases[] = {{"extraButton", MsgAnswer::Extra}, {"ok", MsgAnswer::Ok}};
    QtUserDialogs dialogs;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.press);
        QString extraCaption;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            poll.stop();
            auto* extra = box->findChild<QPushButton*>(QStringLiteral("extraButton"));
            // The caption is read before any press, and stays empty if no button named extraButton
            // exists.
            extraCaption = extra ? extra->text() : QString();
            QAbstractButton* press = QLatin1String(c.press) == QLatin1String("ok")
                                         ? box->button(QMessageBox::Ok)
                                         : extra;
            // Rejects the box when the wanted button is missing, so showMessage still returns.
            if (press)
                press->click();
            else
                box->reject();
        });
        poll.start(10);
        // Ok is the only standard button; the extra button is added through extraButton.
        MessageRequest request{"The message has been encrypted.", "Encrypt", MsgIcon::None,
                               MsgButtons::Ok, MsgAnswer::Ok};
        request.extraButton = "Attach to a new e-mail";
        // Extra comes back only when the extra button is pressed; Ok gives Ok.
        EXPECT_EQ(dialogs.showMessage(request), c.answer);
        EXPECT_EQ(extraCaption, "Attach to a new e-mail");
    }
}

} // namespace

#include "MailHandoffTest.moc"
