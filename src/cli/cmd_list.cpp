// ombrel-cli list: the programmers' bridges attached now, with what picks one of them for
// --programmer KIND:serial=SERIAL or KIND:bus=B,address=A.
#include <QJsonArray>
#include <QJsonObject>

#include "backends/programmer_backends.h"
#include "cli/cli_commands.h"
#include "cli/cli_context.h"

namespace {

int run_list(CliContext &context, const QStringList &args)
{
    if (!args.isEmpty())
        return context.argument_error(QStringLiteral("list takes no arguments besides the common options: ") +
                                      args.join(QLatin1Char(' ')));
    const std::vector<AttachedBridge> bridges = attached_bridges();
    QJsonArray listed;
    // The header lines up with the field widths below: index 5, serial 16 (left-aligned), bus 3,
    // address 7 and channels 8.
    context.print(QStringLiteral("index  serial            bus  address  channels  description"));
    for (const AttachedBridge &b : bridges) {
        const QString serial = QString::fromStdString(b.serial);
        const QString description = QString::fromStdString(b.description);
        // Positive widths pad on the left, and the serial's -16 pads on the right. Longer values
        // are not cut, so a long serial pushes the later columns to the right.
        context.print(QStringLiteral("%1  %2  %3  %4  %5  %6")
                          .arg(b.index, 5)
                          .arg(serial, -16)
                          .arg(b.bus, 3)
                          .arg(b.address, 7)
                          .arg(b.channels, 8)
                          .arg(description));
        // The JSON entry carries the same fields as the printed line, without the padding.
        listed.append(QJsonObject{{QStringLiteral("index"), b.index},
                                  {QStringLiteral("serial"), serial},
                                  {QStringLiteral("bus"), b.bus},
                                  {QStringLiteral("address"), b.address},
                                  {QStringLiteral("channels"), b.channels},
                                  {QStringLiteral("description"), description}});
    }
    // The bridges reach the JSON report under programmers. The array is empty when none is
    // attached.
    context.report().set_extra(QStringLiteral("programmers"), listed);
    // The listing succeeds even when no bridge is found.
    return 0;
}

const CliCommandRegistration registration(
    {QStringLiteral("list"), QStringLiteral("list             list the attached programmers: index, serial number, place on the bus"),
     run_list,
     QStringLiteral("Lists the USB bridges of programmers that --programmer sim or ftdi finds now, one line each:\n"
                    "the device index the window's scan uses, the serial number and the place on the bus.\n"
                    "--programmer ftdi:serial=SERIAL or ftdi:bus=B,address=A then picks one of them.")});

} // namespace
