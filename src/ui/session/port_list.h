// Serial ports to scan, in ascending order of the number in their name
// (ttyS0, ttyS1, ttyUSB0, ttyS10 -> by 0, 0, 1, 10; ties keep their order).
#pragma once

#include <QString>
#include <QStringList>

namespace quarix {

// The number in a port name: the last run of digits ("ttyUSB3" -> 3, "/dev/pts/12" -> 12).
// A name without digits has no number (-1) and sorts after every numbered port.
int PortNumber(const QString& name);

// Sorts by PortNumber, stable.
QStringList SortPorts(QStringList ports);

// Ports the system lists (QSerialPortInfo, full device paths), plus `extra` ports given on the
// command line (a pty, a symlink), all sorted by number. Duplicates are dropped.
QStringList ListSerialPorts(const QStringList& extra, bool includeSystemPorts);

} // namespace quarix
