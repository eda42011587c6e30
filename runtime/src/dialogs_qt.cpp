// The message box and the input box on Qt Widgets.
#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "builtin_backends.h"
#include "runtime/runtime.h"
#include "runtime/text.h"

namespace rt::detail {

namespace {

QString ToQt(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// CR LF (and a lone CR or LF) become line breaks.
QString Lines(std::string_view text) {
    QString t = ToQt(text);
    // The pair goes first; otherwise "\r\n" would end up as two line breaks.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Qt reads "[*]" in a window title as the modified marker; doubled, it shows as given.
QString Title(std::string_view title) {
    QString t = ToQt(title);
    t.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return t;
}

bool HaveWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Only bits 4 to 7 choose the icon: style 49 (48 + 1) still gives Warning, and 80 gives no icon.
QMessageBox::Icon IconOf(int style) {
    switch (style & 0xF0) {
    case 16: return QMessageBox::Critical;
    case 32: return QMessageBox::Question;
    case 48: return QMessageBox::Warning;
    case 64: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// Works on whole code points, so a character stored as a surrogate pair is judged once, not as two
// halves.
QString Accepted(const QString& typed) {
    QString kept;
    for (const char32_t ch : typed.toUcs4()) {
        if (AcceptsTypedWholeNumberChar(ch)) kept += QChar(static_cast<char16_t>(ch));
    }
    return kept;
}

// In whole-number mode only typed characters are filtered; editing keys, clipboard keys, the
// context menu and drops go through the field unchanged, so pasted text is taken as it is.
class InputField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    // Set by InputDialog. The initial text comes in through setText and is not filtered.
    bool wholeNumbers = false;

protected:
    // With nothing kept the field stays as it is; with a part kept only that part is inserted;
    // otherwise the field handles the key as usual.
    void keyPressEvent(QKeyEvent* event) override {
        if (wholeNumbers && IsTyping(*event)) {
            const QString typed = event->text();
            const QString kept = Accepted(typed);
            if (kept.isEmpty()) {
                // An ignored key event travels on to the parent widget, here the dialog.
                event->ignore();
                return;
            }
            if (kept != typed) {
                // Like normal typing, insert() replaces the selected text.
                insert(kept);
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

    // A key that the field would insert as text: Ctrl and Ctrl+Shift are commands (select all,
    // copy, paste, undo), and Ctrl+Alt stands for AltGr on some keyboards, so it types.
    static bool IsTyping(const QKeyEvent& event) {
        const QString text = event.text();
        if (text.isEmpty()) return false;
        // The keypad flag is dropped so that it cannot hide a Ctrl combination from the comparison
        // below.
        const Qt::KeyboardModifiers mods = event.modifiers() & ~Qt::KeypadModifier;
        if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
            return false;
        }
        const QChar first = text.at(0);
        // Enter, Backspace and Tab carry control characters as text; these are not printable, so
        // they count as editing keys. Format characters such as U+200D are not printable either,
        // but the field would insert them.
        return first.isPrint() || first.category() == QChar::Other_Format;
    }

    // Text committed by an input method does not come through keyPressEvent, so it needs the same
    // filter here.
    void inputMethodEvent(QInputMethodEvent* event) override {
        if (wholeNumbers && !event->commitString().isEmpty()) {
            const QString kept = Accepted(event->commitString());
            if (kept != event->commitString()) {
                // Only the committed text changes; the text still being composed, its attributes
                // and the replacement range are passed on, so that composition continues normally.
                QInputMethodEvent filtered(event->preeditString(), event->attributes());
                filtered.setCommitString(kept, event->replacementStart(),
                                         event->replacementLength());
                QLineEdit::inputMethodEvent(&filtered);
                return;
            }
        }
        QLineEdit::inputMethodEvent(event);
    }
};

// A parentless, application-modal dialog of fixed size. Its child widgets belong to it and go with
// it; the caller reads text() after exec() returns.
class InputDialog : public QDialog {
public:
    InputDialog(std::string_view prompt, std::string_view title, std::string_view initial,
                int mode)
        : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
        setObjectName(QStringLiteral("inputBox"));
        setWindowTitle(Title(title));
        setWindowModality(Qt::ApplicationModal);

        auto* label = new QLabel(Lines(prompt), this);
        label->setObjectName(QStringLiteral("inputPrompt"));
        // Without this the label would guess the format and could render a prompt containing tags
        // as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);

        field_ = new InputField(this);
        field_->setObjectName(QStringLiteral("inputField"));
        field_->wholeNumbers = mode == InputWholeNumber;
        field_->setText(ToQt(initial));
        // The first typed character replaces the initial text.
        field_->selectAll();

        auto* confirm = new QPushButton(QString::fromUtf8("确认输入(&O)"), this);
        confirm->setObjectName(QStringLiteral("inputConfirm"));
        // Enter in the field confirms.
        confirm->setDefault(true);
        auto* cancel = new QPushButton(QString::fromUtf8("取消(&C)"), this);
        cancel->setObjectName(QStringLiteral("inputCancel"));
        // Buttons in a dialog are auto-default unless told otherwise; with this off, Enter
        // confirms even while Cancel has the focus.
        cancel->setAutoDefault(false);
        connect(confirm, &QPushButton::clicked, this, &QDialog::accept);
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(confirm);
        buttons->addWidget(cancel);

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 14, 16, 14);
        layout->setSpacing(10);
        layout->addWidget(label);
        layout->addWidget(field_);
        layout->addLayout(buttons);

        setFixedWidth(520);
        // The prompt wraps, so the needed height depends on the fixed width. heightForWidth gives
        // -1 when the layout has no such dependence; the size hint is used then.
        setFixedHeight(layout->heightForWidth(520) > 0 ? layout->heightForWidth(520)
                                                       : sizeHint().height());
        field_->setFocus(Qt::OtherFocusReason);
    }

    QString text() const { return field_->text(); }

private:
    // Owned by the dialog as its child.
    InputField* field_ = nullptr;
};

// Keeps no state between calls: each box is built on the stack and runs its own modal loop until
// it is closed.
class QtDialogBackend : public DialogBackend {
public:
    void ShowMessage(std::string_view text, int style, std::string_view title) override {
        if (!HaveWidgets()) {
            // Without a widget application there is nobody to ask; say it where it can be read.
            std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                         static_cast<int>(text.size()), text.data());
            return;
        }
        QMessageBox box;
        box.setObjectName(QStringLiteral("messageBox"));
        box.setWindowModality(Qt::ApplicationModal);
        box.setWindowTitle(Title(title));
        box.setTextFormat(Qt::PlainText);
        box.setText(Lines(text));
        box.setIcon(IconOf(style));
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        // Escape and the window's close button end the box just as OK does.
        box.setEscapeButton(QMessageBox::Ok);
        box.exec();
    }

    // Gives false and leaves value untouched on Cancel, Escape, closing the window, or when there
    // is no widget application.
    bool InputBox(std::string_view prompt, std::string_view title, std::string_view initial,
                  int& value, int mode) override {
        if (!HaveWidgets()) return false;
        InputDialog dialog(prompt, title, initial, mode);
        if (dialog.exec() != QDialog::Accepted) return false;
        // Pasted or initial text may hold anything, so the conversion has to cope with more than
        // digits. It runs in either mode; mode only changes what can be typed.
        value = ParseWholeNumber(dialog.text().toStdString());
        return true;
    }
};

}  // namespace

DialogBackend& QtDialogs() {
    static QtDialogBackend backend;
    return backend;
}

}  // namespace rt::detail
