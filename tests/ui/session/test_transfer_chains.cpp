// The preset and transfer chains without any window, against the virtual device on a
// pseudo-terminal: store and recall, Upload into a unit file, Download of a unit file, the
// round trip between two devices, a device that hangs up mid-transfer, and replies the chains
// did not ask for.
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "device/demo.h"
#include "link/comm_proc.h"
#include "model/preset_files.h"
#include "session_test_support.h"
#include "ui/session/device_scan.h"
#include "ui/session/device_session.h"
#include "ui/session/file_transfer.h"
#include "ui/session/preset_chain.h"
#include "virtual_line_support.h"

using namespace quarix;

namespace {

// A session connected to `port` as the window connects it, with the chains beside it.
struct ChainFixture {
    // Builds the session with the shortened timings from the shared support header and restricts
    // its scan to `port` for device 1. Information messages from the session and from the transfer
    // go into one list in the order they arrive, so a test can compare every message the user
    // would see.
    explicit ChainFixture(const QString& port) : session(FastTimings()), transfer(session, 30) {
        ScanOnly(session, {port});
        QObject::connect(&session, &LDeviceSession::information,
                         [this](const QString& text) { messages.append(text); });
        QObject::connect(&transfer, &LFileTransfer::information,
                         [this](const QString& text) { messages.append(text); });
    }
    // On line with the device's state read. On a loaded machine a state request may be written
    // again and answered twice, and each answer unpacks the state again: the chains start once
    // every answer of the state read has been taken.
    bool Connect(const Line& line) {
        // Counts stateRead signals while connecting. The lambda holds `read` by reference, so the
        // connection must be dropped before this function returns.
        int read = 0;
        const QMetaObject::Connection counter =
            QObject::connect(&session, &LDeviceSession::stateRead, [&read] { ++read; });
        // With FastTimings the state must hold for 300 ms (3 × 100) within 5 s. It holds once the
        // number of state reads equals the number of answers the device logged for the last chunk.
        // For example, if that chunk was answered twice, two reads are needed. The chains then
        // wait until the link is idle.
        session.StartUpConnect();
        // A rewrite goes out a reply wait after its request, so the state must hold that long.
        const bool ok = HoldsFor([&] { return read > 0 && read == LastChunkAnswers(line); },
                                 3 * FastTimings().scanCompleteReplyWait, 5000) &&
                        WaitFor([&] { return session.Link() && session.Link()->IsIdle(); }, 2000);
        // Without this, a later stateRead would increment a local that no longer exists.
        QObject::disconnect(counter);
        return ok;
    }
    // Declared before the transfer and the preset chain, which both take the session by reference,
    // so it is built first and destroyed last.
    LDeviceSession session;
    LFileTransfer transfer;
    LPresetChain presets{session};
    QStringList messages;
};

// "Slot 7": snprintf, as GCC 12 warns falsely on string concatenation here.
std::string Label(const char* prefix, int k) {
    // 64 bytes is room for any prefix used here plus an int; snprintf truncates rather than
    // overruns.
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s%d", prefix, k);
    return buf;
}

// Settings that differ from slot to slot and stay within every field's range.
UnitImage SlotImage(int k) {
    UnitImage image = DemoImage();
    // For k = 17: input 0 gain 17, output 1 delay 1700, output 2 PEQ band 1 at 67, and the name
    // "Slot 17".
    image.in[0].gain = static_cast<std::uint8_t>(k);
    image.out[1].delay = static_cast<std::uint16_t>(100 * k);
    image.out[2].peq[1].frequency = static_cast<std::uint16_t>(50 + k);
    const std::string name = Label("Slot ", k);
    // The name is blank-padded to the field's width, as the device keeps it. This is why names are
    // compared with trailing spaces, such as "Kick          ".
    std::fill(image.name.begin(), image.name.end(), ' ');
    std::copy(name.begin(), name.end(), image.name.begin());
    return image;
}

// Requests logged after the first `from` entries, a rewritten request once.
QByteArray ReadAll(const QString& path) {
    // Gives an empty array when the file cannot be opened, so a missing file fails the size
    // comparison instead of stopping the test.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray Record(const QByteArray& unitFile, int k) {
    // Records follow the 16-byte header checked against kUnitFileMagic. For example, record 2
    // starts at 16 + 2 × kUnitRecordStride and is kPresetRecordSize bytes long.
    return unitFile.mid(16 + kUnitRecordStride * k, kPresetRecordSize);
}

// The unit file a device with these used slots uploads: record k = k + 1 and the slot's block.
QByteArray ExpectedRecord(const device::VirtualDevice& dev, int k) {
    // An unused slot is expected as a whole record of 'd' bytes.
    if (!dev.IsSlotUsed(k)) {
        return QByteArray(kPresetRecordSize, 'd');
    }
    const DevicePresetBlock block = dev.SlotBlock(k);
    // A used slot's record is byte k + 1 followed by the slot's state block. For slot 16 that is
    // 17, as the upload test checks directly.
    QByteArray r(1, char(k + 1));
    r.append(reinterpret_cast<const char*>(block.data()), kStateBlockSize);
    return r;
}

Bytes Frame(std::uint8_t code, Bytes payload) {
    // Encodes a reply as device 1 would frame it, so a test can hand it to the session without the
    // device.
    return LCmd(1, code, payload).Encode(kModeFramed);
}

} // namespace

