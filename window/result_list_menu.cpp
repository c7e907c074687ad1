#include "window/result_list_menu.h"

#include <string>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QItemSelectionModel>

#include "window/number_text.h"
#include "window/result_list_model.h"

ResultListMenu::ResultListMenu(QAbstractItemView& view, const ResultListModel& lines)
    : QMenu(&view), view_(view), lines_(lines) {
    setObjectName(QStringLiteral("List1Menu"));
    copy_ = addAction(QStringLiteral("نسخ"), this, &ResultListMenu::copySelected);
    copyAll_ = addAction(QStringLiteral("نسخ الكل"), this, &ResultListMenu::copyAll);
    save_ = addAction(QStringLiteral("حفظ…"), this, &ResultListMenu::askFileAndSave);
}

void ResultListMenu::popupAt(const QPoint& globalPos) {
    const QItemSelectionModel* selection = view_.selectionModel();
    copy_->setEnabled(selection != nullptr && selection->hasSelection());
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
    popup(globalPos);
}

void ResultListMenu::copySelected() {
    const QItemSelectionModel* selection = view_.selectionModel();
    if (selection == nullptr || !selection->hasSelection()) {
        return;
    }
    // One line at most is selected (single selection); its digits alone, as Ctrl+C copies it.
    const QModelIndex line = selection->selectedIndexes().value(0);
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

void ResultListMenu::askFileAndSave() {
    const QString path =
        QFileDialog::getSaveFileName(view_.window(), QStringLiteral("حفظ الأعداد الأولية"),
                                     QDir::home().filePath(QStringLiteral("الأعداد الأولية.txt")),
                                     QStringLiteral("ملفات نصية (*.txt);;كل الملفات (*)"));
    if (!path.isEmpty()) {
        emit saveRequested(path);
    }
}
