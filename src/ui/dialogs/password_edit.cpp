/*
 * Builds the password box and the shared layout of the lock dialogs. LPasswordEdit limits input to
 * four characters and installs a validator that refuses anything but printable ASCII and
 * upper-cases the rest. In masked mode it echoes each character as '*' through a proxy style it
 * owns. BuildPasswordForm places a caption, the box, OK and Cancel on a fixed-size modal dialog
 * and wires Enter in the box to OK.
 */
#include "ui/dialogs/password_edit.h"

#include <QDialog>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QValidator>

namespace quarix {

namespace {

// Capitals as they are typed; only characters the device's four password bytes can carry.
class CapitalsValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& /*pos*/) const override {
        for (QChar c : input) {
            // Any character outside space through '~' refuses the whole edit. Otherwise the text
            // is upper-cased in place, so "ab1" becomes "AB1", and an empty text is acceptable.
            if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
                return Invalid;
            }
        }
        input = input.toUpper();
        return Acceptable;
    }
};

// Masked characters show as "*", whatever the platform's password bullet is.
class StarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* ret) const override {
        if (hint == SH_LineEdit_PasswordCharacter) {
            return '*';
        }
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }
};

} // namespace

LPasswordEdit::LPasswordEdit(bool masked, QWidget* parent) : QLineEdit(parent) {
    // The naming code reads this objectName as a lock or unlock password, depending on the
    // window's name.
    setObjectName(QStringLiteral("edName"));
    setMaxLength(4);
    setValidator(new CapitalsValidator(this));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
    if (masked) {
        auto* style = new StarStyle;
        // QWidget::setStyle does not take ownership, so parenting the style to the box deletes it
        // along with the box.
        style->setParent(this);
        setStyle(style);
        setEchoMode(QLineEdit::Password);
    }
}

void LPasswordEdit::Prime(const QString& text) {
    setText(text);
    setFocus();
    selectAll();
}

LPasswordForm BuildPasswordForm(QDialog& dialog, const QString& caption, bool masked) {
    dialog.setModal(true);
    dialog.setFixedSize(250, 120);
    auto* label = new QLabel(caption, &dialog);
    label->setGeometry(14, 16, 112, 24);
    LPasswordForm form;
    form.edit = new LPasswordEdit(masked, &dialog);
    form.edit->setGeometry(132, 16, 100, 24);
    form.ok = new QPushButton(QStringLiteral("OK"), &dialog);
    form.ok->setObjectName(QStringLiteral("btnOK"));
    form.ok->setGeometry(30, 70, 80, 28);
    // Enter in the box reaches OK through the returnPressed connection below rather than through a
    // dialog default button.
    form.ok->setAutoDefault(false);
    form.cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    form.cancel->setObjectName(QStringLiteral("bnCancel"));
    form.cancel->setGeometry(140, 70, 80, 28);
    form.cancel->setAutoDefault(false);
    QObject::connect(form.edit, &QLineEdit::returnPressed, form.ok, &QPushButton::click);
    return form;
}

} // namespace quarix