class TransferChainsTest : public QObject {
    Q_OBJECT

private slots:
    void storeNamesThenStores();
    void recallReadsTheNewState();
    void uploadReadsUsedSlotsIntoAUnitFile();
    void uploadRefusals_data();
    void uploadRefusals();
    void downloadWritesTheFile_data();
    void downloadWritesTheFile();
    void roundTripBetweenTwoDevices();
    void hangUpMidTransfer_data();
    void hangUpMidTransfer();
    void chainsTakeOnlyTheChunkTheyAskedFor();
};

void TransferChainsTest::storeNamesThenStores() {
    Line line;
    line.Device()->SetCurrent(SlotImage(7));
    ChainFixture f(line.Path());
    QVERIFY(f.Connect(line));
    QSignalSpy strip(&f.presets, &LPresetChain::presetStripChanged);
    // Log position before the action, so RequestsSince sees only the requests the chain itself
    // wrote.
    const int from = static_cast<int>(line.Log().size());
    // Slot index 4 goes out as 5 in the store request and becomes currentPreset 5, while the strip
    // shows it as U04. The strip signal is emitted exactly once.
    QVERIFY(f.presets.Store(4, "Kick"));
    QTRY_VERIFY_WITH_TIMEOUT(line.Device()->IsSlotUsed(4), 3000);
    QCOMPARE(line.Device()->SlotName(4), std::string("Kick          "));
    QCOMPARE(RequestsSince(line, from), (QStringList{"38:75", "33:5"}));
    QCOMPARE(f.session.Presets().names[4], QString("Kick          "));
    QCOMPARE(f.session.Presets().currentPreset, 5);
    QVERIFY(f.session.Unit().IsPresetUsed(4));
    QCOMPARE(f.session.Unit().Name(), std::string_view("Kick          "));
    QCOMPARE(strip.count(), 1);
    QCOMPARE(strip.at(0).at(0).toString(), QString("U04"));
    QCOMPARE(strip.at(0).at(1).toString(), QString("Kick"));
    QCOMPARE(f.session.OpState(), LOpState::Idle);
}

