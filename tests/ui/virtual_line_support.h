// The virtual device on a pseudo-terminal as the editor's tests use it: a line with a frame
// log, the log read back, and a port on which nothing answers.
#pragma once

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <memory>
#include <pty.h>
#include <unistd.h>

#include "device/virtual_line.h"
#include "frames/cmd.h"

namespace quarix {

struct LoggedFrame {
    qint64 us = 0;
    QString dir; // "rx": editor -> device, "tx": device -> editor
    int dst = -1;
    int code = -1;
    QByteArray bytes;
    QString note;
};

inline QList<LoggedFrame> ReadLog(const QString& path) {
    QList<LoggedFrame> frames;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return frames;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.trimmed().isEmpty()) {
            continue;
        }
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        LoggedFrame fr;
        fr.us = static_cast<qint64>(o.value("t_us").toDouble());
        fr.dir = o.value("dir").toString();
        fr.dst = o.value("dst").toInt(-1);
        fr.code = o.value("code").toInt(-1);
        fr.bytes = QByteArray::fromHex(o.value("hex").toString().toLatin1());
        fr.note = o.value("note").toString();
        frames.append(fr);
    }
    return frames;
}

// Requests the editor sent, keep-alives and level polls (background traffic) left out, as "code"
// or "code:first payload byte".
inline QStringList Requests(const QList<LoggedFrame>& log) {
    QStringList out;
    for (const LoggedFrame& f : log) {
        if (f.dir != "rx" || f.code < 0 || f.code == kCodeKeepAlive || f.code == kCodeGetLevels) {
            continue;
        }
        QString s = QString::number(f.code);
        if (f.bytes.size() > 9) {
            s += ":" + QString::number(static_cast<unsigned char>(f.bytes[6]));
        }
        out.append(s);
    }
    return out;
}

// A pseudo-terminal with nothing behind it: a port on which no device answers.
struct DeadPort {
    DeadPort() {
        char name[256] = {};
        if (openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            path = QString::fromLocal8Bit(name);
        }
    }
    ~DeadPort() {
        ::close(master);
        ::close(slave);
    }
    int master = -1;
    int slave = -1;
    QString path;
};

struct Line {
    explicit Line(device::LineOptions options = {}) {
        options.logPath = (dir.path() + "/line.jsonl").toStdString();
        std::string error;
        line = device::VirtualLine::Start(options, &error);
        QVERIFY2(line != nullptr, error.c_str());
    }
    QString Path() const { return QString::fromStdString(line->SlavePath()); }
    QList<LoggedFrame> Log() const { return ReadLog(dir.path() + "/line.jsonl"); }
    device::VirtualDevice* Device() const { return line->Device(1); }
    QTemporaryDir dir;
    std::unique_ptr<device::VirtualLine> line;
};

// The answers to the last state request, once the device has answered every time the
// request was written; -1 while one is still unanswered.
inline int LastChunkAnswers(const Line& line) {
    int asked = 0;
    int answered = 0;
    for (const LoggedFrame& fr : line.Log()) {
        const bool seven = fr.bytes.size() > 6 && fr.bytes[6] == 7;
        asked += fr.dir == "rx" && fr.code == kCodeGetState && seven;
        answered += fr.dir == "tx" && fr.code == kCodeStateChunk && seven;
    }
    return asked == answered ? answered : -1;
}

// Requests since log entry `from`, a rewrite counted once. A loaded machine may rewrite the last
// request of the connection's state read late: those leading rewrites are left out.
inline QStringList RequestsSince(const Line& line, int from) {
    QStringList out = Requests(line.Log().mid(from));
    out.erase(std::unique(out.begin(), out.end()), out.end());
    while (!out.isEmpty() && out.first().startsWith("39:")) {
        out.removeFirst();
    }
    return out;
}

} // namespace quarix
