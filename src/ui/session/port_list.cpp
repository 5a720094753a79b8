/*
 * Builds the list of serial ports to try: system ports and given extras are merged without
 * duplicates and ordered by the last number in each name.
 */
#include "ui/session/port_list.h"

#include <QSerialPortInfo>
#include <algorithm>

namespace quarix {

int PortNumber(const QString& name) {
    int end = static_cast<int>(name.size());
    // Trailing non-digits are skipped first, so "COM3a" still yields 3.
    while (end > 0 && !name.at(end - 1).isDigit()) {
        --end;
    }
    int start = end;
    while (start > 0 && name.at(start - 1).isDigit()) {
        --start;
    }
    if (start == end) {
        return -1;
    }
    bool ok = false;
    // Cap at 9 digits: a number that long is still ordered, never overflows.
    const int n = name.mid(start, std::min(end - start, 9)).toInt(&ok);
    return ok ? n : -1;
}

QStringList SortPorts(QStringList ports) {
    std::stable_sort(ports.begin(), ports.end(), [](const QString& a, const QString& b) {
        // 2^40 lies above any int, so names without a number sort last.
        const long long na = PortNumber(a) < 0 ? (1LL << 40) : PortNumber(a);
        const long long nb = PortNumber(b) < 0 ? (1LL << 40) : PortNumber(b);
        return na < nb;
    });
    return ports;
}

QStringList ListSerialPorts(const QStringList& extra, bool includeSystemPorts) {
    QStringList ports;
    if (includeSystemPorts) {
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            ports.append(info.systemLocation());
        }
    }
    for (const QString& p : extra) {
        // contains also sees extras already added, so a repeated extra appears once.
        if (!ports.contains(p)) {
            ports.append(p);
        }
    }
    return SortPorts(ports);
}

} // namespace quarix
