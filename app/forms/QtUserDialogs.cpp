/*
 * Shows message boxes and file and folder choosers for the UserDialogs calls. Each chooser opens
 * in the folder that ChooserFolders gives for its Chooser. Once the user accepts, the chosen
 * path's folder is stored back, so the next chooser of that kind starts where this one ended. A
 * cancelled choice returns "" and stores nothing. Filters arrive as "Description | patterns" and
 * pass through QtFilter first.
 */
#include "forms/QtUserDialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace {

// MsgIcon::None, and any value outside the switch, give a box without an icon.
QMessageBox::Icon BoxIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ok, Extra and any other value map to the Ok button. The extra button is recognised later by
// comparing the clicked button, not through this mapping.
QMessageBox::StandardButton BoxButton(MsgAnswer answer) {
    switch (answer) {
    case MsgAnswer::Yes:
        return QMessageBox::Yes;
    case MsgAnswer::No:
        return QMessageBox::No;
    case MsgAnswer::Ok:
    case MsgAnswer::Extra: // not a standard button: the box adds it itself
        break;
    }
    return QMessageBox::Ok;
}

} // namespace

MsgAnswer QtUserDialogs::showMessage(const MessageRequest& request) {
    const bool question = request.buttons == MsgButtons::YesNo;
    QMessageBox box(BoxIcon(request.icon), request.title, request.text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, parent_);
    // A default that the box does not have falls back to its first button.
    const QMessageBox::StandardButton wanted = BoxButton(request.defaultAnswer);
    box.setDefaultButton(box.button(wanted) ? wanted
                                            : (question ? QMessageBox::Yes : QMessageBox::Ok));
    // The extra button is added only to an Ok box; a Yes/No box ignores request.extraButton. Its
    // object name lets tests find it.
    QPushButton* extra = nullptr;
    if (!question && !request.extraButton.isEmpty()) {
        extra = box.addButton(request.extraButton, QMessageBox::ActionRole);
        extra->setObjectName(QStringLiteral("extraButton"));
    }
    const int pressed = box.exec();
    // This check comes before the Ok return, because pressing the extra button also closes a box
    // that would otherwise answer Ok.
    if (extra != nullptr && box.clickedButton() == extra) return MsgAnswer::Extra;
    if (!question) return MsgAnswer::Ok;
    // Escape or the title-bar close answers No, the choice that stops an operation.
    return pressed == QMessageBox::Yes ? MsgAnswer::Yes : MsgAnswer::No;
}

QString QtUserDialogs::chooseOpenFile(Chooser chooser, const QString& title, const QString& filter,
                                      bool mustExist) {
    QFileDialog dialog(parent_, title, folders_.folderFor(chooser), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // A dialog that is accepted with no selection counts as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    folders_.rememberChoice(chooser, chosen);
    return chosen;
}

QString QtUserDialogs::chooseSaveFile(Chooser chooser, const QString& title, const QString& filter,
                                      ReplaceQuestion replace) {
    QFileDialog dialog(parent_, title, folders_.folderFor(chooser), QtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // A caller that completes the name itself asks about the final name; a question here
    // would be about another file, or a second one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, replace == ReplaceQuestion::ByCaller);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    folders_.rememberChoice(chooser, chosen);
    return chosen;
}

// getExistingDirectory returns "" on cancel, which rememberChoice ignores, so the caller gets ""
// and the kept folder stays.
QString QtUserDialogs::chooseFolder(Chooser chooser, const QString& title) {
    const QString chosen =
        QFileDialog::getExistingDirectory(parent_, title, folders_.folderFor(chooser));
    folders_.rememberChoice(chooser, chosen);
    return chosen;
}

// Example: "Zip files | *.zip;*.*" gives the description "Zip files" and the patterns "*.zip" and
// "*", joined into "Zip files (*.zip *)". Without a bar, indexOf gives -1 and mid(0) takes the
// whole string as patterns, with no description, so "*.txt" stays "*.txt". A filter of only spaces
// returns "" before any splitting.
QString QtUserDialogs::QtFilter(const QString& filter) {
    const qsizetype bar = filter.indexOf(u'|');
    if (filter.trimmed().isEmpty()) return QString();
    const QString description = bar < 0 ? QString() : filter.left(bar).trimmed();
    QStringList patterns = filter.mid(bar + 1).split(QRegularExpression(QStringLiteral("[;\\s]+")),
                                                     Qt::SkipEmptyParts);
    for (QString& pattern : patterns)
        if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
    const QString joined = patterns.join(u' ');
    return description.isEmpty() ? joined : QStringLiteral("%1 (%2)").arg(description, joined);
}
