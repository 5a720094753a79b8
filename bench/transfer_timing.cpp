// Timed run of the transfer chains against the virtual device writing its answers at the real
// 9600 8N1 byte rate: Upload of 32 used slots, Download of a full unit file, and the 83
// commands of opening a preset file. Each figure compares the time the exchange took with the
// time its frames need on the wire, both directions counted; the editor's share is what it
// adds between an answer and its next request.
//
//   transfer_timing            prints one line per chain
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "device/demo.h"
#include "device/virtual_line.h"
#include "model/preset_files.h"
#include "ui/session/device_scan.h"
#include "ui/session/device_session.h"
#include "ui/session/file_transfer.h"

using namespace quarix;

namespace {

struct Entry {
    double us = 0;
    bool fromEditor = false;
    int code = -1;
    int size = 0;
};

std::vector<Entry> ReadLog(const QString& path) {
    std::vector<Entry> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        return out;
    }
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty()) {
            continue;
        }
        Entry e;
        e.us = o.value("t_us").toDouble();
        e.fromEditor = o.value("dir").toString() == "rx";
        e.code = o.value("code").toInt(-1);
        e.size = static_cast<int>(QByteArray::fromHex(o.value("hex").toString().toLatin1()).size());
        out.push_back(e);
    }
    return out;
}

bool WaitFor(const std::function<bool()>& pred, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    while (!pred() && clock.elapsed() < timeoutMs) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return pred();
}

// Figures over the log entries [from, to], first request to last answer. On the pseudo-terminal
// a request reaches the device at once and the editor sees an answer's last byte one byte time
// after it was sent; on a real line each frame takes its full byte times. So the time on a real
// line is the wire time of every frame, plus what the device takes to answer, plus what the
// editor takes from an answer's last byte to its next request.
void Report(const char* what, const std::vector<Entry>& log, std::size_t from, std::size_t to) {
    const double byteUs = device::kByteMicroseconds;
    double wire = 0;
    double editor = 0;
    double device = 0;
    std::vector<double> gaps;
    int frames = 0;
    for (std::size_t i = from; i <= to; ++i) {
        wire += log[i].size * byteUs;
        ++frames;
        if (i == from) {
            continue;
        }
        const Entry& prev = log[i - 1];
        if (!prev.fromEditor && log[i].fromEditor) {
            gaps.push_back(std::max(0.0, log[i].us - (prev.us + (prev.size - 1) * byteUs)));
            editor += gaps.back();
        } else if (prev.fromEditor && !log[i].fromEditor) {
            device += log[i].us - prev.us;
        }
    }
    const double total = wire + editor + device;
    std::sort(gaps.begin(), gaps.end());
    const double median = gaps.empty() ? 0.0 : gaps[gaps.size() / 2];
    std::printf("%-26s %4d frames  wire %8.1f ms  device %6.1f ms  editor %6.1f ms "
                "(median %.2f ms per request)  total %8.1f ms = wire + %5.2f %%\n",
                what, frames, wire / 1000, device / 1000, editor / 1000, median / 1000,
                total / 1000, 100.0 * (total - wire) / wire);
}

std::size_t LastIndex(const std::vector<Entry>& log, bool fromEditor, int code) {
    for (std::size_t i = log.size(); i-- > 0;) {
        if (log[i].fromEditor == fromEditor && log[i].code == code) {
            return i;
        }
    }
    return 0;
}

std::size_t FirstIndex(const std::vector<Entry>& log, std::size_t from, int code) {
    for (std::size_t i = from; i < log.size(); ++i) {
        if (log[i].fromEditor && log[i].code == code) {
            return i;
        }
    }
    return from;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    device::LineOptions options;
    options.pace = true;
    options.logPath = (dir.path() + "/line.jsonl").toStdString();
    std::string error;
    auto line = device::VirtualLine::Start(options, &error);
    if (!line) {
        std::fprintf(stderr, "virtual line: %s\n", error.c_str());
        return 1;
    }
    for (int k = 0; k < kPresetCount; ++k) {
        UnitImage image = DemoImage();
        image.in[0].gain = static_cast<std::uint8_t>(k);
        line->Device(1)->StorePreset(k, "Preset", image);
    }
    LDeviceSession session;
    session.Scan().SetExtraPorts({QString::fromStdString(line->SlavePath())});
    session.Scan().SetIncludeSystemPorts(false);
    session.SetRefreshing(false);
    session.SetDeviceID(1);
    session.SetScanLimit(1);
    LFileTransfer transfer(session);
    bool due = false;
    bool read = false;
    QObject::connect(&transfer, &LFileTransfer::unitFileDue, [&] { due = true; });
    QObject::connect(&session, &LDeviceSession::stateRead, [&] { read = true; });
    QObject::connect(&transfer, &LFileTransfer::information,
                     [](const QString& t) { std::fprintf(stderr, "%s\n", qPrintable(t)); });
    session.StartUpConnect();
    if (!WaitFor([&] { return read; }, 60000)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    std::size_t mark = ReadLog(dir.path() + "/line.jsonl").size();
    transfer.Upload();
    if (!WaitFor([&] { return due; }, 120000)) {
        return 1;
    }
    auto log = ReadLog(dir.path() + "/line.jsonl");
    Report("Upload, 32 used slots", log, FirstIndex(log, mark, kCodeSelectPreset),
           LastIndex(log, false, kCodeGetPreset));
    const QString unit = dir.path() + "/all.unt";
    transfer.SaveUnitFile(unit);

    mark = log.size();
    read = false;
    transfer.Download(unit);
    if (!WaitFor([&] { return read; }, 120000)) {
        return 1;
    }
    log = ReadLog(dir.path() + "/line.jsonl");
    Report("Download, full unit file", log, FirstIndex(log, mark, kCodeFactoryDefault),
           LastIndex(log, false, kCodeDownload));

    const QString prs = dir.path() + "/mix.prs";
    SavePresetFile(prs.toStdString(), DemoImage());
    mark = log.size();
    int acks = 0;
    QObject::connect(&session, &LDeviceSession::replyReceived,
                     [&](const LCmd& frame) { acks += frame.Code() == kCodeAck ? 1 : 0; });
    transfer.OpenPresetFile(prs);
    WaitFor([&] { return acks >= 83; }, 60000);
    log = ReadLog(dir.path() + "/line.jsonl");
    const std::size_t first = FirstIndex(log, mark, kCodePresetName);
    std::size_t last = first;
    for (std::size_t i = first, acks = 0; i < log.size() && acks < 83; ++i) {
        if (!log[i].fromEditor && log[i].code == kCodeAck) {
            ++acks;
            last = i;
        }
    }
    Report("Open, 83 commands", log, first, last);
    session.Close();
    if (qEnvironmentVariableIsSet("TRANSFER_TIMING_LOG")) {
        QFile::copy(dir.path() + "/line.jsonl", qEnvironmentVariable("TRANSFER_TIMING_LOG"));
    }
    return 0;
}
