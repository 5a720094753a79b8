// The editor program itself: --demo finds its built-in device and shows it.
#include <QImage>
#include <QProcess>
#include <QtTest>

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
