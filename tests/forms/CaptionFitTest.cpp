// Every window in every language, at the device pixel ratio the run has (1, and 2 through
// QT_SCALE_FACTOR in the scaled run): each visible caption fits its control, and no two
// visible controls of a window overlap.
#include "FormsTestSupport.h"
#include "forms/frmKeyboardWithDisplay.h"
#include "forms/frmLargeTextbox.h"
#include "forms/frmMain.h"
#include "forms/frmRandomnessGraphic.h"
#include "forms/frmView.h"
#include "text/LanguageChoice.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <memory>

namespace {

// The same key is later typed into the key dialog, where it is long enough to be accepted, so the
// dialog is checked in the layout it has for an allowed key.
constexpr const char* kKey = "Quiet harbour at seven, bring the blue map";

// A button's '&' marks its shortcut letter and is not drawn, so it is removed before measuring:
// "&Open" is measured as "Open". Controls that are neither buttons nor labels give no words, and
// Fits passes them at once.
QString Words(const QWidget& control) {
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control))
        return QString(button->text()).remove(QLatin1Char('&'));
    if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
    return {};
}

// Whether a control's words fit the room it gives them.
bool Fits(const QWidget& control, QString* why) {
    const QString words = Words(control);
    if (words.isEmpty()) return true;
    const QFontMetrics metrics = control.fontMetrics();
    const QStyle& style = *control.style();
    int needed = 0;
    // The room is the contents width by default. A word-wrapped label instead wraps its words to
    // its contents width and compares the height they take with its contents height.
    int room = control.contentsRect().width();
    if (const auto* label = qobject_cast<const QLabel*>(&control); label && label->wordWrap()) {
        const QRect bounds = metrics.boundingRect(label->contentsRect(), Qt::TextWordWrap, words);
        needed = bounds.height();
        room = label->contentsRect().height();
    } else if (qobject_cast<const QRadioButton*>(&control)) {
        needed = metrics.horizontalAdvance(words) +
                 style.pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &control) +
                 style.pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &control);
    } else if (qobject_cast<const QAbstractButton*>(&control)) {
        // A frame runs on both sides of the caption, so its width is counted twice.
        needed = metrics.horizontalAdvance(words) +
                 2 * style.pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &control);
    } else {
        needed = metrics.horizontalAdvance(words);
    }
    *why = QStringLiteral("'%1' needs %2, has %3").arg(words).arg(needed).arg(room);
    return needed <= room;
}

// The controls a person sees: visible within their window, not the parts of other controls.
QList<QWidget*> SeenControls(const QWidget& window) {
    QList<QWidget*> seen;
    // findChildren searches every level of children. The window() test drops controls that belong
    // to a nested window, such as a dialog parented here, because that window is checked on its
    // own.
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->isWindow() || control->window() != &window || !control->isVisibleTo(&window))
            continue;
        // Only controls given a name count. Unnamed widgets and names with the qt_ prefix are left
        // out.
        if (control->objectName().isEmpty() ||
            control->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // QLabel and QPlainTextEdit also derive from QFrame, but they are controls in their own
        // right, so they are kept.
        if (qobject_cast<QFrame*>(control) && !qobject_cast<QLabel*>(control) &&
            !qobject_cast<QPlainTextEdit*>(control))
            continue; // a frame holds controls; they are checked one by one
        seen << control;
    }
    return seen;
}

void ExpectTidy(const QWidget& window, const std::string& where) {
    SCOPED_TRACE(where + " " + window.objectName().toStdString());
    const QList<QWidget*> seen = SeenControls(window);
    for (const QWidget* control : seen) {
        QString why;
        EXPECT_TRUE(Fits(*control, &why))
            << control->objectName().toStdString() << ": " << why.toStdString();
    }
    // Each pair is compared once, since j starts after i.
    for (qsizetype i = 0; i < seen.size(); ++i)
        for (qsizetype j = i + 1; j < seen.size(); ++j) {
            const QWidget* a = seen[i];
            const QWidget* b = seen[j];
            // A control placed inside another lies within it by design, so that pair is not
            // counted as an overlap.
            if (a->isAncestorOf(b) || b->isAncestorOf(a)) continue;
            // Each geometry is relative to its own parent, so both rectangles are mapped into the
            // window's coordinates before they are compared.
            const QRect ra(a->mapTo(&window, QPoint(0, 0)), a->size());
            const QRect rb(b->mapTo(&window, QPoint(0, 0)), b->size());
            EXPECT_FALSE(ra.intersects(rb)) << a->objectName().toStdString() << " and "
                                            << b->objectName().toStdString() << " overlap";
        }
}

TEST(CaptionFit, EveryWindowInEveryLanguage) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("temp")));
    ScriptedDialogs dialogs;
    MainWindowSetup setup;
    setup.dialogs = &dialogs;
    setup.tempBase = root.filePath(QStringLiteral("temp"));
    frmMain window(setup);
    ASSERT_TRUE(window.Form_Load());
    // The typing and the Yes click are queued to the event loop, so they run after ClickControl
    // has opened the key dialog, and the dialog is answered from there.
    QTimer::singleShot(0, [&window] {
        QTest::keyClicks(window.keyDialog().txbKey, QString::fromLatin1(kKey));
        QTest::mouseClick(window.keyDialog().cmdYes, Qt::LeftButton);
    });
    ClickControl(window, "cmdQuickKey");
    window.txbText->setPlainText(QStringLiteral("A message."));
    RandomnessReport& report = window.report();
    // The panels are given 3000 bytes each, so the randomness window is measured with figures in
    // it and not empty.
    report.FillPlaintextPanel(QByteArray(3000, 'a'));
    report.FillCiphertextPanel(root.filePath("out.zip"), QByteArray(3000, 'b'));

    for (const LanguageInfo& language : kLanguages) {
        // The combo box stores each language's index as item data, and findData turns that index
        // into a row.
        window.cboLanguage->setCurrentIndex(window.cboLanguage->findData(language.index));
        const std::string code = language.code;
        for (const char* mode : {"optDecrypt", "optEncrypt"}) {
            ClickControl(window, mode);
            window.Clock_Timer();
            // Pending layout and paint events run first, so the sizes measured are those after the
            // switch.
            QApplication::processEvents();
            ExpectTidy(window, code + " " + mode);
        }
        // The key dialog with a key typed, and with too short a key.
        frmKeyboardWithDisplay& keys = window.keyDialog();
        keys.show();
        for (const char* typed : {kKey, "short"}) {
            keys.txbKey->setText(QString::fromLatin1(typed));
            QApplication::processEvents();
            ExpectTidy(keys, code + " key '" + typed + "'");
        }
        keys.hide();
        // Each window is paired with what must happen before it is shown. The large text box needs
        // nothing.
        const std::vector<std::pair<QWidget*, std::function<void()>>> others = {
            {&window.largeTextbox(), [] {}},
            {&window.randomnessWindow(), [&window] { window.randomnessWindow().ShowReport(); }},
            {&window.helpViewer(), [&window] { window.cmdHelp_Click(); }},
        };
        for (const auto& [other, prepare] : others) {
            prepare();
            other->show();
            QApplication::processEvents();
            ExpectTidy(*other, code);
            other->hide();
        }
    }
    // A picked language is remembered in the settings file, so the first row is chosen again and
    // the file removed, to keep this run's choices out of later tests.
    window.cboLanguage->setCurrentIndex(0);
    QFile::remove(SettingsFilePath());
}

} // namespace
