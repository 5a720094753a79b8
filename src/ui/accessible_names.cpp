/*
 * Derives the spoken accessible name of each control from its objectName and sets it on the
 * widget. Derive tries, in order, the fixed window and dialog names, then the PEQ band-row
 * pattern, then a split into a lowercase type prefix, an optional channel at the start or end, and
 * a parameter. The parameter is looked up in a word table or else broken at capitals. NameControl
 * applies this to one widget and keeps an accessible name already set. It yields to a button's,
 * label's or group box's own text when the name only split into words, and puts the enclosing
 * channel in front when the name lacks one. NameControls walks a widget tree, and
 * InstallAccessibleNames adds an application-wide filter that calls NameControl on each polish
 * event.
 */
#include "ui/accessible_names.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QRegularExpression>
#include <QWidget>

namespace quarix {

namespace {

// "InA", "InB", "Out1".."Out4": the channel part of a control's name.
const QRegularExpression& ChannelPattern() {
    // The pattern is unanchored: it finds the first channel anywhere, so callers check where the
    // match starts.
    static const QRegularExpression re(QStringLiteral("(InA|InB|Out[1-4])"));
    return re;
}

// Parameters of the channel controls, as a listener would say them.
QString ParameterWords(const QString& parameter) {
    static const QHash<QString, QString> words = {
        {QStringLiteral("Gain"), QStringLiteral("gain")},
        {QStringLiteral("Delay"), QStringLiteral("delay")},
        {QStringLiteral("Threshold"), QStringLiteral("threshold")},
        {QStringLiteral("Attach"), QStringLiteral("attack")},
        {QStringLiteral("Release"), QStringLiteral("release")},
        {QStringLiteral("Ratio"), QStringLiteral("ratio")},
        {QStringLiteral("HpFreq"), QStringLiteral("high-pass frequency")},
        {QStringLiteral("LpFreq"), QStringLiteral("low-pass frequency")},
        {QStringLiteral("HpSlop"), QStringLiteral("high-pass slope")},
        {QStringLiteral("LpSlop"), QStringLiteral("low-pass slope")},
        {QStringLiteral("Pola"), QStringLiteral("polarity")},
        {QStringLiteral("Mute"), QStringLiteral("mute")},
        {QStringLiteral("Level"), QStringLiteral("level")},
        {QStringLiteral("Limit"), QStringLiteral("limiter")},
        {QStringLiteral("Peq"), QStringLiteral("PEQ")},
        {QStringLiteral("Draw"), QStringLiteral("response graph")},
        {QStringLiteral("MatrixInA"), QStringLiteral("fed by InA")},
        {QStringLiteral("MatrixInB"), QStringLiteral("fed by InB")},
        {QStringLiteral("Phase"), QStringLiteral("phase")},
        {QStringLiteral("Gate"), QStringLiteral("gate")},
        {QStringLiteral("Xover"), QStringLiteral("crossover")},
        {QStringLiteral("Comp"), QStringLiteral("compressor")},
        {QStringLiteral("Matrix"), QStringLiteral("matrix")},
        {QStringLiteral("Hp"), QStringLiteral("high-pass filter")},
        {QStringLiteral("Lp"), QStringLiteral("low-pass filter")},
        {QStringLiteral("PeqXover"), QStringLiteral("PEQ and crossover")},
        {QStringLiteral("Backup"), QStringLiteral("gain, mute and polarity")},
    };
    // An unlisted parameter yields an empty text, which Derive takes to mean unknown.
    return words.value(parameter);
}

// What each type prefix adds after the parameter, so that a fader and its text box, or a box
// and its spinner, are told apart. Faders, lists, check boxes and mute buttons need nothing.
QString KindWords(const QString& prefix, const QString& parameter) {
    // Example: an edGain box reads "InA gain value", while the fader tbInAGain reads just "InA
    // gain".
    if (prefix == QLatin1String("ud")) {
        return QStringLiteral(" spinner");
    }
    if (prefix == QLatin1String("ed")) {
        // These parameters also have a fader or a list of the same name.
        static const QStringList twins = {QStringLiteral("Gain"), QStringLiteral("Delay"),
                                          QStringLiteral("HpSlop"), QStringLiteral("LpSlop")};
        return twins.contains(parameter) ? QStringLiteral(" value") : QString();
    }
    if (prefix == QLatin1String("pb")) {
        return QStringLiteral(" meter");
    }
    if (prefix == QLatin1String("peq")) {
        return QStringLiteral(" band editor");
    }
    if (prefix == QLatin1String("ilb")) {
        return QStringLiteral(" block");
    }
    if (prefix == QLatin1String("gb")) {
        return QStringLiteral(" group");
    }
    if (prefix == QLatin1String("ip")) {
        return QStringLiteral(" panel");
    }
    return {};
}

// Names without a channel: the window's own controls and the dialogs'.
QString FixedName(const QString& name, const QString& windowName) {
    // LPasswordEdit uses this objectName too, so the window's objectName decides which name
    // applies.
    if (name == QLatin1String("edName")) {
        if (windowName == QLatin1String("fmLockSetup")) {
            return QStringLiteral("Lock password");
        }
        if (windowName == QLatin1String("fmLockPassWord")) {
            return QStringLiteral("Unlock password");
        }
        return QStringLiteral("Preset name");
    }
    static const QHash<QString, QString> names = {
        {QStringLiteral("cbIdNumber"), QStringLiteral("Device ID")},
        {QStringLiteral("edPresetNum"), QStringLiteral("Preset number")},
        {QStringLiteral("edPreset"), QStringLiteral("Preset name")},
        {QStringLiteral("bStore"), QStringLiteral("Store preset")},
        {QStringLiteral("bRecall"), QStringLiteral("Recall preset")},
        {QStringLiteral("pbRouting"), QStringLiteral("Routing sketch")},
        {QStringLiteral("ipDiagram"), QStringLiteral("Block diagram")},
        {QStringLiteral("ipPanels"), QStringLiteral("Block panels")},
        {QStringLiteral("ipPanelGain"), QStringLiteral("Gain and phase panel")},
        {QStringLiteral("ipPanelDelay"), QStringLiteral("Delay panel")},
        {QStringLiteral("ipPanelGate"), QStringLiteral("Gate and limit panel")},
        {QStringLiteral("ipPanelMatrix"), QStringLiteral("Matrix panel")},
        {QStringLiteral("rdDelayUnit"), QStringLiteral("Delay unit")},
        {QStringLiteral("edId"), QStringLiteral("Device ID to scan for")},
        {QStringLiteral("cbCOM"), QStringLiteral("Serial port")},
        {QStringLiteral("pbScan"), QStringLiteral("Scan progress")},
        {QStringLiteral("btnSetId"), QStringLiteral("Set ID")},
        {QStringLiteral("rgSignalSel"), QStringLiteral("Test signal")},
        {QStringLiteral("cbSineFreq"), QStringLiteral("Sine frequency")},
        {QStringLiteral("vledPresetName"), QStringLiteral("Presets")},
        {QStringLiteral("lPresetSelect"), QStringLiteral("Preset action")},
        {QStringLiteral("lTitle"), QStringLiteral("Chosen preset")},
        {QStringLiteral("sbMain"), QStringLiteral("Status bar")},
        {QStringLiteral("tbMain"), QStringLiteral("Tool bar")},
    };
    return names.value(name);
}

// A row control of the PEQ band editor: "edFreq0" is band 1's frequency box.
QString BandName(const QString& name) {
    // This runs before the prefix split, which would otherwise read edFreq0 as the unknown
    // parameter "Freq0". Example: "udGain12" gives "Band 13 gain spinner" and "lbBand3" gives
    // "Band 4".
    static const QRegularExpression re(
        QStringLiteral("^(ed|ud|cb|ck|lb)(Freq|Q|Gain|Type|Bypass|Band)(\\d{1,2})$"));
    const QRegularExpressionMatch m = re.match(name);
    if (!m.hasMatch()) {
        return {};
    }
    const QString field = m.captured(2);
    // Indices count from 0, spoken band numbers from 1.
    QString text = QStringLiteral("Band %1").arg(m.captured(3).toInt() + 1);
    if (field != QLatin1String("Band")) {
        text += QLatin1Char(' ') + (field == QLatin1String("Freq") ? QStringLiteral("frequency")
                                    : field == QLatin1String("Q")  ? QStringLiteral("Q")
                                                                   : field.toLower());
    }
    if (m.captured(1) == QLatin1String("ud")) {
        text += QStringLiteral(" spinner");
    }
    return text;
}

// "fooBarBaz" without its prefix, as words: "Bar baz".
QString CamelWords(const QString& rest) {
    QString out;
    for (int i = 0; i < rest.size(); ++i) {
        const QChar c = rest.at(i);
        // A capital right after another capital stays in the same word, so a run such as "PEQ" is
        // not split, while "OpenFile" gives "Open file".
        if (i > 0 && c.isUpper() && !rest.at(i - 1).isUpper()) {
            out += QLatin1Char(' ');
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

// fromScheme tells NameControl whether the derived name should win over a widget's own visible
// text.
struct Derived {
    QString name;
    bool fromScheme = false; // from the naming scheme, not only split into words
};

Derived Derive(const QString& objectName, const QString& windowName) {
    if (objectName.isEmpty() || objectName.startsWith(QLatin1String("qt_"))) {
        return {};
    }
    if (QString fixed = FixedName(objectName, windowName); !fixed.isEmpty()) {
        return {fixed, true};
    }
    if (QString band = BandName(objectName); !band.isEmpty()) {
        return {band, true};
    }
    int p = 0;
    // The type prefix is the run of leading lowercase letters, such as "tb" in "tbInAGain".
    while (p < objectName.size() && objectName.at(p).isLower()) {
        ++p;
    }
    const QString prefix = objectName.left(p);
    QString rest = objectName.mid(p);
    if (rest.isEmpty()) {
        return {objectName, false}; // a plain word ("spacer") is all there is to say
    }
    // The channel comes first ("tbInAGain") or, in group and panel names, last ("gbGateInA",
    // "ipPanelPeqOut1").
    QString channel;
    const QRegularExpressionMatch m = ChannelPattern().match(rest);
    // Example: "tbInAGain" takes "InA" from the start and leaves "Gain".
    if (m.hasMatch() && m.capturedStart() == 0) {
        channel = m.captured(1);
        rest = rest.mid(channel.size());
    } else {
        const QRegularExpression tail(QStringLiteral("(InA|InB|Out[1-4])$"));
        const QRegularExpressionMatch t = tail.match(rest);
        // A rest starting with Matrix keeps its trailing channel, because there the channel is the
        // source. "gbMatrixInA" stays "MatrixInA" and reads "Fed by InA group".
        if (t.hasMatch() && !rest.startsWith(QLatin1String("Matrix"))) {
            channel = t.captured(1);
            rest.chop(channel.size());
        }
    }
    // Example: "ipPanelPeqOut1" has already lost Out1, now loses Panel, and its "Peq" becomes
    // "PeqXover", giving "Out1 PEQ and crossover panel".
    if (prefix == QLatin1String("ip") && rest.startsWith(QLatin1String("Panel"))) {
        rest = rest.mid(5);
    }
    bool backup = false;
    // A bare "Backup" is itself a table entry, so only a suffix is split off. "tbInAGainBackup"
    // ends as "InA gain on the PEQ page".
    if (rest.endsWith(QLatin1String("Backup")) && rest != QLatin1String("Backup")) {
        backup = true;
        rest.chop(6);
    }
    if (prefix == QLatin1String("ip") && rest == QLatin1String("Peq")) {
        rest = QStringLiteral("PeqXover");
    }
    QString words = ParameterWords(rest);
    const bool known = !words.isEmpty();
    if (!known) {
        words = CamelWords(rest);
    }
    // Without a channel, a known parameter starts with a capital ("gbXover" gives "Crossover
    // group"). Unknown words are returned as split and are not marked as scheme names.
    if (channel.isEmpty()) {
        if (!known) {
            return {words, false};
        }
        words[0] = words.at(0).toUpper();
        return {words + KindWords(prefix, rest), true};
    }
    QString text = channel + QLatin1Char(' ') + words + KindWords(prefix, rest);
    if (backup) {
        text += QStringLiteral(" on the PEQ page");
    }
    // With a channel the name is kept even for unknown words, but fromScheme follows whether the
    // parameter was known. The backup suffix is only added on this path.
    return {text, known};
}

// The channel of the nearest enclosing channel control or page, if any.
QString EnclosingChannel(const QWidget* widget) {
    // The walk starts at the parent and stops below the top-level window, so neither the widget's
    // own name nor the window's counts.
    for (const QWidget* w = widget->parentWidget(); w != nullptr && !w->isWindow();
         w = w->parentWidget()) {
        const QRegularExpressionMatch m = ChannelPattern().match(w->objectName());
        // Matrix controls are skipped because the channel in their name is the one feeding them.
        if (m.hasMatch() && !w->objectName().contains(QLatin1String("Matrix"))) {
            return m.captured(1);
        }
    }
    return {};
}

// Widgets whose own text already is what a listener wants to hear.
bool SpeaksForItself(const QWidget* w) {
    // Only these three text-bearing kinds with non-blank text qualify; any other widget, or blank
    // text, gives false.
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        return !button->text().trimmed().isEmpty();
    }
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        return !label->text().trimmed().isEmpty();
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) {
        return !group->title().trimmed().isEmpty();
    }
    return false;
}

class LAccessibleNamer final : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning false lets every event, polish included, carry on to its target.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Polish && watched->isWidgetType()) {
            NameControl(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

} // namespace

QString SpokenName(const QString& objectName, const QString& windowName) {
    // Only Derive's name is returned; fromScheme is dropped.
    return Derive(objectName, windowName).name;
}

void NameControl(QWidget* widget) {
    if (widget == nullptr || widget->isWindow()) {
        return;
    }
    const QString name = widget->objectName();
    // This is the same guard as in Derive, repeated here so that no description is written for
    // such widgets.
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_"))) {
        return;
    }
    if (widget->accessibleDescription().isEmpty()) {
        // An existing description is left alone.
        widget->setAccessibleDescription(name);
    }
    const QWidget* window = widget->window();
    QString spoken = widget->accessibleName();
    // An accessible name set elsewhere is kept, but it can still get a channel in front below.
    if (spoken.isEmpty()) {
        const Derived d = Derive(name, window != nullptr ? window->objectName() : QString());
        // Example: "bOk" splits into the unknown word "Ok", so a button showing "OK" keeps
        // speaking its own text.
        if (d.name.isEmpty() || (!d.fromScheme && SpeaksForItself(widget))) {
            return;
        }
        spoken = d.name;
    }
    const QString channel = EnclosingChannel(widget);
    // This is skipped when the name already holds any channel, so a second call on the same widget
    // changes nothing. Example: band row "edGain0" inside "peqInBPeq" goes from "Band 1 gain" to
    // "InB band 1 gain".
    if (!channel.isEmpty() && !ChannelPattern().match(spoken).hasMatch()) {
        spoken = channel + QLatin1Char(' ') + spoken.at(0).toLower() + spoken.mid(1);
    }
    // The name is set only when it differs.
    if (spoken != widget->accessibleName()) {
        widget->setAccessibleName(spoken);
    }
}

void NameControls(QWidget* root) {
    if (root == nullptr) {
        return;
    }
    // When root is a window, NameControl returns at once, but its children are still named.
    NameControl(root);
    for (QWidget* w : root->findChildren<QWidget*>()) {
        NameControl(w);
    }
}

void InstallAccessibleNames() {
    QCoreApplication* app = QCoreApplication::instance();
    // A direct child with this name marks an earlier install, so repeated calls add no second
    // filter. Without an application there is nothing to filter.
    if (app == nullptr || app->findChild<QObject*>(QStringLiteral("accessibleNamer"),
                                                   Qt::FindDirectChildrenOnly) != nullptr) {
        return;
    }
    // The namer is parented to the application, which deletes it. A filter on the application sees
    // the events of every object.
    auto* namer = new LAccessibleNamer(app);
    namer->setObjectName(QStringLiteral("accessibleNamer"));
    app->installEventFilter(namer);
}

} // namespace quarix
