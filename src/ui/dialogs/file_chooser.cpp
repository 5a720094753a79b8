/*
 * Shows a Qt file dialog for one of the four File-menu actions and returns the chosen path, or an
 * empty text on cancel or an empty selection. Traits gives each action its objectName, caption,
 * filter, default suffix and open or save mode. Choose starts in the folder stored in QSettings
 * for that suffix, falling back to the home folder when none is stored or it no longer exists.
 */
#include "ui/dialogs/file_chooser.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

namespace quarix {

namespace {

struct DialogTraits {
    const char* name; // objectName
    const char* caption;
    const char* filter;
    const char* suffix;
    bool save;
};

DialogTraits Traits(LFileDialog which) {
    switch (which) {
    case LFileDialog::OpenPreset:
        return {"odOpenPreset", "Open", "*.prs (*.prs)", "prs", false};
    case LFileDialog::SavePreset:
        return {"sdSavePreset", "Save As", "*.prs (*.prs)", "prs", true};
    case LFileDialog::OpenUnit:
        return {"odOpenUnit", "Open", "*.unt (*.unt)", "unt", false};
    case LFileDialog::SaveUnit:
        return {"sdSaveUnit", "Save As", "*.unt (*.unt)", "unt", true};
    }
    return {"", "", "", "", false};
}

QString SettingsKey(LFileDialog which) {
    // The key follows the suffix, so both preset dialogs share "folders/prs" and both unit dialogs
    // share "folders/unt".
    return QStringLiteral("folders/") + QString::fromLatin1(Traits(which).suffix);
}

} // namespace

QString LQtFileChooser::Choose(QWidget* parent, LFileDialog which) {
    const DialogTraits t = Traits(which);
    QSettings settings;
    QString folder = settings.value(SettingsKey(which)).toString();
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::homePath();
    }
    QFileDialog dialog(parent, QString::fromLatin1(t.caption), folder,
                       QString::fromLatin1(t.filter));
    dialog.setObjectName(QString::fromLatin1(t.name));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(t.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(t.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Example: typing "live" in the preset save dialog gives "live.prs".
    dialog.setDefaultSuffix(QString::fromLatin1(t.suffix));
    if (which == LFileDialog::SaveUnit && !lastUnitName_.isEmpty()) {
        dialog.selectFile(lastUnitName_);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return {};
    }
    const QString path = dialog.selectedFiles().first();
    settings.setValue(SettingsKey(which), QFileInfo(path).absolutePath());
    if (which == LFileDialog::SaveUnit) {
        // The name is kept only in this object, not in QSettings, so it does not survive a
        // restart.
        lastUnitName_ = QFileInfo(path).fileName();
    }
    return path;
}

} // namespace quarix