void TransferChainsTest::recallReadsTheNewState() {
    Line line;
    // Device slot 1 holds the settings with gain 2 and is recalled as preset number 2. After the
    // recall request, the whole state is read back in eight chunks.
    line.Device()->StorePreset(1, "Second", SlotImage(2));
    ChainFixture f(line.Path());
    QVERIFY(f.Connect(line));
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    const int from = static_cast<int>(line.Log().size());
    QVERIFY(f.presets.Recall(2));
    QVERIFY(read.wait(3000));
    QVERIFY(f.session.Unit().Image() == line.Device()->Current());
    QCOMPARE(f.session.Unit().Image().in[0].gain, std::uint8_t(2));
    QCOMPARE(f.session.Presets().currentPreset, 2);
    QCOMPARE(RequestsSince(line, from),
             (QStringList{"32:2", "39:0", "39:1", "39:2", "39:3", "39:4", "39:5", "39:6", "39:7"}));
}

void TransferChainsTest::uploadReadsUsedSlotsIntoAUnitFile() {
    Line line;
    // Slots 2 and 16 are used, so the progress range is 2. Each slot is selected as slot + 1
    // (36:3, 36:17) and then read in chunks 40:0 to 40:7.
    line.Device()->StorePreset(2, "Three", SlotImage(3));
    line.Device()->StorePreset(16, "Seventeen", SlotImage(17));
    ChainFixture f(line.Path());
    QVERIFY(f.Connect(line));
    QSignalSpy started(&f.transfer, &LFileTransfer::progressStarted);
    QSignalSpy finished(&f.transfer, &LFileTransfer::progressFinished);
    QSignalSpy due(&f.transfer, &LFileTransfer::unitFileDue);
    const int from = static_cast<int>(line.Log().size());
    QVERIFY(f.transfer.Upload());
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toString(), QString("Upload preset now , please wait..."));
    QCOMPARE(started.at(0).at(1).toInt(), 2);
    QVERIFY(due.wait(5000));
    QCOMPARE(finished.count(), 1);
    QStringList expected{"36:3"};
    for (int n = 0; n < 8; ++n) {
        expected.append(QString("40:%1").arg(n));
    }
    expected.append("36:17");
    for (int n = 0; n < 8; ++n) {
        expected.append(QString("40:%1").arg(n));
    }
    QCOMPARE(RequestsSince(line, from), expected);

    QTemporaryDir dir;
    // The file is read back from show.unt, not from the name given, so the saved name is taken
    // apart to produce it.
    QVERIFY(f.transfer.SaveUnitFile(dir.path() + "/show.old.unt"));
    const QByteArray file = ReadAll(dir.path() + "/show.unt");
    QCOMPARE(file.size(), kUnitFileSize);
    QCOMPARE(file.left(16), QByteArray(kUnitFileMagic));
    // Every record is compared, the unused ones included, against what the device holds.
    for (int k = 0; k < kPresetCount; ++k) {
        QCOMPARE(Record(file, k), ExpectedRecord(*line.Device(), k));
    }
    QVERIFY(Record(file, 2).at(0) == 3 && Record(file, 16).at(0) == 17);
}

void TransferChainsTest::uploadRefusals_data() {
    QTest::addColumn<bool>("connect");
    QTest::addColumn<QString>("message");
    // Offline, the connection check answers; online with no used slot, the directory check
    // answers. Neither writes a request or starts progress.
    QTest::newRow("offline") << false << "You Must Connect First !!";
    QTest::newRow("no used slot") << true << "No Saving Preset Exist!!";
}

void TransferChainsTest::uploadRefusals() {
    QFETCH(bool, connect);
    QFETCH(QString, message);
    Line line;
    ChainFixture f(line.Path());
    if (connect) {
        QVERIFY(f.Connect(line));
    }
    QSignalSpy started(&f.transfer, &LFileTransfer::progressStarted);
    const int from = static_cast<int>(line.Log().size());
    QVERIFY(!f.transfer.Upload());
    QCOMPARE(f.messages, QStringList{message});
    // Gives the link time to write anything that was queued, so an empty request list means
    // nothing went out.
    QTest::qWait(50);
    QCOMPARE(RequestsSince(line, from), QStringList());
    QCOMPARE(started.count(), 0);
    // Download refuses off line before any file is read.
    if (!connect) {
        f.messages.clear();
        // The path does not exist, yet only the connection message appears.
        QVERIFY(!f.transfer.Download("/nonexistent.unt"));
        QCOMPARE(f.messages, QStringList{"You Must Connect First !!"});
    }
}

