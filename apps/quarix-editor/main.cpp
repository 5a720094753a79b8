// quarix-editor [--port PATH]... [--demo]
//   --port PATH  also scan PATH (a pty, a symlink) besides the ports the system lists
//   --demo       start the built-in virtual device on a pty and connect to it
//   --screenshot FILE  once the device's state has been read, save the window as a PNG and
//                      quit (for documentation and for the program's own test)
#include <QAction>
#include <QApplication>
#include <QCommandLineParser>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "device/demo.h"
#include "ui/tfm_main.h"

namespace {

// SIGTERM, SIGINT and SIGHUP end the editor as File > Exit does: the release frame goes out and
// the port (and its lock file) is let go. The handler only writes the signal's number to a
// socket; the GUI thread reads it and closes the window.
int signalFds[2] = {-1, -1};

void OnTerminationSignal(int signum) {
    const int saved = errno;
    const char b = static_cast<char>(signum);
    [[maybe_unused]] const ssize_t n = ::write(signalFds[0], &b, 1);
    errno = saved;
}

bool InstallTerminationHandlers() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalFds) != 0) {
        return false;
    }
    ::fcntl(signalFds[0], F_SETFL, ::fcntl(signalFds[0], F_GETFL) | O_NONBLOCK);
    struct sigaction sa = {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        if (::sigaction(sig, &sa, nullptr) != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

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

    std::unique_ptr<QSocketNotifier> signalNotifier;
    if (InstallTerminationHandlers()) {
        signalNotifier = std::make_unique<QSocketNotifier>(signalFds[1], QSocketNotifier::Read);
        QObject::connect(signalNotifier.get(), &QSocketNotifier::activated, &window, [&window] {
            char b = 0;
            [[maybe_unused]] const ssize_t n = ::read(signalFds[1], &b, 1);
            if (auto* exit = window.findChild<QAction*>(QStringLiteral("miExit"))) {
                exit->trigger();
            } else {
                window.close();
            }
            QCoreApplication::exit(0); // also ends a modal box's loop
        });
    } else {
        std::fprintf(stderr, "quarix-editor: cannot catch termination signals\n");
    }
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
