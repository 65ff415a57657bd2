#pragma once
// A plain list box whose item list the sheet index can append to.
//
// Entries arrive as code page 1251 bytes. Each item keeps the bytes it was
// given (Bytes()) beside the decoded text it shows, so that what is written
// back out is byte for byte what came in.

#include <QByteArray>
#include <QList>
#include <QListWidget>

#include "TStrings.h"

class QAction;
class QMenu;
class TListBox;

// The item list of a TListBox, as the library sees it.
class TListStrings final : public TStrings {
public:
    explicit TListStrings(TListBox& list);
    // Copies S, decodes it from code page 1251 and appends it (in order, if
    // the list is sorted). Returns the new item's index.
    int Add(const std::string& S) override;

private:
    TListBox& list_;
};

class TListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TListBox(QWidget* parent = nullptr);

    TStrings* Items() { return &items_; }

    int Count() const { return count(); }
    QString Text(int index) const;
    QByteArray Bytes(int index) const;  // the entry as it came, code page 1251
    int AddBytes(const QByteArray& bytes, const QString& text);
    void Clear() { clear(); }

    // Switching on sorts the entries ascending by text, alphabetically in the
    // user's locale with letter case ignored; entries added while it is on go
    // in order. Switching off keeps the order the entries have.
    void SetSorted(bool sorted);
    bool Sorted() const { return sorted_; }

    // Clipboard text, one entry a line, each line ended by a line feed: the
    // selected entries in list order, or all of them.
    QString SelectedText() const;
    QString AllText() const;
    // Put that text on the clipboard (as UTF-8 plain text). Ctrl+C and the
    // context menu's "Копировать" copy the selection, "Копировать список" all.
    void CopySelection();
    void CopyAll();
    // Further commands shown at the end of the context menu, not owned.
    void AddMenuAction(QAction* action) { menuActions_.append(action); }
    // The context menu as it would open now; the caller owns it.
    QMenu* ContextMenu();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    int InsertionPoint(const QString& text) const;

    TListStrings items_;
    bool sorted_ = false;
    QList<QAction*> menuActions_;
};

// Code page 1251 bytes of a text. Throws std::runtime_error when the text has
// a character the code page lacks.
QByteArray ToCp1251(const QString& text);