void TransferChainsTest::downloadWritesTheFile_data() {
    QTest::addColumn<bool>("full");
    QTest::newRow("all empty") << false;
    QTest::newRow("all 32 used") << true;
}

void TransferChainsTest::downloadWritesTheFile() {
    QFETCH(bool, full);
    PresetRecords records{};
    std::array<bool, kPresetCount> used{};
    for (int k = 0; k < kPresetCount; ++k) {
        // Every record is byte k + 1 and the packed block of SlotImage(k + 1). All 32 slots are
        // marked used or all are marked unused.
        records[k][0] = static_cast<std::uint8_t>(k + 1);
        const StateBlock block = PackStateBlock(SlotImage(k + 1));
        std::copy(block.begin(), block.end(), records[k].begin() + 1);
        used[k] = full;
    }
    QTemporaryDir dir;
    const QString path = dir.path() + "/show.unt";
    QVERIFY(SaveUnitFile(path.toStdString(), records, used).ok);

    Line line;
    line.Device()->StorePreset(9, "Old", SlotImage(99)); // the reset clears it
    ChainFixture f(line.Path());
    QVERIFY(f.Connect(line));
    QSignalSpy enabled(&f.transfer, &LFileTransfer::windowEnabled);
    QSignalSpy started(&f.transfer, &LFileTransfer::progressStarted);
    QSignalSpy finished(&f.transfer, &LFileTransfer::progressFinished);
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    const int from = static_cast<int>(line.Log().size());
    QVERIFY(f.transfer.Download(path));
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(0).toString(), QString("Download preset now , please wait..."));
    // The progress range is 32 whatever the used flags say.
    QCOMPARE(started.at(0).at(1).toInt(), 32);
    // The window is disabled once at the start and enabled again only when the chain ends.
    QVERIFY(enabled.count() == 1 && !enabled.at(0).at(0).toBool());
    // Finish, then the directory, names and state are read again.
    QVERIFY(read.wait(15000));
    QCOMPARE(finished.count(), 1);
    QVERIFY(enabled.count() == 2 && enabled.at(1).at(0).toBool());
    QCOMPARE(f.messages, QStringList());
    QCOMPARE(f.transfer.Running(), LFileTransfer::Kind::None);

    for (int k = 0; k < kPresetCount; ++k) {
        QCOMPARE(line.Device()->IsSlotUsed(k), full);
        QCOMPARE(f.session.Unit().IsPresetUsed(k), full);
        if (full) {
            const DevicePresetBlock block = line.Device()->SlotBlock(k);
            QVERIFY(
                std::equal(block.begin(), block.begin() + kStateBlockSize, records[k].begin() + 1));
        }
    }
    const QStringList sent = RequestsSince(line, from);
    // The chain opens with code 35. The directory read (34) comes right after it when nothing is
    // used, and after 32 × 8 = 256 download chunks when all are used, at position 257.
    QCOMPARE(sent.first(), QString("35"));
    const int firstTable = static_cast<int>(sent.indexOf("34"));
    QCOMPARE(firstTable, full ? 1 + 32 * 8 : 1);
    if (full) {
        // Chunks 0..6 carry 40 data bytes, chunk 7 carries 20; each goes to its record's slot.
        int chunks = 0;
        // Only frames the device received with the download code are counted. Payload byte 0 is
        // the chunk number. Chunk 7 is 2 + 20 = 22 bytes and the others are 42.
        for (const LoggedFrame& fr : line.Log().mid(from)) {
            if (fr.dir != "rx" || fr.code != kCodeDownload) {
                continue;
            }
            const LCmd cmd(std::span<const std::uint8_t>(
                               reinterpret_cast<const std::uint8_t*>(fr.bytes.constData()),
                               static_cast<std::size_t>(fr.bytes.size())),
                           kModeFramed);
            const int n = cmd.Payload().at(0);
            QCOMPARE(int(cmd.Payload().size()), 2 + (n == 7 ? 20 : 40));
            ++chunks;
        }
        // At least 256, since a chunk written again after a silence is logged twice.
        QVERIFY(chunks >= 32 * 8);
    }
}

