// The text viewer: a resizable, non-modal window that shows a text file read-only. It reads
// the file named by helpFile each time it becomes the active window, so that it always
// shows the file as it is now; a file too long for the textbox is shown cut, between notes.
#pragma once

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPushButton;
class UserDialogs;

class frmView : public QWidget {
    Q_OBJECT
  public:
    // Longest text shown whole is one character less.
    static constexpr int kMaxShownChars = 65530;

    explicit frmView(UserDialogs& dialogs, QWidget* parent = nullptr);

    // The file to show; the caller sets it before showing the window.
    QString helpFile;
    // The close button's caption in the program's language.
    QString closeCaption = QStringLiteral("Close");

    // Reads and shows helpFile; a failure is reported and the window hidden.
    void Form_Activate();
    // Hides the window.
    void cmdClose_Click();

    // The text the textbox gets for a file's text: all of it when shorter than
    // kMaxShownChars, else its start between the head and the tail notes.
    static QString ShownText(const QString& fileText);

    QPlainTextEdit* txbText1 = nullptr;
    QPushButton* cmdClose = nullptr;

  protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void Form_Resize();
    void ReportError(const QString& text, const QString& title);

    UserDialogs& dialogs_;
    bool activating_ = false;
};
