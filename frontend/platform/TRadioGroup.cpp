#include "platform/TRadioGroup.h"

#include <QStyleOptionGroupBox>

TRadioGroup::TRadioGroup(QWidget* parent) : QGroupBox(parent) {
    group_.setExclusive(true);
    connect(&group_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked && !settingIndex_)
            emit Click();
    });
}

void TRadioGroup::SetItems(const QStringList& items) {
    const int chosen = pendingIndex_;
    qDeleteAll(buttons_);
    buttons_.clear();
    items_ = items;
    for (int i = 0; i < items_.size(); ++i) {
        auto* button = new QRadioButton(items_[i], this);
        button->setObjectName(objectName() + u'_' + QString::number(i));
        group_.addButton(button, i);
        buttons_.push_back(button);
        button->show();
    }
    Arrange();
    SetItemIndex(chosen);
}

void TRadioGroup::SetItemIndex(int index) {
    pendingIndex_ = index;  // kept for items set later
    settingIndex_ = true;
    if (auto* button = Button(index)) {
        button->setChecked(true);
    } else if (auto* checked = group_.checkedButton()) {
        group_.setExclusive(false);
        checked->setChecked(false);
        group_.setExclusive(true);
    }
    settingIndex_ = false;
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Arrange();
}

// The items share the room inside the frame in equal rows, each button
// centred in its row.
void TRadioGroup::Arrange() {
    if (buttons_.isEmpty())
        return;
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect inside =
        style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxContents, this);
    const int row = inside.height() / buttons_.size();
    const int buttonHeight = std::min(row, 17);
    for (int i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setGeometry(inside.left() + 6,
                                 inside.top() + i * row + (row - buttonHeight) / 2,
                                 inside.width() - 8, buttonHeight);
}
