// The editor program itself: --demo finds its built-in device and shows it.
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QtTest>

#include <csignal>

#include "virtual_line_support.h"

using namespace quarix;

namespace {
// The lock file the serial port library keeps for a port while it is open, or empty.
QString PortLockFile(const QString& portPath) {
    const QString name = QStringLiteral("LCK..") + portPath.mid(5).replace('/', '_'); // "/dev/"
    for (const QString& dir : {QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
                               QStringLiteral("/var/spool/locks"),
                               QStringLiteral("/var/spool/uucp"), QDir::tempPath()}) {
        if (QFile::exists(dir + '/' + name)) {
            return dir + '/' + name;
        }
    }
    return {};
}

bool Released(const QList<LoggedFrame>& log) {
    return std::any_of(log.begin(), log.end(), [](const LoggedFrame& f) {
        return f.dir == "rx" && f.code == kCodeRelease && f.dst == 255;
    });
}
} // namespace

class EditorProgram : public QObject {
    Q_OBJECT

private slots:
    void demoConnectsAndShowsTheDevice() {
        const QString build = qEnvironmentVariable("QUARIX_BUILD_DIR");
        QVERIFY(!build.isEmpty());
        const QString png = build + "/quarix-editor-demo.png";
        QFile::remove(png);
        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        editor.setProcessEnvironment(env);
        editor.start(build + "/apps/quarix-editor/quarix-editor", {"--demo", "--screenshot", png});
        QVERIFY(editor.waitForStarted());
        // The screenshot is taken only after the scan, handshake and complete state read.
        QVERIFY2(editor.waitForFinished(30000), "the demo did not connect");
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 0);
        QImage shot(png);
        // The window is sized to its content: the 817-pixel panel area and its margins, and
        // at least the diagram, panel area and preset strip in height.
        QVERIFY2(shot.width() >= 821 && shot.width() <= 830,
                 qPrintable(QString::number(shot.width())));
        QVERIFY2(shot.height() >= 624, qPrintable(QString::number(shot.height())));
        // The status bar is red while on line.
        QCOMPARE(shot.pixelColor(5, shot.height() - 5), QColor(Qt::red));
    }

    // Termination signals end the editor as File > Exit does: the release frame reaches the
    // device and the port, with its lock file, is let go.
    void terminationSignalReleasesThePort_data() {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void terminationSignalReleasesThePort() {
        QFETCH(int, signal);
        Line line;
        QProcess editor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        editor.setProcessEnvironment(env);
        editor.start(qEnvironmentVariable("QUARIX_BUILD_DIR") + "/apps/quarix-editor/quarix-editor",
                     {"--port", line.Path()});
        QVERIFY(editor.waitForStarted());
        // On line once the state read has begun; the lock file exists while the port is open.
        QTRY_VERIFY_WITH_TIMEOUT(Requests(line.Log()).contains("39:0"), 20000);
        const QString lock = PortLockFile(line.Path());
        QVERIFY2(!lock.isEmpty(), "no lock file for the open port");
        QVERIFY(!Released(line.Log()));
        ::kill(static_cast<pid_t>(editor.processId()), signal);
        QVERIFY(editor.waitForFinished(10000));
        QCOMPARE(editor.exitStatus(), QProcess::NormalExit);
        QCOMPARE(editor.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(Released(line.Log()), 2000);
        QVERIFY2(!QFile::exists(lock), qPrintable(lock));
    }

    void badOptionIsRefused() {
        QProcess editor;
        editor.start(qEnvironmentVariable("QUARIX_BUILD_DIR") + "/apps/quarix-editor/quarix-editor",
                     {"--no-such-option"});
        QVERIFY(editor.waitForFinished(10000));
        QVERIFY(editor.exitCode() != 0);
    }
};

QTEST_GUILESS_MAIN(EditorProgram)
#include "test_editor_program.moc"
