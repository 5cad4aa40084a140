// The program's message boxes and file choices on screen: UserDialogs with QMessageBox and
// QFileDialog, each modal over the window given as parent. Each chooser opens in the folder the
// user last chose with it (ChooserFolders).
#pragma once

#include "forms/ChooserFolders.h"
#include "text/UserDialogs.h"

#include <QPointer>
#include <QWidget>

class QtUserDialogs : public UserDialogs {
  public:
    explicit QtUserDialogs(QWidget* parentWindow = nullptr) : parent_(parentWindow) {}

    // The window that the boxes and choices appear over (nullptr: none).
    void setParentWindow(QWidget* parentWindow) { parent_ = parentWindow; }

    MsgAnswer showMessage(const MessageRequest& request) override;
    QString chooseOpenFile(Chooser chooser, const QString& title, const QString& filter,
                           bool mustExist) override;
    QString chooseSaveFile(Chooser chooser, const QString& title, const QString& filter,
                           ReplaceQuestion replace) override;
    QString chooseFolder(Chooser chooser, const QString& title) override;

    // "Description | *.zip" as Qt writes it, "Description (*.zip)"; "*.*" stands for every
    // file ("*"), several patterns may be separated by ";"; "" stays "" (all files).
    static QString QtFilter(const QString& filter);

  private:
    QPointer<QWidget> parent_;
    ChooserFolders folders_;
};