void TransferChainsTest::roundTripBetweenTwoDevices() {
    QTemporaryDir dir;
    QByteArray first;
    {
        Line source;
        for (int k : {0, 5, 6, 31}) {
            source.Device()->StorePreset(k, Label("Show ", k), SlotImage(k + 40));
        }
        ChainFixture f(source.Path());
        QVERIFY(f.Connect(source));
        QSignalSpy due(&f.transfer, &LFileTransfer::unitFileDue);
        QVERIFY(f.transfer.Upload());
        QVERIFY(due.wait(5000));
        QVERIFY(f.transfer.SaveUnitFile(dir.path() + "/first"));
        first = ReadAll(dir.path() + "/first.unt");
        QCOMPARE(first.size(), kUnitFileSize);
    }
    Line fresh;
    ChainFixture f(fresh.Path());
    QVERIFY(f.Connect(fresh));
    QSignalSpy read(&f.session, &LDeviceSession::stateRead);
    QVERIFY(f.transfer.Download(dir.path() + "/first.unt"));
    // The state read that follows the download marks the end of the chain.
    QVERIFY(read.wait(10000));
    QSignalSpy due(&f.transfer, &LFileTransfer::unitFileDue);
    QVERIFY(f.transfer.Upload());
    QVERIFY(due.wait(5000));
    QVERIFY(f.transfer.SaveUnitFile(dir.path() + "/second.unt"));
    // Download then Upload on a fresh device must reproduce the first file byte for byte.
    QCOMPARE(ReadAll(dir.path() + "/second.unt"), first);
}

void TransferChainsTest::hangUpMidTransfer_data() {
    QTest::addColumn<bool>("upload");
    QTest::newRow("upload") << true;
    QTest::newRow("download") << false;
}

void TransferChainsTest::hangUpMidTransfer() {
    QFETCH(bool, upload);
    QTemporaryDir dir;
    Line line;
    for (int k = 0; k < 6; ++k) {
        line.Device()->StorePreset(k, Label("P", k), SlotImage(k));
    }
    ChainFixture f(line.Path());
    QVERIFY(f.Connect(line));
    // The download case first uploads the six presets to obtain a file to send back.
    if (!upload) {
        QSignalSpy due(&f.transfer, &LFileTransfer::unitFileDue);
        QVERIFY(f.transfer.Upload());
        QVERIFY(due.wait(5000));
        QVERIFY(f.transfer.SaveUnitFile(dir.path() + "/six.unt"));
    }
    QSignalSpy gone(&f.session, &LDeviceSession::disconnected);
    QSignalSpy finished(&f.transfer, &LFileTransfer::progressFinished);
    QSignalSpy enabled(&f.transfer, &LFileTransfer::windowEnabled);
    QSignalSpy due(&f.transfer, &LFileTransfer::unitFileDue);
    // The device hangs up once two presets have gone through.
    QObject::connect(&f.transfer, &LFileTransfer::progressPosition, &f.transfer, [&](int pos) {
        // The hang-up is triggered from the progress signal itself, at position 2 for Upload and 3
        // for Download. Running() guards against stopping twice.
        if (pos == (upload ? 2 : 3) && line.line->Running()) {
            line.line->Stop();
        }
    });
    QVERIFY(upload ? f.transfer.Upload() : f.transfer.Download(dir.path() + "/six.unt"));
    // The disconnect may already have been emitted before the wait began, so a count of one also
    // passes.
    QVERIFY(gone.wait(5000) || gone.count() == 1);
    QCOMPARE(finished.count(), 1);
    // However the chain ends, progress finishes once, the window is enabled again, and exactly one
    // message explains what happened.
    QVERIFY(!enabled.isEmpty() && enabled.last().at(0).toBool());
    QCOMPARE(f.transfer.Running(), LFileTransfer::Kind::None);
    QCOMPARE(f.session.OpState(), LOpState::Idle);
    QCOMPARE(f.messages.size(), 1);
    if (upload) {
        QCOMPARE(f.messages.at(0), QString("The link to the device was lost during Upload!! No "
                                           "file was written; connect and upload again."));
        QTest::qWait(100);
        QCOMPARE(due.count(), 0); // no save dialog, no file
    } else {
        QCOMPARE(f.messages.at(0),
                 QString("The link to the device was lost during Download!! The device was reset "
                         "to its factory state and holds only the presets U00, U01. Connect and "
                         "download the file again."));
    }
}

