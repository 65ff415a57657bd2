#pragma once
// A framed group of radio buttons in one column, one per item; exactly one
// item is chosen. Click() is sent whenever the chosen item changes by the
// user's hand (mouse or arrow keys), not when the program sets it, and never
// for choosing the item already chosen.

#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>

class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ Items WRITE SetItems)
    Q_PROPERTY(int itemIndex READ ItemIndex WRITE SetItemIndex)

public:
    explicit TRadioGroup(QWidget* parent = nullptr);

    QStringList Items() const { return items_; }
    void SetItems(const QStringList& items);
    int ItemIndex() const { return group_.checkedId(); }  // -1 when none
    void SetItemIndex(int index);

    QRadioButton* Button(int index) const { return buttons_.value(index); }

signals:
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    QStringList items_;
    QList<QRadioButton*> buttons_;
    QButtonGroup group_;
    bool settingIndex_ = false;
    int pendingIndex_ = -1;
};
