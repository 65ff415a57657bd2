#include "platform/TListBox.h"

#include <QAction>
#include <QClipboard>
#include <QCollator>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <algorithm>
#include <stdexcept>
#include <vector>

#include "CodePage.h"

namespace {

constexpr int BytesRole = Qt::UserRole;

QCollator EntryOrder() {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

}  // namespace

QByteArray ToCp1251(const QString& text) {
    const std::string utf8 = text.toStdString();
    const std::string bytes = sheetpick::Cp1251FromUtf8(utf8);
    // A character 1251 cannot hold comes back as "?".
    if (sheetpick::Utf8FromCp1251(bytes) != utf8)
        throw std::runtime_error("\"" + utf8 + "\" does not fit code page 1251");
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

TListStrings::TListStrings(TListBox& list) : list_(list) {}

int TListStrings::Add(const std::string& S) {
    const QByteArray bytes(S.data(), static_cast<qsizetype>(S.size()));
    return list_.AddBytes(bytes, QString::fromStdString(sheetpick::Utf8FromCp1251(S)));
}

TListBox::TListBox(QWidget* parent) : QListWidget(parent), items_(*this) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSortingEnabled(false);
}

QString TListBox::Text(int index) const {
    return item(index)->text();
}

QByteArray TListBox::Bytes(int index) const {
    const QVariant bytes = item(index)->data(BytesRole);
    return bytes.isValid() ? bytes.toByteArray() : ToCp1251(item(index)->text());
}

int TListBox::AddBytes(const QByteArray& bytes, const QString& text) {
    auto* entry = new QListWidgetItem(text);
    entry->setData(BytesRole, bytes);
    const int index = sorted_ ? InsertionPoint(text) : count();
    insertItem(index, entry);
    return index;
}

int TListBox::InsertionPoint(const QString& text) const {
    const QCollator order = EntryOrder();
    int low = 0;
    int high = count();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (order.compare(item(middle)->text(), text) <= 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

void TListBox::SetSorted(bool sorted) {
    sorted_ = sorted;
    if (!sorted_ || count() < 2)
        return;
    std::vector<QListWidgetItem*> entries;
    entries.reserve(count());
    while (count() > 0)
        entries.push_back(takeItem(0));
    const QCollator order = EntryOrder();
    std::stable_sort(entries.begin(), entries.end(),
                     [&](const QListWidgetItem* a, const QListWidgetItem* b) {
                         return order.compare(a->text(), b->text()) < 0;
                     });
    for (auto* entry : entries)
        addItem(entry);
}

QString TListBox::SelectedText() const {
    QString text;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            text += item(i)->text() + u'\n';
    return text;
}

QString TListBox::AllText() const {
    QString text;
    for (int i = 0; i < count(); ++i)
        text += item(i)->text() + u'\n';
    return text;
}

namespace {

void PutOnClipboard(const QString& text) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/plain;charset=utf-8"), text.toUtf8());
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

void TListBox::CopySelection() {
    const QString text = SelectedText();
    if (!text.isEmpty())
        PutOnClipboard(text);
}

void TListBox::CopyAll() {
    const QString text = AllText();
    if (!text.isEmpty())
        PutOnClipboard(text);
}

QMenu* TListBox::ContextMenu() {
    auto* menu = new QMenu(this);
    QAction* copy = menu->addAction(QStringLiteral("Копировать"), this, &TListBox::CopySelection);
    copy->setObjectName(QStringLiteral("CopySelection"));
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetShortcut);  // shown only; keyPressEvent copies
    copy->setEnabled(!selectedItems().isEmpty());
    QAction* copyAll =
        menu->addAction(QStringLiteral("Копировать список"), this, &TListBox::CopyAll);
    copyAll->setObjectName(QStringLiteral("CopyAll"));
    copyAll->setEnabled(count() > 0);
    if (!menuActions_.isEmpty()) {
        menu->addSeparator();
        menu->addActions(menuActions_);
    }
    return menu;
}

void TListBox::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        CopySelection();
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void TListBox::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = ContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}