void TransferChainsTest::chainsTakeOnlyTheChunkTheyAskedFor() {
    Line line;
    line.Device()->StorePreset(3, "Four", SlotImage(4));
    ChainFixture f(line.Path());
    QVERIFY(f.Connect(line));
    // The device answers nothing, so the session sees only the frames fed below.
    line.line->SetSilent(true); // the replies below are the only ones
    QVERIFY(f.transfer.Upload());
    // Slot 3 is the only used slot, and the counter holds 4 for it, in the same slot + 1 numbering
    // as the file records.
    QCOMPARE(f.transfer.UploadCounter(), 4);
    LDeviceSession& s = f.session;
    const auto feed = [&](std::uint8_t code, Bytes payload) {
        // Calls the session's frame handler directly, as the link would.
        s.LinkFrame(s.Link(), Frame(code, std::move(payload)), 0);
    };
    // The selection's acknowledgement asks for chunk 0 (the table in the session).
    QCOMPARE(s.OpState(), LOpState::Upload);
    feed(kCodeAck, {});
    QCOMPARE(s.OpState(), LOpState::Idle);
    // Chunks nobody asked for, chunks without a number and download answers are left alone.
    feed(kCodeGetPreset, {});
    feed(kCodeGetPreset, {5, 1, 2, 3});
    feed(kCodeDownload, {0});
    feed(kCodeAck, {}); // an acknowledgement while idle continues nothing
    // None of the stray frames ended the upload or counted as a chunk.
    QCOMPARE(f.transfer.Running(), LFileTransfer::Kind::Upload);
    // The chunks asked for, the first of them short: read as far as it goes.
    QSignalSpy due(&f.transfer, &LFileTransfer::unitFileDue);
    // Chunk 0 carries only two data bytes; the rest of its part of the record stays zero.
    feed(kCodeGetPreset, {0, 0xFF, 'A'});
    for (std::uint8_t n = 1; n < 8; ++n) {
        feed(kCodeGetPreset, Bytes(1, n));
        // Each repeat of a chunk must be ignored. Otherwise the upload would count it as the next
        // chunk or finish early.
        feed(kCodeGetPreset, Bytes(1, n)); // a repeat is not taken twice
    }
    QCOMPARE(f.transfer.Running(), LFileTransfer::Kind::None);
    QVERIFY(due.wait(2000));
    // Byte 0 is slot 3 + 1. Bytes 1 and 2 come from the short chunk. Every later byte is zero,
    // since chunks 1 to 7 carried only their numbers.
    const PresetRecord& r = s.Unit().PresetRecords()[3];
    QCOMPARE(int(r[0]), 4);
    QCOMPARE(int(r[1]), 0xFF);
    QCOMPARE(int(r[2]), int('A'));
    QVERIFY(std::all_of(r.begin() + 3, r.end(), [](std::uint8_t b) { return b == 0; }));
}

// Runs the tests with a core application only, since no window is created.
QTEST_GUILESS_MAIN(TransferChainsTest)
#include "test_transfer_chains.moc"
