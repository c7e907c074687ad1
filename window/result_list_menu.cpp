#include "window/result_list_menu.h"

#include <string>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QMessageBox>
#include <QTimer>

#include "window/keyboard_menu_placement.h"
#include "window/number_text.h"
#include "window/reachable_menu_style.h"
#include "window/result_list_model.h"

namespace {

const QString kDialogTitle = QStringLiteral("حفظ الأعداد الأولية");
const QString kTextFilter = QStringLiteral("ملفات نصية (*.txt)");
const QString kAllFilter = QStringLiteral("كل الملفات (*)");

}  // namespace

ResultListMenu::ResultListMenu(QAbstractItemView& view, const ResultListModel& lines)
    : QMenu(&view), view_(view), lines_(lines) {
    setObjectName(QStringLiteral("List1Menu"));
    setStyle(new ReachableMenuStyle(this));
    copy_ = addAction(QStringLiteral("نسخ"), this, &ResultListMenu::copyCurrent);
    // Ctrl+C copies the current line in the list itself; here the keys are only shown, and work
    // while the menu is open.
    copy_->setShortcut(QKeySequence::Copy);
    copy_->setShortcutContext(Qt::WidgetShortcut);
    copy_->setShortcutVisibleInContextMenu(true);
    copyAll_ = addAction(QStringLiteral("نسخ الكل"), this, &ResultListMenu::copyAll);
    save_ = addAction(QStringLiteral("حفظ…"), this, &ResultListMenu::askFileAndSave);
    // In the menu only while the list is empty.
    empty_ = new QAction(emptyListText(), this);
    empty_->setEnabled(false);
}

QString ResultListMenu::emptyListText() {
    return QStringLiteral("القائمة فارغة: لا أعداد تُنسخ أو تُحفظ");
}

void ResultListMenu::updateItems() {
    copy_->setEnabled(view_.currentIndex().isValid());
    const std::size_t count = lines_.storedCount();
    if (count > kCopyAllLimit) {
        copyAll_->setText(QStringLiteral("نسخ الكل: أكثر من %1 سطر، استعمل «حفظ…»")
                              .arg(NumberText::of(kCopyAllLimit)));
        copyAll_->setEnabled(false);
    } else {
        copyAll_->setText(QStringLiteral("نسخ الكل"));
        copyAll_->setEnabled(count > 0);
    }
    save_->setEnabled(count > 0);
    if (count == 0) {
        addAction(empty_);
    } else {
        removeAction(empty_);
    }
}

void ResultListMenu::popupAt(const QPoint& globalPos, bool fromKeyboard) {
    updateItems();
    if (!fromKeyboard) {
        popup(globalPos);
        return;
    }
    popupFromKeyboard(*this, globalPos, view_);
    const QList<QAction*> items = actions();
    QAction* active = lines_.storedCount() == 0 ? empty_ : items.value(0);
    for (QAction* item : items) {
        if (item->isEnabled() && item->isVisible() && !item->isSeparator()) {
            active = item;
            break;
        }
    }
    setActiveAction(active);
}

void ResultListMenu::copyCurrent() {
    // The current line, selected or not, as Ctrl+C copies it: its digits alone.
    const QModelIndex line = view_.currentIndex();
    if (!line.isValid()) {
        return;
    }
    QApplication::clipboard()->setText(line.data(Qt::DisplayRole).toString());
}

void ResultListMenu::copyAll() {
    const std::size_t count = lines_.storedCount();
    if (count == 0 || count > kCopyAllLimit) {
        return;
    }
    std::string text;
    lines_.appendText(0, count, text);
    QApplication::clipboard()->setText(
        QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

QString ResultListMenu::withTextSuffix(const QString& chosen, bool textFilter) {
    if (!textFilter || chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty()) {
        return chosen;
    }
    return chosen +
           (chosen.endsWith(QLatin1Char('.')) ? QStringLiteral("txt") : QStringLiteral(".txt"));
}

void ResultListMenu::isolateFilterPatterns(QFileDialog& dialog) {
    // Qt's own dialog shows each filter as it is given, and in a right-to-left window the bidi
    // algorithm draws "(*.txt)" there as "(txt.*)". Its file-type box gets the pattern as a
    // left-to-right isolate; the dialog still takes the patterns from the filters it was given,
    // by their place in the box. A native dialog has no such box.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    if (types == nullptr) {
        return;
    }
    for (int i = 0; i < types->count(); ++i) {
        QString text = types->itemText(i);
        const qsizetype open = text.lastIndexOf(QLatin1Char('('));
        if (open < 0 || !text.endsWith(QLatin1Char(')')) || text.contains(QChar(0x2066))) {
            continue;
        }
        text.insert(open, QChar(0x2066));
        text.append(QChar(0x2069));
        types->setItemText(i, text);
    }
}

void ResultListMenu::askFileAndSave() {
    QFileDialog dialog(view_.window(), kDialogTitle,
                       QDir::home().filePath(QStringLiteral("الأعداد الأولية.txt")),
                       kTextFilter + QStringLiteral(";;") + kAllFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Whether to replace a file is asked below, of the file that will be written: the dialog's
    // own question would be of the name as typed, before ".txt" is added.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Qt's dialog makes its widgets as it is shown.
    QTimer::singleShot(0, &dialog, [&dialog] { isolateFilterPatterns(dialog); });
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const bool textFilter = dialog.selectedNameFilter().contains(QStringLiteral("*.txt"));
    const QString path = withTextSuffix(dialog.selectedFiles().value(0), textFilter);
    if (path.isEmpty()) {
        return;
    }
    if (QFileInfo::exists(path)) {
        const QMessageBox::StandardButton answer = QMessageBox::question(
            view_.window(), kDialogTitle,
            QStringLiteral("الملف «\u2066%1\u2069» موجود من قبل. أتريد أن تستبدل به الأعداد؟")
                .arg(QDir::toNativeSeparators(path)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            return;
        }
    }
    emit saveRequested(path);
}
