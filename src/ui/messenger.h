// Information boxes go through this interface so that tests can answer them without a person.
#pragma once

#include <QString>

class QWidget;

namespace quarix {

class LMessenger {
public:
    virtual ~LMessenger() = default;
    // Modal information box with an OK button; returns when the user closed it.
    virtual void Information(QWidget* parent, const QString& text) = 0;
    // Plain modal message without an icon; by default an information box.
    virtual void Message(QWidget* parent, const QString& text) { Information(parent, text); }
};

// The real one: QMessageBox::information.
class LMessageBoxMessenger final : public LMessenger {
public:
    void Information(QWidget* parent, const QString& text) override;
    void Message(QWidget* parent, const QString& text) override;
};

} // namespace quarix
