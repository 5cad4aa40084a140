#include "QtUserDialogs.h"

#include "FormsTestSupport.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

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
    for (const auto& c : cases) EXPECT_EQ(QtUserDialogs::QtFilter(c.filter), c.qt) << c.filter;
}

// What the message box on screen looked like when it was answered.
struct SeenBox {
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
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
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(seen.defaultButton, QMessageBox::No);
    EXPECT_EQ(seen.parent, &mainWindow);
}

} // namespace
