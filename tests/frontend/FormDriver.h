#pragma once
// Drives the windows as a user would: finds controls by name, clicks them,
// types into fields, and answers the modal boxes they open.

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "platform/TListBox.h"
#include "platform/TMaskEdit.h"

template <class Control>
Control* Find(QWidget* window, const char* name) {
    auto* control = window->findChild<Control*>(QString::fromLatin1(name));
    if (!control)
        qFatal("no control %s", name);
    return control;
}

// The caption a control shows: a button's text or a group box's title.
inline QString CaptionOf(QWidget* control) {
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(control))
        return box->title();
    return {};
}

inline void Click(QWidget* control) {
    QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
}

// Enters the field with Tab, which selects its whole text, then types.
inline void TypeInto(TMaskEdit* field, const QString& keys) {
    field->setFocus(Qt::TabFocusReason);
    field->selectAll();
    QTest::keyClicks(field, keys);
}

inline QStringList Entries(const TListBox* list) {
    QStringList entries;
    for (int i = 0; i < list->Count(); ++i)
        entries << list->Text(i);
    return entries;
}

// Waits for the next modal window while a command runs, and acts on it: by
// default a message box is read and its OK button clicked.
class ModalAnswer : public QObject {
public:
    explicit ModalAnswer(std::function<void(QWidget*)> act = {}) : act_(std::move(act)) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, &ModalAnswer::Poll);
        timer_.start();
    }

    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;

private:
    void Poll() {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        timer_.stop();
        seen = true;
        title = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            text = box->text();
            icon = box->icon();
            buttons = box->buttons().size();
        }
        if (act_) {
            act_(modal);
        } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Click(box->button(QMessageBox::Ok));
        }
    }

    std::function<void(QWidget*)> act_;
    QTimer timer_;
};
