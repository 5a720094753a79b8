// quarix-editor [--port PATH]... [--demo]
//   --port PATH  also scan PATH (a pty, a symlink) besides the ports the system lists
//   --demo       start the built-in virtual device on a pty and connect to it
//   --screenshot FILE  once the device's state has been read, save the window as a PNG and
//                      quit (for documentation and for the program's own test)
#include <QApplication>
#include <QCommandLineParser>
#include <cstdio>
#include <memory>

#include "device/demo.h"
#include "ui/tfm_main.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quarix Editor"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Editor for the 2x4 loudspeaker processor"));
    parser.addHelpOption();
    QCommandLineOption portOption(QStringLiteral("port"),
                                  QStringLiteral("Also scan the serial port at <path>."),
                                  QStringLiteral("path"));
    QCommandLineOption demoOption(QStringLiteral("demo"),
                                  QStringLiteral("Start the built-in virtual device and connect."));
    QCommandLineOption shotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Save the window to <file> once connected, then quit."),
        QStringLiteral("file"));
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.addOption(shotOption);
    parser.process(app);

    quarix::LEditorOptions options;
    options.extraPorts = parser.values(portOption);

    std::unique_ptr<quarix::DemoDevice> demo;
    if (parser.isSet(demoOption)) {
        std::string error;
        demo = quarix::StartDemoDevice(&error);
        if (!demo) {
            std::fprintf(stderr, "quarix-editor: cannot start the demo device: %s\n",
                         error.c_str());
            return 1;
        }
        // Only the demo line is scanned: real ports may hold real devices.
        options.includeSystemPorts = false;
        options.extraPorts.prepend(QString::fromStdString(demo->SlavePath()));
    }

    quarix::TfmMain window(options);
    window.show();
    if (parser.isSet(shotOption)) {
        const QString file = parser.value(shotOption);
        QObject::connect(&window, &quarix::TfmMain::stateRead, &window, [&window, file] {
            const bool saved = window.grab().save(file);
            if (!saved) {
                std::fprintf(stderr, "quarix-editor: cannot write %s\n", qPrintable(file));
            }
            QCoreApplication::exit(saved ? 0 : 1);
        });
    }
    const int rc = QApplication::exec();
    return rc;
}
